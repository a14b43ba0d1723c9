/*
 * Shows the details of one chart slice and keeps them current. The slice's id, fixed at
 * construction, decides the body: a single line of text for "dup", otherwise a scrolling list of
 * drives, with help added below for "other". Changes of drives or duplicates go through
 * followState(), which re-reads the slice and rebuilds; mount changes go through followMounts(),
 * which keeps the existing rows if their shares still match. In both, followSlice() has to run
 * first, because the labels are filled from the members it updates.
 */
#include "ui/insights/SlicePopover.h"

#include "catalog/CountForm.h"
#include "catalog/Saturating.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "ui/insights/DriveLinkRow.h"
#include "ui/insights/StorageSegments.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/FreeSpaceHelp.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int sliceSwatchSide = 12;
constexpr int sliceRowSpacing = 1;

// The slice's colour as a 12 × 12 rounded square.
class SliceSwatch : public QWidget {
public:
    explicit SliceSwatch(const QColor& colour) : m_colour(colour) { setFixedSize(sliceSwatchSide, sliceSwatchSide); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 2), m_colour);
    }

private:
    QColor m_colour;
};

// A hairline in the separator colour across the popover.
class SliceDivider : public QWidget {
public:
    SliceDivider()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), ThemeColors::current().line.resolve(this));
    }
};

// Unknown (Saturating::unknown) where the drive's figures do not tell.
int64_t sliceShareOf(const Drive::Usage& usage, const QString& id)
{
    if (id == QLatin1String("used"))
        return usage.indexed;
    if (id == QLatin1String("other"))
        return usage.blocked;
    return StorageSegments::availableBytes(usage);
}

} // namespace

SlicePopover::SlicePopover(AppState& state, const StorageFigures::Slice& slice, int64_t capacity, const QColor& colour,
                           std::optional<int64_t> copies, QWidget* parent)
        : QWidget(parent), m_state(state), m_id(slice.id), m_titleText(slice.title), m_bytes(slice.bytes),
          m_capacity(capacity), m_colour(colour), m_copies(copies), m_column(new QVBoxLayout(this)),
          m_title(new QLabel(slice.title)), m_size(new QLabel)
{
    setFixedWidth(popoverWidth);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(spacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SliceSwatch(m_colour), 0, Qt::AlignVCenter);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::font(13, QFont::DemiBold));
    header->addWidget(m_title, 0, Qt::AlignVCenter);
    header->addSpacing(12);
    header->addStretch(1);
    m_size->setTextFormat(Qt::PlainText);
    m_size->setFont(Theme::font(13, QFont::DemiBold, Theme::Digits::equal));
    header->addWidget(m_size, 0, Qt::AlignVCenter);
    m_column->addLayout(header);

    // Exactly one of m_copiesLabel and m_list is created, and the id never changes afterwards.
    // rebuild() depends on this: without the label it uses the list unchecked.
    if (m_id == QLatin1String("dup")) {
        m_copiesLabel = new QLabel;
        m_copiesLabel->setTextFormat(Qt::PlainText);
        m_copiesLabel->setWordWrap(true);
        m_copiesLabel->setFont(Theme::font(11.5));
        m_copiesLabel->setForegroundRole(QPalette::PlaceholderText);
        m_column->addWidget(m_copiesLabel);
    } else {
        m_list = new QScrollArea;
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The rows take the viewport's width. With the horizontal bar off, anything wider could
        // not be reached.
        m_list->setWidgetResizable(true);
        m_list->viewport()->setAutoFillBackground(false);
        m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_column->addWidget(m_list);
        if (m_id == QLatin1String("other")) {
            m_column->addWidget(new SliceDivider);
            m_help = new FreeSpaceHelp;
            m_column->addWidget(m_help);
        }
    }
    // Fills the labels and the list, which are still empty at this point; the signals connected
    // below only cover later changes.
    rebuild();

    // The slice's numbers come from the drives and the analysis as they are now.
    connect(&m_state, &AppState::drivesChanged, this, &SlicePopover::followState);
    connect(&m_state, &AppState::duplicatesChanged, this, &SlicePopover::followState);
    connect(&m_state, &AppState::mountedChanged, this, &SlicePopover::followMounts);
}

QSize SlicePopover::sizeHint() const
{
    // A wrapped label's height depends on its width, so the column is asked for its height at the
    // fixed 330, of which 298 remain for text between the paddings. Without any wrapped content
    // the ordinary hint will do.
    if (m_column->hasHeightForWidth())
        return {popoverWidth, m_column->totalHeightForWidth(popoverWidth)};
    return QWidget::sizeHint();
}

std::vector<SlicePopover::DriveShare>
SlicePopover::driveShares(const std::vector<Drive>& drives, const StorageFigures::LiveSpace& live, const QString& id)
{
    std::vector<DriveShare> shares;
    // Keeps ids without a per-drive share, such as "dup", from falling through to the free-space
    // case of sliceShareOf().
    if (id != QLatin1String("used") && id != QLatin1String("other") && id != QLatin1String("free"))
        return shares;
    for (const Drive& drive : drives) {
        // An empty `live` function is allowed and means that no live figures are used for any
        // drive.
        const int64_t value = sliceShareOf(drive.usage(live ? live(drive) : std::nullopt), id);
        // Drops unknown figures as well as zero, so a drive that adds nothing to the slice gets no
        // row.
        if (Saturating::isFigure(value) && value >= 1)
            shares.push_back({drive, value});
    }
    // The stable sort keeps ties in the drives' order: A 5, B 9, C 5 becomes B, A, C. Otherwise
    // equal drives could swap places and make followMounts() see a change where there is none.
    std::stable_sort(shares.begin(), shares.end(),
                     [](const DriveShare& a, const DriveShare& b) { return a.value > b.value; });
    return shares;
}

