// The sidebar without groups and with them: a scanning caption, a hovered and a selected row.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"
#include "ui/kit/AppearanceMode.h"
#include "ui/window/SidebarModel.h"
#include "ui/window/SidebarView.h"

#include <QApplication>
#include <QHoverEvent>
#include <QTemporaryDir>

#include <memory>

namespace {

class SidebarWorld : public SceneWorld {
public:
    explicit SidebarWorld(bool grouped)
    {
        settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
        const int64_t photos = grouped ? db->createGroup("Photos") : 0;
        const int64_t video = grouped ? db->createGroup("Video") : 0;
        for (int i = 0; i < 7; ++i) {
            const int64_t id = addSampleDrive(i, i < 2);
            if (grouped && i < 5)
                db->setGroup(id, i < 3 ? photos : video);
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
        if (!waitUntil([&] { return state->scans().contains(ids[0]); }))
            qWarning("the scene's scan did not report");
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

// Built in the other appearance, then switched to this one while shown, as a person switches in
// the settings: the gear and everything else must follow at once.
CK_SCENE(sidebar_after_appearance_change)
{
    const AppearanceMode shown = AppearanceMode::applied();
    AppearanceMode::apply(shown == AppearanceMode::dark ? AppearanceMode::light : AppearanceMode::dark);
    QWidget* view = (new SidebarWorld(false))->sidebar();
    QApplication::processEvents();
    AppearanceMode::apply(shown);
    QApplication::processEvents();
    return view;
}
