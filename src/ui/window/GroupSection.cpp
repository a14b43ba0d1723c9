/*
 * Shows one section of drives under a header, and handles renaming it in place, dragging it by its
 * name and answering drags held over it. Collapsing, renaming, deleting and dropping are passed on
 * to the overview's callback, the AppState or the drop delegate. The flags m_editing and
 * m_collapsed and the list m_drives decide what is visible: whoever changes one calls showParts(),
 * which ends in placeParts(). Mouse and key events of the name and its field arrive through
 * eventFilter(). beginDrag() blocks until the drag ends, and the section may be deleted meanwhile.
 */
#include "ui/window/GroupSection.h"

#include "core/AppState.h"
#include "core/DragPayload.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/DragOrigin.h"
#include "ui/window/DragPreview.h"
#include "ui/window/SectionHints.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

constexpr int chevronSide = 14;
constexpr int headerGap = 6;
constexpr int fieldWidth = 260;
constexpr qreal targetRadius = 14;
constexpr qreal targetOpacity = 0.12;

// The collapse button: a chevron, pointing right while the section is collapsed.
class SectionChevron : public QAbstractButton {
public:
    explicit SectionChevron(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("sectionChevron"));
        setFixedSize(chevronSide, chevronSide);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }
    void setCollapsed(bool collapsed)
    {
        const QString help = collapsed ? GroupSection::tr("Show drives") : GroupSection::tr("Hide drives");
        setToolTip(help);
        setAccessibleName(help);
        m_collapsed = collapsed;
        update();
    }
    QSize sizeHint() const override { return {chevronSide, chevronSide}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(QRectF(rect()).center());
        // The glyph is drawn centred on the translated origin, so a quarter turn anticlockwise
        // makes the downward chevron point right without shifting it.
        if (m_collapsed)
            painter.rotate(-90);
        constexpr qreal size = 10;
        Glyphs::paint(painter, QRectF(-size / 2, -size / 2, size, size), QStringLiteral("chevron.down"),
                      ThemeColors::current().dim.resolve(this), QFont::Bold);
    }

private:
    bool m_collapsed = false;
};

// Undoes the sRGB gamma of each channel, then weights the three by how bright they look. Black
// gives 0, white gives 1, and a channel of 0.5 counts as about 0.21.
double relativeLuminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The order of the two colours does not matter, since the lighter one always goes on top. White
// against black gives 1.05 / 0.05 = 21, and equal colours give 1.
double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The accent as text on the window, deepened (on a light window) or brightened (on a dark one)
// until it stands out at least as much as the secondary text does.
QColor legibleAccent(const QWidget* widget)
{
    const QColor back = widget->palette().color(QPalette::Window);
    const double wanted = contrastRatio(ThemeColors::current().dim.resolve(widget), back);
    const bool lightBack = relativeLuminance(back) > 0.5;
    QColor colour = Theme::accentText().resolve(widget);
    // Each step changes the colour's brightness by about 3 percent. The limit of 40 ends the loop
    // where the wanted contrast cannot be reached, as with pure black, which lighter() leaves
    // black.
    for (int step = 0; step < 40 && contrastRatio(colour, back) < wanted; ++step)
        colour = lightBack ? colour.darker(103) : colour.lighter(103);
    return colour;
}

// The section menu's button: the ellipsis in the accent colour, sized to it. The accent as text,
// with heavy dots: the bright accent itself all but vanishes on the light window.
class SectionMenuButton : public QAbstractButton {
public:
    explicit SectionMenuButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("sectionMenuButton"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override { return {16, chevronSide}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An odd number of pixels puts the middle dot on the middle of a pixel, which it
        // then covers whole; at ten every dot straddles four pixels and none shows its colour.
        constexpr qreal size = 11;
        const QPointF centre = QRectF(rect()).center();
        Glyphs::paint(painter, QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size),
                      QStringLiteral("ellipsis"), legibleAccent(this), QFont::Bold);
    }
};

// The group a section shows; none for the main section, or once the group is gone.
const DriveGroup* groupOf(const AppState& state, GroupSection::SectionId section)
{
    if (!section)
        return nullptr;
    const std::vector<DriveGroup>& groups = state.groups();
    const auto group =
        std::find_if(groups.begin(), groups.end(), [&](const DriveGroup& g) { return g.id == *section; });
    return group == groups.end() ? nullptr : &*group;
}