QString SlicePopover::copiesText(std::optional<int64_t> copies)
{
    // Absent means not yet known. A count of 0 is a result and goes on to the counted text.
    if (!copies)
        return tr("Looking for duplicates…");
    return countedText("SlicePopover", *copies, "%1 extra copy of the same files.",
                       "%1 extra copies of the same files.");
}

std::vector<DriveLinkRow*> SlicePopover::rows() const
{
    std::vector<DriveLinkRow*> found;
    if (m_rows) {
        // Rows are created as children of m_rows in the order of driveShares(), so they come back
        // in that order; followMounts() compares the two lists position by position.
        for (QObject* child : m_rows->children()) {
            if (auto* row = qobject_cast<DriveLinkRow*>(child))
                found.push_back(row);
        }
    }
    return found;
}

void SlicePopover::followSlice()
{
    const StorageFigures::LiveSpace live = StorageFigures::liveSpaceOf(m_state);
    for (const StorageFigures::Slice& slice : StorageFigures::slices(m_state.drives(), live, m_state.duplicates())) {
        // If the state no longer yields a slice with this id, nothing matches and the last size
        // and title stay.
        if (slice.id == m_id) {
            m_bytes = slice.bytes;
            m_titleText = slice.title;
        }
    }
}

void SlicePopover::followState()
{
    followSlice();
    const std::optional<DuplicateSummary>& duplicates = m_state.duplicates();
    // Becomes absent again whenever the state has no summary, which brings back the line about
    // looking for duplicates.
    m_copies = duplicates ? std::optional(duplicates->copies) : std::nullopt;
    rebuild();
}

void SlicePopover::followMounts()
{
    // A drive that comes or goes may bring its volume's figures or take them away; where no share
    // changes, the rows stay and only show whether their drives are connected.
    followSlice();
    m_size->setText(SizeFormat::short_(m_bytes, 2));
    // The duplicates' popover has no list, so it skips the comparison and the refresh below finds
    // no rows.
    if (m_list) {
        const std::vector<DriveShare> shares =
            driveShares(m_state.drives(), StorageFigures::liveSpaceOf(m_state), m_id);
        const std::vector<DriveLinkRow*> shown = rows();
        // With both ends given, std::equal also fails on different lengths, so an added or lost
        // drive counts as a change. So does a new order: rows A 9, B 5 against shares B 10, A 9
        // already differ at the first position.
        const bool same = std::equal(shares.begin(), shares.end(), shown.begin(), shown.end(),
                                     [](const DriveShare& share, const DriveLinkRow* row) {
                                         return share.drive.id == row->drive().id && share.value == row->value();
                                     });
        if (!same) {
            rebuild();
            return;
        }
    }
    refreshOnline();
}

void SlicePopover::rebuild()
{
    m_title->setText(m_titleText);
    m_size->setText(SizeFormat::short_(m_bytes, 2));
    if (m_copiesLabel) {
        m_copiesLabel->setText(copiesText(m_copies));
        return;
    }
    // A fresh list: rows of drives that left go, new drives come in their place in the order.
    auto* rows = new QWidget;
    rows->setAutoFillBackground(false);
    // The layout must be in place before the widget is handed to the scroll area, which Qt
    // requires for its contents to be shown.
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sliceRowSpacing);
    // Each share holds its own copy of the drive, so it can be moved into the row without touching
    // the state's list.
    for (DriveShare& share : driveShares(m_state.drives(), StorageFigures::liveSpaceOf(m_state), m_id))
        column->addWidget(new DriveLinkRow(m_state, std::move(share.drive), share.value, rows));
    // Takes up any spare height, so the rows stay together at the top.
    column->addStretch(1);
    // The scroll area takes ownership of the new widget and deletes the previous one together with
    // its rows. Pointers from an earlier rows() call are invalid from here on.
    m_list->setWidget(rows);
    // The scroll area fills what it holds; the rows stand on the popover's own background.
    rows->setAutoFillBackground(false);
    // Must come before fitList(), which reads the rows through m_rows; until this line it still
    // points to the deleted widget.
    m_rows = rows;
    fitList();
}

void SlicePopover::refreshOnline()
{
    for (DriveLinkRow* row : rows())
        row->refreshOnline();
}

void SlicePopover::fitList()
{
    // As tall as its rows, up to the cap; beyond it the list scrolls.
    int height = 0;
    const std::vector<DriveLinkRow*> shown = rows();
    // Adds up the rows' own hints, so the height does not depend on the layout having run yet.
    for (const DriveLinkRow* row : shown)
        height += row->sizeHint().height();
    if (shown.size() > 1)
        height += sliceRowSpacing * int(shown.size() - 1);
    // Three rows of 30 give 90 + 2 = 92 and fit. Nine give 270 + 8 = 278 and are held at 260.
    m_list->setFixedHeight(std::min(height, listCap));
    // An empty list is hidden rather than left at height 0, because the column would still put its
    // spacing around a visible widget.
    m_list->setVisible(height > 0);
}
