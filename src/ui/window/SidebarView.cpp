/*
 * Draws the sidebar as a painted list and ties it to the shared state. The model says what kind
 * each row is; the delegate turns that into a height and a picture, and both must use the same
 * margins. The list translates pointer positions into insertion rows, lets the model judge a drop
 * and hands it the accepted ones. The view carries the selection both ways between list and state,
 * and blocks the list's selection signals while it copies from the state, so that a change does
 * not come back as a new one.
 */
#include "ui/window/SidebarView.h"

#include "catalog/IsolatedName.h"
#include "core/AppState.h"
#include "ui/kit/ArrowKeys.h"
#include "ui/kit/DriveIcon.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/LampBlink.h"
#include "ui/kit/Palette.h"
#include "ui/kit/StatusLights.h"
#include "ui/kit/ThemeColors.h"
#include "ui/window/DriveContextMenu.h"
#include "ui/window/SidebarModel.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Kind = SidebarModel::Entry::Kind;

Appearance appearanceOf(const QPalette& palette)
{
    return bestAppearance(palette).value_or(Appearance::light);
}

QFont headerFont()
{
    return Theme::font(SidebarDelegate::headerPixels, QFont::DemiBold);
}

// The gap above a header, larger for later ones to set them off from the rows before. sizeHint and
// paint both take it from here; with different values the text would no longer fit its row.
int headerTop(bool first)
{
    return first ? 6 : 14;
}

// Qt gives a drag no source when it began in another application, so a source other than this list
// is a widget of this program.
SidebarModel::Origin originOf(const QDropEvent& event, const QObject* list)
{
    if (event.source() == list)
        return SidebarModel::Origin::self;
    return event.source() ? SidebarModel::Origin::program : SidebarModel::Origin::foreign;
}

} // namespace

SidebarDelegate::SidebarDelegate(AppState& state, QObject* parent) : QStyledItemDelegate(parent), m_state(state)
{
}

// The heights mirror what paint lays out: 32 + 2 * 3 = 38 for a drive and 22 + 2 * 3 = 28 for a
// fixed entry. A header gets its top gap, the font's height and 2 below, and paint takes the same
// gap and 2 off again.
QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = Kind(index.data(SidebarModel::KindRole).toInt());
    const int width = option.rect.width() > 0 ? option.rect.width() : 200;
    switch (kind) {
    case Kind::archive:
    case Kind::header: {
        const bool first = index.data(SidebarModel::FirstHeaderRole).toBool();
        return {width, headerTop(first) + QFontMetrics(headerFont()).height() + 2};
    }
    case Kind::drive:
        return {width, driveRowHeight + 2 * hoverY};
    default:
        return {width, entryRowHeight + 2 * hoverY};
    }
}