// How the section answers the event's drag: what it is and the drop action; none when refused.
struct DragAnswer {
    SectionDropDelegate::Kind kind;
    Qt::DropAction action;
};
// Both the moves and the final drop are judged here, so they follow the same rules. An unknown
// kind of data and a kind without a possible action are refused alike.
std::optional<DragAnswer> answerTo(const SectionDropDelegate& delegate, const QDropEvent& event)
{
    const bool fromProgram = DragOrigin::fromProgram(event);
    const std::optional<SectionDropDelegate::Kind> kind = delegate.kindOf(event.mimeData(), fromProgram);
    if (!kind)
        return std::nullopt;
    const std::optional<Qt::DropAction> action =
        SectionDropDelegate::action(*kind, fromProgram, event.possibleActions());
    if (!action)
        return std::nullopt;
    return DragAnswer{*kind, *action};
}

} // namespace

GroupSection::GroupSection(AppState& state, SectionId section, QWidget* parent)
        : TileBlock(parent), m_state(state), m_section(section), m_chevron(new SectionChevron(this)),
          m_header(new QLabel(this)), m_field(new QLineEdit(this)), m_menuButton(new SectionMenuButton(this)),
          m_menu(new QMenu(this)), m_emptyHint(new EmptySectionHint(this)),
          m_collapsedHint(new CollapsedHint(state, this)), m_drop(state, section)
{
    setObjectName(QStringLiteral("groupSection"));
    setAcceptDrops(true);
    // Every section hears of every section drag and checks for itself whether it is the one
    // concerned.
    connect(&state, &AppState::sectionDragChanged, this, &GroupSection::dragStateChanged);
    static_cast<SectionChevron*>(m_chevron)->setCollapsed(false);
    // A click only asks for the change. m_collapsed stays as it is until setCollapsed() is called,
    // which also turns the chevron.
    connect(m_chevron, &QAbstractButton::clicked, this, [this] {
        if (m_onCollapse)
            m_onCollapse(!m_collapsed);
    });

    m_header->setObjectName(QStringLiteral("sectionName"));
    // Names are typed by the user, so one such as "<b>A</b>" must appear as written and not be
    // read as markup.
    m_header->setTextFormat(Qt::PlainText);
    m_header->setFont(Theme::titleFont());
    m_header->setForegroundRole(QPalette::WindowText);
    m_header->setToolTip(tr("Double-click to rename · drag to reorder"));
    m_header->installEventFilter(this);

    m_field->setObjectName(QStringLiteral("sectionNameField"));
    m_field->setFrame(false);
    m_field->setFont(Theme::titleFont());
    m_field->setPlaceholderText(tr("Group or project name"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    m_field->hide();
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, &GroupSection::commitRename);

    m_menu->addAction(tr("Rename…"), this, &GroupSection::beginRename);
    m_deleteAction = m_menu->addAction(tr("Delete Group…"), this, &GroupSection::requestDelete);
    // The main section has no group behind it, so there is nothing to delete.
    m_deleteAction->setVisible(m_section.has_value());
    connect(m_menuButton, &QAbstractButton::clicked, this, [this] {
        m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
    });

    m_emptyHint->setMainSection(!m_section);
    m_collapsedHint->setOnExpand([this] {
        if (m_onCollapse)
            m_onCollapse(false);
    });
    showParts();
    dragStateChanged();
}

void GroupSection::setTitle(const QString& title)
{
    if (m_header->text() == title)
        return;
    m_header->setText(title);
    // The menu button sits right after the name, so a name of another width moves it.
    placeParts();
}

QString GroupSection::title() const
{
    return m_header->text();
}

void GroupSection::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    static_cast<SectionChevron*>(m_chevron)->setCollapsed(collapsed);
    showParts();
}

void GroupSection::setDrives(std::vector<Drive> drives)
{
    m_drives = std::move(drives);
    m_collapsedHint->setDrives(m_drives);
    // Going from no drives to some, or back, swaps the hints, so visibility is worked out again
    // and not just the layout.
    showParts();
}

// --- renaming ---

