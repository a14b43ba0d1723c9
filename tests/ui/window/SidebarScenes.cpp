// The sidebar without groups and with them: a scanning caption, a hovered and a selected row.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"
#include "ui/window/SidebarModel.h"
#include "ui/window/SidebarView.h"

#include <QApplication>
#include <QHoverEvent>
#include <QTemporaryDir>

#include <memory>

namespace {

const IconStyle styles[] = {IconStyle::t7, IconStyle::sd, IconStyle::rugged, IconStyle::seagate, IconStyle::myPassport};
const char* const colours[] = {"orange", "teal", "blue", "pink"};

class SidebarWorld : public SceneWorld {
public:
    explicit SidebarWorld(bool grouped)
    {
        settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
        const int64_t photos = grouped ? db->createGroup("Photos") : 0;
        const int64_t video = grouped ? db->createGroup("Video") : 0;
        for (int i = 0; i < 7; ++i) {
            MountedVolume v;
            v.uuid = "UUID-" + std::to_string(i);
            v.name = "Drive " + std::to_string(i + 1);
            v.url = "/media/user/" + v.name;
            v.capacity = 2'000'000'000'000;
            v.available = v.capacity / (2 + i % 5);
            v.filesystem = "exFAT";
            v.detectedKind = DriveKind::ssd;
            v.suggestedIcon = styles[i % std::size(styles)];
            const int64_t id = db->addDrive(v, Manufacturer::samsung, std::nullopt);
            if (i < 2)
                watcher.mountedAtStart.push_back(v);
            if (grouped && i < 5)
                db->setGroup(id, i < 3 ? photos : video);
            if (i % 3 == 1)
                db->setColor(id, std::string(colours[i % std::size(colours)]));
            ids.push_back(id);
        }
        scanner.hold = true;
        start();
    }

    // The sidebar with the first drive being scanned, the second selected and the third hovered.
    QWidget* sidebar()
    {
        auto* view = new SidebarView(*state);
        setParent(view);
        view->resize(250, 520);
        state->startScan(ids[0], true);
        for (int i = 0; i < 2000 && !state->scans().contains(ids[0]); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state->setSelection(SidebarItem::drive(ids[1]));
        view->show();
        QApplication::processEvents();
        SidebarList* list = view->list();
        const QRect hovered = list->visualRect(view->model()->index(view->model()->rowOf(SidebarItem::drive(ids[2]))));
        QHoverEvent hover(QEvent::HoverMove, hovered.center(), hovered.center(), QPointF(-1, -1));
        QApplication::sendEvent(list->viewport(), &hover);
        QMouseEvent move(QEvent::MouseMove, hovered.center(), list->viewport()->mapToGlobal(hovered.center()),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        return view;
    }

    std::vector<int64_t> ids;
};

} // namespace

CK_SCENE(sidebar_archive)
{
    return (new SidebarWorld(false))->sidebar();
}

CK_SCENE(sidebar_grouped)
{
    return (new SidebarWorld(true))->sidebar();
}