// Paints the background first, then the content inside the hover margins. The view goes on using
// the same painter for other rows, so each early return has to restore it too.
void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = Kind(index.data(SidebarModel::KindRole).toInt());
    const QPalette& palette = option.palette;
    const Appearance appearance = appearanceOf(palette);
    const ThemeColors& colors = ThemeColors::current();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QString title = index.data(Qt::DisplayRole).toString();
    // Names from drives and groups as every name is shown: one line, their own direction controls
    // visible rather than obeyed.
    const QString shownTitle = isolatedName(title);

    if (kind == Kind::header || kind == Kind::archive) {
        const bool first = index.data(SidebarModel::FirstHeaderRole).toBool();
        painter->setFont(headerFont());
        painter->setPen(colors.text.resolve(palette));
        const QRect text = option.rect.adjusted(hoverX, headerTop(first), -hoverX, -2);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(painter->font()).elidedText(shownTitle, Qt::ElideRight, text.width()));
        painter->restore();
        return;
    }

    // The row keeps the hover's reach as margin: the background fills the item, the content sits inside.
    const bool selected = option.state & QStyle::State_Selected;
    const bool hover = option.state & QStyle::State_MouseOver;
    const QRectF back = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.color(QPalette::Highlight));
        painter->drawRoundedRect(back, 6, 6);
    } else if (hover) {
        // The text colour at 5.5 % opacity, so the hover darkens a light palette and lightens a
        // dark one.
        QColor primary = palette.color(QPalette::WindowText);
        primary.setAlphaF(0.055f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(primary);
        painter->drawRoundedRect(back, 6, 6);
    }
    const QRect content = option.rect.adjusted(hoverX, hoverY, -hoverX, -hoverY);
    const QColor textColour = selected ? palette.color(QPalette::HighlightedText) : colors.text.resolve(palette);

    if (kind == Kind::overview || kind == Kind::stats) {
        const qreal glyph = 16;
        const QRectF icon(content.left(), content.center().y() - glyph / 2 + 0.5, glyph, glyph);
        // On the selection the symbol takes the selection's text colour: the application's
        // highlight is the accent itself, which would hide an accent symbol.
        Glyphs::paint(*painter, icon,
                      kind == Kind::overview ? QStringLiteral("square.grid.2x2") : QStringLiteral("chart.pie"),
                      selected ? textColour : Theme::accentColor());
        painter->setFont(Theme::font(13));
        painter->setPen(textColour);
        painter->drawText(content.adjusted(int(glyph) + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter->restore();
        return;
    }

    const auto row = index.row();
    // The cast holds only while the list shows the SidebarModel directly; a proxy model in between
    // would break it. Rows that get this far must be drives, whose entry holds an id.
    const auto* model = static_cast<const SidebarModel*>(index.model());
    const Drive* drive = model->drive(*model->entry(row).id);
    if (!drive) {
        painter->restore();
        return;
    }
    const qreal lamp = 5;
    const QSizeF lamps = StatusLights::columnSize(lamp);
    // Lamps of drives with a task take their opacity from the one shared blink and so go on and
    // off together; the others stay at 1.
    const bool scanning = m_state.hasActiveTask(*drive);
    StatusLights::paint(
        *painter, QRectF(QPointF(content.left(), content.center().y() - lamps.height() / 2 + 0.5), lamps),
        m_state.isConnected(*drive), scanning, lamp, scanning ? LampBlink::shared().opacity() : 1, appearance);
    const qreal iconSize = 28;
    const qreal iconLeft = content.left() + lamps.width() + 4;
    const std::optional<QString> colour =
        drive->color ? std::optional(QString::fromStdString(*drive->color)) : std::nullopt;
    const QIcon image = DriveIcon::image(drive->kind, drive->iconStyle, colour, Palette::color(colour), appearance);
    image.paint(painter, QRectF(iconLeft, content.center().y() - iconSize / 2 + 0.5, iconSize, iconSize).toRect());

    const int textLeft = int(iconLeft + iconSize + 8);
    const QRect textRect(textLeft, content.top(), content.right() - textLeft, content.height());
    const QFont nameFont = Theme::font(13);
    const QFont captionFont = Theme::font(captionPixels);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    // Name, a gap of 1 and caption are centred as one block. With font heights of 16 and 12 the
    // block is 29, which leaves (32 - 29) / 2 = 1 above it in a row's content of 32.
    const int block = nameMetrics.height() + 1 + captionMetrics.height();
    const int top = textRect.top() + (textRect.height() - block) / 2;
    painter->setFont(nameFont);
    painter->setPen(textColour);
    painter->drawText(QRect(textRect.left(), top, textRect.width(), nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(shownTitle, Qt::ElideRight, textRect.width()));
    QColor caption = selected ? palette.color(QPalette::HighlightedText) : colors.dim.resolve(palette);
    if (selected)
        caption.setAlphaF(0.85f);
    painter->setFont(captionFont);
    painter->setPen(caption);
    painter->drawText(
        QRect(textRect.left(), top + nameMetrics.height() + 1, textRect.width(), captionMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        captionMetrics.elidedText(index.data(SidebarModel::CaptionRole).toString(), Qt::ElideRight, textRect.width()));
    painter->restore();
}

SidebarList::SidebarList(SidebarModel& model, QWidget* parent) : QListView(parent), m_model(model)
{
    setModel(&model);
    // Not InternalMove: that refuses every drag that did not start here, the overview's included.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    // Headers, drives and fixed entries differ in height, so the list must ask for the size of
    // each row instead of reusing the first one's.
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContentsMargins(0, 0, 0, 0);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

// Empty space counts as the end of the list. Otherwise the row's middle decides: in a drive row
// covering y = 0 to 37 the centre is 18, so a drop at 18 goes before the row and one at 19 after
// it.
int SidebarList::insertionRow(const QPoint& pos) const
{
    const QModelIndex at = indexAt(pos);
    if (!at.isValid())
        return m_model.rowCount();
    const QRect rect = visualRect(at);
    return at.row() + (pos.y() > rect.center().y() ? 1 : 0);
}

// Puts the drop at the event's position to the model and answers the event accordingly; true means
// accepted. Moving and dropping both go through here, so the cursor promises only what the drop
// will do.
bool SidebarList::offer(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    const int row = insertionRow(event->position().toPoint());
    const std::optional<Qt::DropAction> action =
        data ? m_model.dropAction(*data, row, originOf(*event, this), event->proposedAction()) : std::nullopt;
    // A copy or nothing: a program that offers only a move would delete its text.
    if (!action || !(event->possibleActions() & *action)) {
        event->ignore();
        return false;
    }
    event->setDropAction(*action);
    event->accept();
    return true;
}

void SidebarList::dragEnterEvent(QDragEnterEvent* event)
{
    // The list's own handling draws the insertion line; the model decides what is taken.
    QListView::dragEnterEvent(event);
    // Only the format is checked, not the row: a widget that ignores the enter event gets no move
    // events, so a refusal here would last until the drag leaves. offer then judges each position.
    const QMimeData* data = event->mimeData();
    if (data && (data->hasFormat(SidebarModel::rowsMimeType) || data->hasText()))
        event->accept();
    else
        event->ignore();
}

void SidebarList::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class comes first because it also accepts or ignores the event by its own rules;
    // offer must have the last word.
    QListView::dragMoveEvent(event);
    offer(event);
}

// Asks the model again, as the drop may differ from the last move. The base version is not called,
// so that the model receives the drop once, from here; the dragging state and the insertion line
// therefore have to be cleared by hand, for a refused drop too.
void SidebarList::dropEvent(QDropEvent* event)
{
    if (offer(event))
        m_model.drop(*event->mimeData(), insertionRow(event->position().toPoint()), originOf(*event, this));
    setState(NoState);
    viewport()->update();
}

// A right press only asks for the row's menu (which follows the press as its own event): the
// list's own handling would select the row, and selecting a drive opens it.
void SidebarList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

// The base class never saw the right press, so it must not see the release either.
void SidebarList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

// Replaces the base version, which drags the selected rows and removes them from the model after a
// move.
void SidebarList::startDrag(Qt::DropActions supportedActions)
{
    // The row under the press is what moves (a header cannot be selected, yet it is dragged);
    // else the current row. An invalid index has no flags.
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    QModelIndex dragged = indexAt(at);
    if (!(dragged.flags() & Qt::ItemIsDragEnabled))
        dragged = currentIndex();
    if (!(dragged.flags() & Qt::ItemIsDragEnabled))
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(m_model.mimeData({dragged}));
    const QRect rect = visualRect(dragged);
    // Sized in device pixels and told its ratio, so the picture is sharp: a row of 200 x 38 at
    // ratio 2 gives 400 x 76 pixels.
    QPixmap pixmap(rect.size() * devicePixelRatioF());
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    {
        // The delegate draws the row as in the list, but without hover or selection. The inner
        // block ends the painter before the pixmap is handed on.
        QPainter painter(&pixmap);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(QPoint(0, 0), rect.size());
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_Selected);
        itemDelegateForIndex(dragged)->paint(&painter, option, dragged);
    }
    drag->setPixmap(pixmap);
    // Keeps the picture at the same place under the pointer as the row it was taken from.
    drag->setHotSpot(at - rect.topLeft());
    // Whatever the target answers, the rows stay: the coordinator moves them when the drop lands.
    drag->exec(supportedActions & Qt::MoveAction ? Qt::MoveAction : supportedActions, Qt::MoveAction);
}

void SidebarView::tintSettingsButton()
{
    // Drawn for both pixel ratios, so that a move to another screen needs no new drawing.
    const QColor dim = ThemeColors::current().dim.resolve(palette());
    QIcon gear;
    for (const qreal ratio : {1.0, 2.0})
        gear.addPixmap(QPixmap::fromImage(Glyphs::image(QStringLiteral("gearshape"), 18, ratio, dim)));
    m_settings->setIcon(gear);
}

void SidebarView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The gear is an image in the dim colour of its time: a change of appearance draws it anew.
    if (event->type() == QEvent::PaletteChange)
        tintSettingsButton();
}

SidebarView::SidebarView(AppState& state, QWidget* parent)
        : QWidget(parent), m_state(state), m_model(new SidebarModel(state, this)),
          m_list(new SidebarList(*m_model, this)), m_settings(new QToolButton(this)),
          m_keys(new ArrowKeys(this, ArrowKeys::Role::sidebar, false))
{
    setObjectName(QStringLiteral("sidebar"));
    // A view does not own its delegate; the list as parent is what deletes it.
    m_list->setItemDelegate(new SidebarDelegate(state, m_list));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setSpacing(0);

    m_settings->setObjectName(QStringLiteral("settingsButton"));
    m_settings->setAutoRaise(true);
    m_settings->setFixedSize(34, 30);
    m_settings->setToolTip(tr("Settings"));
    m_settings->setAccessibleName(tr("Settings"));
    m_settings->setCursor(Qt::ArrowCursor);
    m_settings->setIconSize(QSize(18, 18));
    tintSettingsButton();
    connect(m_settings, &QToolButton::clicked, this, &SidebarView::settingsRequested);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(10, 8, 10, 8);
    bottom->setSpacing(0);
    bottom->addWidget(m_settings);
    bottom->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);

    m_keys->setHandler([this](ArrowKeys::Key key, ArrowKeys&) { return SidebarRules::handleKey(m_state, key); });

    // The selection model exists here because the list's constructor has already set the model.
    // Setting another model later would give the list a new selection model and leave this
    // connection on the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SidebarView::takeSelection);
    connect(&m_state, &AppState::selectionChanged, this, &SidebarView::showSelection);
    // A selected item may have had no row when it was selected; it is looked up again once rows
    // arrive.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &SidebarView::showSelection);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Off any row the index is invalid and its row is -1. The position is in viewport
        // coordinates, as scroll areas report it, hence the mapping from the viewport below.
        const std::optional<SidebarItem> item = m_model->itemAt(m_list->indexAt(pos).row());
        if (!item || !item->isDrive())
            return;
        if (const std::optional<Drive> d = m_state.drive(item->driveId()))
            DriveContextMenu::open(m_state, *d, m_list->viewport()->mapToGlobal(pos), this);
    });
    // A blinking lamp repaints the list; the blink runs only while a drive has a task.
    connect(&LampBlink::shared(), &LampBlink::changed, m_list->viewport(), qOverload<>(&QWidget::update));
    // Looks through all drives on each change and holds or releases the blink in this view's name.
    // The call further down covers tasks already running when the view is built, for which no
    // signal would come.
    auto holdBlink = [this] {
        bool any = false;
        for (const Drive& d : m_state.drives())
            any = any || m_state.hasActiveTask(d);
        LampBlink::shared().hold(this, any);
    };
    connect(&m_state, &AppState::scansChanged, this, holdBlink);
    connect(&m_state, &AppState::thumbJobsChanged, this, holdBlink);
    holdBlink();
    showSelection();
}

SidebarView::~SidebarView() = default;

// Copies the state's selection into the list. Without the blocker, takeSelection would run in the
// middle of it. The blocker silences the list's own connections to the selection model as well, so
// the repaint at the end has to be asked for. No selection, or one without a row, clears the list.
void SidebarView::showSelection()
{
    const QSignalBlocker block(m_list->selectionModel());
    const std::optional<SidebarItem>& selection = m_state.selection();
    const int row = selection ? m_model->rowOf(*selection) : -1;
    if (row < 0) {
        m_list->selectionModel()->clear();
    } else {
        const QModelIndex index = m_model->index(row);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    m_list->viewport()->update();
}

// Passes a choice made in the list on to the state. An empty selection is not passed on, so the
// state keeps its item when the list loses its highlight. An item the state already has is
// skipped, which avoids a needless change signal.
void SidebarView::takeSelection()
{
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const std::optional<SidebarItem> item = m_model->itemAt(selected.front().row());
    if (item && item != m_state.selection())
        m_state.setSelection(item);
}