void GroupSection::beginRename()
{
    // The field starts from the name held by the state and not from the label's text. If the group
    // is gone by now, editing does not begin at all.
    QString stored = m_state.mainGroupName();
    if (m_section) {
        const DriveGroup* group = groupOf(m_state, m_section);
        if (!group)
            return;
        stored = QString::fromStdString(group->name);
    }
    m_editing = true;
    m_field->setText(stored);
    m_field->selectAll();
    showParts();
    // The field takes the focus once it is on screen.
    const QPointer<QLineEdit> field(m_field);
    // The call is dropped if the section is deleted first. If editing has already ended when it
    // runs, m_editing keeps the hidden field from being given the focus.
    QMetaObject::invokeMethod(
        this,
        [this, field] {
            if (field && m_editing)
                field->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// Return and loss of focus both lead here, and one rename can cause both. Whichever comes first
// clears m_editing, and the second call then returns at once.
void GroupSection::commitRename()
{
    if (!m_editing)
        return;
    // Editing ends first: hiding the field takes its focus away, which must store nothing more.
    m_editing = false;
    const QString draft = m_field->text();
    showParts();
    if (!m_section) {
        m_state.renameMainGroup(draft);
        return;
    }
    // The group can disappear while its name is being edited; the draft is then dropped.
    if (const DriveGroup* group = groupOf(m_state, m_section))
        m_state.renameGroup(*group, draft);
}

void GroupSection::cancelRename()
{
    if (!m_editing)
        return;
    // This must come before showParts(): hiding the field takes its focus away, and with the flag
    // still set eventFilter() would commit the draft that is being cancelled.
    m_editing = false;
    showParts();
}

// Only names the group to the state as the one to delete; nothing is removed here, and a group
// that is already gone is passed over.
void GroupSection::requestDelete()
{
    if (const DriveGroup* group = groupOf(m_state, m_section))
        m_state.setGroupToDelete(*group);
}

// Returning true swallows an event. The rest goes on to TileBlock and then to the watched widget,
// so the label and the field keep their normal behaviour.
bool GroupSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Forgets the press, so that moving the mouse with the button still down after a
        // double-click does not start a drag.
        m_press.reset();
        beginRename();
        return true;
    }
    // The name is the drag source. The press goes on to the overview as before (it clears the
    // selection); the label keeps the moves that follow.
    if (watched == m_header) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (const auto* press = static_cast<QMouseEvent*>(event); press->button() == Qt::LeftButton)
                m_press = press->position().toPoint();
            break;
        case QEvent::MouseButtonRelease:
            m_press.reset();
            break;
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both axes: with a start distance of 10, moving 6 across
            // and 4 down is just enough. Shorter moves fall through and leave m_press set, so that
            // later ones are still measured from the same point.
            if (m_press && (move->buttons() & Qt::LeftButton) && !m_editing &&
                (move->position().toPoint() - *m_press).manhattanLength() >= QApplication::startDragDistance()) {
                // The point is copied and m_press cleared before the drag, because beginDrag()
                // returns only when the drag is over. The section may have been deleted by then,
                // so no member is used after the call.
                const QPoint grabbed = *m_press;
                m_press.reset();
                beginDrag(grabbed);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelRename();
            // Escape stops here, so it does not also act on a widget further up.
            return true;
        }
        // Hiding the field at the end of editing sends this event too; m_editing is already false
        // then, and nothing is stored twice.
        if (event->type() == QEvent::FocusOut && m_editing)
            commitRename();
    }
    return TileBlock::eventFilter(watched, event);
}

// --- layout ---

int GroupSection::headerHeight() const
{
    // The hidden one of label and field counts as well, so the header keeps its height when
    // renaming starts or ends.
    return std::max({m_header->sizeHint().height(), m_field->sizeHint().height(), chevronSide});
}

int GroupSection::contentTop() const
{
    return headerHeight() + spacing;
}

// With a header of 20, contentTop() is 30. Content of 200 then gives 230, and a negative height
// counts as 0. A collapsed section without drives is just its header, 20, since no hint is shown
// for it.
int GroupSection::heightFor(int contentHeight) const
{
    if (m_collapsed)
        return m_drives.empty() ? headerHeight() : contentTop() + CollapsedHint::tileHeight;
    if (m_drives.empty())
        return contentTop() + EmptySectionHint::minimumHeight;
    return contentTop() + std::max(contentHeight, 0);
}

