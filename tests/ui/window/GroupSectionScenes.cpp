// Group sections (expanded, collapsed, empty, renamed in place), drives dimmed while dragged, and
// the drag image with its count; a section dragged by its name with the insertion line, and a
// section targeted by a drive drag.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"
#include "ui/window/DragOrigin.h"
#include "ui/window/DragPreview.h"
#include "ui/window/DrivesGridView.h"
#include "ui/window/GroupSection.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

// Camera cards: 11 drives (collapsed); Solo: 1 drive (collapsed); Projects: 4 drives; Spare: none;
// the main section empty. The first three drives are connected.
class SectionsWorld : public SceneWorld {
public:
    SectionsWorld()
    {
        settings->setValue(QStringLiteral("thumbsEnabled"), QStringLiteral("false"));
        const int64_t cards = db->createGroup("Camera cards");
        const int64_t solo = db->createGroup("Solo");
        const int64_t projects = db->createGroup("Projects");
        db->createGroup("Spare");
        for (int i = 0; i < 16; ++i) {
            const int64_t id = addSampleDrive(i, i < 3);
            db->setGroup(id, i < 11 ? cards : i == 11 ? solo : projects);
            ids.push_back(id);
        }
        settings->setValue(QStringLiteral("collapsedGroups"), QString::number(cards) + "," + QString::number(solo));
        start();
    }

    MainWindow* window()
    {
        auto* w = new MainWindow(state.get());
        // As on a screen with room for its first size, whatever the shots' own.
        w->fitInto(QRect(0, 0, 1600, 1000));
        setParent(w);
        return w;
    }

    std::vector<int64_t> ids;
};

DrivesGridView* overviewOf(QWidget* window)
{
    QApplication::processEvents();
    return window->findChild<DrivesGridView*>();
}

std::optional<int64_t> groupNamed(const AppState& state, const std::string& name)
{
    for (const DriveGroup& group : state.groups()) {
        if (group.name == name)
            return group.id;
    }
    return std::nullopt;
}

GroupSection* sectionNamed(DrivesGridView* overview, const QString& title)
{
    for (GroupSection* s : overview ? overview->groupSections() : std::vector<GroupSection*>{}) {
        if (s->title() == title)
            return s;
    }
    return nullptr;
}

// The drag image for 1, 2 and 12 drives, drawn for the widget's screen.
class PreviewStrip : public QWidget {
public:
    PreviewStrip()
    {
        drive.id = 1;
        drive.iconStyle = IconStyle::t7;
        drive.color = "orange";
        resize(260, 100);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        qreal x = 10;
        for (const int count : {1, 2, 12}) {
            painter.drawPixmap(QPointF(x, 18),
                               DragPreview::render(drive, count, count == 2, devicePixelRatioF(), palette()));
            x += 80;
        }
    }

private:
    Drive drive;
};

} // namespace

// Collapsed with 11 drives ("+3") and with 1, expanded with 4, an empty group and the empty main
// section.
CK_SCENE(sections_collapsed_expanded_empty)
{
    return (new SectionsWorld)->window();
}

// Every section with drives collapsed: the empty group's and the main section's hints below.
CK_SCENE(sections_empty_hints)
{
    auto* world = new SectionsWorld;
    QStringList collapsed;
    for (const DriveGroup& group : world->state->groups()) {
        if (group.name != "Spare")
            collapsed << QString::number(group.id);
    }
    world->settings->setValue(QStringLiteral("collapsedGroups"), collapsed.join(QLatin1Char(',')));
    return world->window();
}

// "Projects" being renamed in place.
CK_SCENE(sections_rename_field)
{
    auto* world = new SectionsWorld;
    QWidget* w = world->window();
    w->show();
    if (DrivesGridView* overview = overviewOf(w)) {
        for (GroupSection* s : overview->groupSections()) {
            if (s->title() == QLatin1String("Projects"))
                s->beginRename();
        }
    }
    return w;
}

// Two drives of "Camera cards" dragged: they are dimmed.
CK_SCENE(sections_drag_dimmed)
{
    auto* world = new SectionsWorld;
    world->settings->setValue(QStringLiteral("collapsedGroups"), QString());
    QWidget* w = world->window();
    world->state->beginDriveDrag({world->ids[0], world->ids[10]});
    return w;
}

// "Projects" dragged by its name over the upper half of "Solo": dimmed, with the insertion line
// midway into the gap above "Solo".
CK_SCENE(sections_section_dragged)
{
    auto* world = new SectionsWorld;
    QWidget* w = world->window();
    w->show();
    const std::optional<int64_t> projects = groupNamed(*world->state, "Projects");
    const std::optional<int64_t> solo = groupNamed(*world->state, "Solo");
    world->state->beginSectionDrag(projects);
    world->state->setSectionDropTarget(SectionDropTarget{solo, false});
    QApplication::processEvents();
    return w;
}

// Two drives of "Projects" dragged over "Solo": that section shows the accent
// background and no insertion line.
CK_SCENE(sections_drive_drag_target)
{
    auto* world = new SectionsWorld;
    QWidget* w = world->window();
    w->show();
    world->state->beginDriveDrag({world->ids[12], world->ids[13]});
    if (GroupSection* target = sectionNamed(overviewOf(w), QStringLiteral("Solo"))) {
        QMimeData data;
        data.setText(QStringLiteral("drives"));
        DragOrigin::mark(data);
        const QPoint at = target->sectionRect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
    }
    return w;
}

// The drag image of a section's name.
CK_SCENE(drag_preview_section_name)
{
    auto* label = new QLabel;
    label->resize(220, 60);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->show();
    label->setPixmap(DragPreview::renderSectionName(QStringLiteral("Camera cards"), label->devicePixelRatioF(),
                                                    label->palette()));
    return label;
}

CK_SCENE(drag_preview_badge)
{
    return new PreviewStrip;
}