// Visibility is derived from the flags and the drives alone, so this can be called at any time. At
// most one of the two hints is visible, and neither is while an open section has drives.
void GroupSection::showParts()
{
    m_header->setVisible(!m_editing);
    m_menuButton->setVisible(!m_editing);
    m_field->setVisible(m_editing);
    m_emptyHint->setVisible(!m_collapsed && m_drives.empty());
    m_collapsedHint->setVisible(m_collapsed && !m_drives.empty());
    placeParts();
}

void GroupSection::placeParts()
{
    const QPoint at = origin();
    // Clamped at 0, because the widget can be narrower than the room it keeps for shadows.
    const int inner = std::max(width() - reach().left() - reach().right(), 0);
    const int header = headerHeight();
    const int middle = at.y() + header / 2;
    int x = at.x();
    m_chevron->move(x, middle - chevronSide / 2);
    x += chevronSide + headerGap;
    // What is left of the row after the chevron: an inner width of 300 leaves 300 - 14 - 6 = 280.
    const int room = std::max(at.x() + inner - x, 0);
    if (m_editing) {
        const int h = m_field->sizeHint().height();
        m_field->setGeometry(x, middle - h / 2, std::min(fieldWidth, room), h);
    } else {
        const QSize name = m_header->sizeHint();
        // Keeps space for the gap and the menu button, so a long name is cut before it pushes the
        // button out of the row. With a room of 280 and a button 16 wide, the name gets at most
        // 258.
        const int w = std::min(name.width(), std::max(room - headerGap - m_menuButton->width(), 0));
        m_header->setGeometry(x, middle - name.height() / 2, w, name.height());
        x += w + headerGap;
        m_menuButton->move(x, middle - m_menuButton->height() / 2);
    }
    const int top = at.y() + contentTop();
    m_emptyHint->setGeometry(at.x(), top, inner, EmptySectionHint::minimumHeight);
    // The widget is larger than its slot by its own margins, so that the tile inside them lines up
    // with the slot.
    m_collapsedHint->setGeometry(
        QRect(at.x(), top, inner, CollapsedHint::tileHeight).marginsAdded(CollapsedHint::tileMargins()));
}

void GroupSection::resizeEvent(QResizeEvent* event)
{
    TileBlock::resizeEvent(event);
    placeParts();
}

// --- dragging ---

QRect GroupSection::sectionRect() const
{
    return rect().marginsRemoved(reach());
}

bool GroupSection::isDragged() const
{
    const std::optional<SectionDrag>& drag = m_state.sectionDrag();
    // Whether a drag exists must be tested separately: the main section's id is empty, so an empty
    // id alone would not tell its drag from none.
    return drag && drag->id == m_section;
}

void GroupSection::beginDrag(QPoint grabbed)
{
    // Taken before the drag, because the state must still be told of the release when the section,
    // and m_state with it, is gone.
    AppState& state = m_state;
    state.beginSectionDrag(m_section);

    auto* data = new QMimeData;
    data->setText(encodeGroupDragPayload(m_section));
    DragOrigin::mark(*data);
    const QPointer<QDrag> drag(new QDrag(this));
    drag->setMimeData(data);
    // A window has no handle until its native window is created; the widget's own ratio serves
    // until then.
    const qreal ratio = window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : devicePixelRatioF();
    const QPixmap image = DragPreview::renderSectionName(title(), ratio, palette());
    drag->setPixmap(image);
    const QSize size = image.deviceIndependentSize().toSize();
    const QPoint hotSpot = grabbed + QPoint(int(DragPreview::namePadH), int(DragPreview::namePadV));
    // Keeps the hot spot inside the image. The inner max() stops the upper bound from falling to
    // -1 for an empty image, as std::clamp needs bounds in order.
    drag->setHotSpot(QPoint(std::clamp(hotSpot.x(), 0, std::max(size.width() - 1, 0)),
                            std::clamp(hotSpot.y(), 0, std::max(size.height() - 1, 0))));

    m_dragRunning = true;
    m_releaseAfterDrag = false;
    // The drag runs its own event loop, in which the section can be deleted. No member may be
    // touched after it until this pointer has been checked.
    const QPointer<GroupSection> self(this);
    if (m_runner)
        m_runner(*drag);
    else
        drag->exec(Qt::MoveAction);
    // The mouse cannot be read during the drag: its end is checked from its release on.
    state.sectionDragReleased();
    if (!self)
        return;
    m_dragRunning = false;
    // Deleting the section takes the drag along, as its child. Otherwise the drag is deleted
    // alone, unless it has already gone, which the QPointer shows.
    if (m_releaseAfterDrag)
        deleteLater();
    else if (drag)
        drag->deleteLater();
}

void GroupSection::dragStateChanged()
{
    // Only the dragged section carries an effect; the effect dims its cards and labels alike.
    const bool dragged = isDragged();
    // The installed effect itself serves as the record of being dimmed, so no flag can get out of
    // step with it.
    const bool dimmed = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect()) != nullptr;
    if (dragged == dimmed)
        return;
    if (dragged) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(draggedOpacity);
        setGraphicsEffect(effect);
    } else {
        // Clearing the effect also deletes it, since the widget owns it.
        setGraphicsEffect(nullptr);
    }
}

void GroupSection::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    // The background reaches beyond the section, so the repaint must too: a section of 300 by 100
    // repaints 312 by 112.
    update(sectionRect().marginsAdded(QMargins(targetReach, targetReach, targetReach, targetReach)));
}

void GroupSection::answerDrag(QDragMoveEvent* event, bool entering)
{
    using Kind = SectionDropDelegate::Kind;
    const std::optional<DragAnswer> answer = answerTo(m_drop, *event);
    if (!answer) {
        // A refusal also clears the highlight and the delegate's hover left by an earlier,
        // accepted move.
        leaveDrag();
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    // Reported before the test against the section's rectangle, so the overview also follows the
    // pointer through the room around the section.
    if (answer->kind == Kind::drives && m_onDriveDragOver)
        m_onDriveDragOver(mapToGlobal(at));
    const QRect own = sectionRect();
    event->setDropAction(answer->action);
    if (own.contains(at)) {
        // The delegate gets the height within the section: a pointer at 50 with the section's top
        // at 20 is passed as 30. Its answer decides whether the background lights up.
        setTargeted(m_drop.hover(answer->kind, at.y() - own.top(), own.height()));
        event->accept();
        return;
    }
    // Between sections. A drive drag goes on there as over the overview's gaps (a release is left
    // to the coordinator's end check); nothing else lands there.
    setTargeted(false);
    m_drop.exited();
    if (entering || answer->kind == Kind::drives)
        event->accept();
    else
        event->ignore();
}

void GroupSection::leaveDrag()
{
    setTargeted(false);
    m_drop.exited();
    if (m_onDriveDragOver)
        m_onDriveDragOver(std::nullopt);
}

void GroupSection::dragEnterEvent(QDragEnterEvent* event)
{
    answerDrag(event, true);
}

void GroupSection::dragMoveEvent(QDragMoveEvent* event)
{
    answerDrag(event, false);
}

void GroupSection::dragLeaveEvent(QDragLeaveEvent*)
{
    leaveDrag();
}

void GroupSection::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight and the reported pointer position are
    // cleared here, whether or not the drop is taken.
    setTargeted(false);
    if (m_onDriveDragOver)
        m_onDriveDragOver(std::nullopt);
    const std::optional<DragAnswer> answer = answerTo(m_drop, *event);
    // Drops are judged more strictly than moves: a drive drag is accepted between sections while
    // it moves, but a release there is ignored.
    if (!answer || !sectionRect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->setDropAction(answer->action);
    if (m_drop.drop(answer->kind, event->mimeData()))
        event->accept();
    else
        event->ignore();
}

void GroupSection::paintEvent(QPaintEvent* event)
{
    // Painted before the base class, so that whatever TileBlock draws lies on top of the tint.
    if (m_targeted) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = ThemeColors::current().accent.resolve(this);
        fill.setAlphaF(float(targetOpacity));
        const QRectF area = QRectF(sectionRect()).adjusted(-targetReach, -targetReach, targetReach, targetReach);
        painter.fillPath(continuousRoundedRect(area, targetRadius), fill);
    }
    TileBlock::paintEvent(event);
}
