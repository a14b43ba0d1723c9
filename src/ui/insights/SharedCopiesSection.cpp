/*
 * Builds a section whose body depends on the state's shared items, which are absent until they are
 * known. The constructor lays out the lasting header and description, then calls rebuild(), which
 * runs again on two signals of the state and whenever the show-all flag changes. Each run deletes
 * the variable part and creates one of three bodies: a waiting row, an empty panel or a card of
 * rows, with a toggle below a long list. The section paints the card's shadow itself, behind its
 * children.
 */
#include "ui/insights/SharedCopiesSection.h"

#include "core/AppState.h"
#include "ui/insights/SharedRow.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Motion.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/TechButton.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int sharedEmptyHeight = 54;
constexpr qreal sharedLineOpacity = 0.6;

// The text-size spinner and "Comparing drives…".
QWidget* sharedComparingRow()
{
    // Made without a parent: place() adds it to the section's layout, which gives it one, and the
    // next rebuild() deletes it.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("comparing"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new Spinner(11), 0, Qt::AlignVCenter);
    auto* text = new QLabel(SharedCopiesSection::tr("Comparing drives…"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(Theme::font(11));
    text->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return box;
}

// The faint panel saying nothing was found.
class NothingSharedPanel : public QLabel {
public:
    NothingSharedPanel() : QLabel(SharedCopiesSection::tr("Nothing found on more than one drive yet."))
    {
        setTextFormat(Qt::PlainText);
        setFont(Theme::font(12));
        setForegroundRole(QPalette::PlaceholderText);
        setAlignment(Qt::AlignCenter);
        setMinimumHeight(sharedEmptyHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before QLabel opens its own, since a widget can
            // have only one active painter at a time. The panel goes first so that the text lands
            // on top of it.
            QPainter painter(this);
            paintPanelBackground(painter, QRectF(rect()), false, appearanceOf(this));
        }
        QLabel::paintEvent(event);
    }
};

// A separator between two rows: 0.5 high in the separator colour at 0.6, from the inset on.
class SharedHairline : public QWidget {
public:
    SharedHairline()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor line = ThemeColors::current().line.resolve(this);
        // Scales the colour's own alpha rather than replacing it: a line colour at 0.5 is drawn at
        // 0.3.
        line.setAlphaF(float(line.alphaF() * sharedLineOpacity));
        // The inset of 52 is where the texts of a SharedRow begin: 12 of left margin, 28 of symbol
        // column and 12 of spacing. Changing any of those there means changing the inset too.
        painter.fillRect(
            QRectF(SharedCopiesSection::hairlineInset, 0, width() - SharedCopiesSection::hairlineInset, 0.5), line);
    }
};

// The card under the rows; its shadow is the section's to paint.
class SharedCard : public QWidget {
public:
    SharedCard() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const Tile::Look look{.appearance = appearanceOf(this)};
        Tile::paintFill(painter, QRectF(rect()), SharedCopiesSection::cardRadius, look);
        Tile::paintBorder(painter, QRectF(rect()), SharedCopiesSection::cardRadius, look);
    }
};

} // namespace

SharedCopiesSection::SharedCopiesSection(AppState& state, bool showAll, QWidget* parent)
        : QWidget(parent), m_state(state), m_showAll(showAll), m_column(new QVBoxLayout(this)),
          m_header(new SectionHeader(tr("On several drives"))),
          m_description(new QLabel(tr("The largest folders and files that exist on more than one drive. If a whole "
                                      "folder is the same, only the folder is listed. Compared by names and sizes.")))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    auto* top = new QVBoxLayout;
    top->setSpacing(3);
    top->addWidget(m_header);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);
    m_description->setFont(Theme::font(11.5));
    m_description->setForegroundRole(QPalette::PlaceholderText);
    top->addWidget(m_description);
    m_column->addLayout(top);
    // The first build is made directly, as the signals connected below only report later changes.
    rebuild();
    connect(&m_state, &AppState::sharedCopiesChanged, this, &SharedCopiesSection::rebuild);
    // Chips name and colour the drives.
    connect(&m_state, &AppState::drivesChanged, this, &SharedCopiesSection::rebuild);
}

void SharedCopiesSection::setShowAll(bool showAll)
{
    // Without this check an unchanged flag would still delete and recreate every row.
    if (showAll == m_showAll)
        return;
    m_showAll = showAll;
    rebuild();
}

std::vector<SharedRow*> SharedCopiesSection::rows() const
{
    std::vector<SharedRow*> found;
    if (m_card) {
        // The card's children also include its layout and the hairlines, which the cast skips.
        // Rows are created with the card as parent in list order, so they come out in that order.
        for (QObject* child : m_card->children()) {
            if (auto* row = qobject_cast<SharedRow*>(child))
                found.push_back(row);
        }
    }
    return found;
}

std::vector<QWidget*> SharedCopiesSection::hairlinesAbove() const
{
    std::vector<QWidget*> found;
    if (!m_card)
        return found;
    QWidget* pending = nullptr;
    auto* layout = m_card->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        // A hairline is held until the row below it turns up, and each row takes what is pending.
        // Three rows give null, the first line, the second line, so the result lines up index by
        // index with rows().
        if (qobject_cast<SharedRow*>(w)) {
            found.push_back(pending);
            pending = nullptr;
        } else {
            pending = w;
        }
    }
    return found;
}

void SharedCopiesSection::rebuild()
{
    // Deleting a widget also takes it out of the column. The pointers must be nulled because the
    // early returns below leave some unset, and the getters and paintEvent() tell the current body
    // by which one is not null.
    for (QWidget** part : {&m_loading, &m_empty, &m_card}) {
        delete *part;
        *part = nullptr;
    }
    delete m_toggle;
    m_toggle = nullptr;

    const std::optional<std::vector<SharedItem>>& shared = m_state.sharedCopies();
    // The header counts the whole list even when the card is collapsed, and has no count at all
    // while the list is unknown, which differs from a count of 0.
    m_header->setCount(shared ? std::optional(int(shared->size())) : std::nullopt);
    if (!shared) {
        m_loading = sharedComparingRow();
        place(m_loading);
        return;
    }
    if (shared->empty()) {
        m_empty = new NothingSharedPanel;
        place(m_empty);
        return;
    }
    m_card = new SharedCard;
    auto* stack = new QVBoxLayout(m_card);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // With 12 items the collapsed card gets min(12, 8) = 8 rows and 7 hairlines; showing all gives
    // 12 and 11.
    const size_t shown = m_showAll ? shared->size() : std::min<size_t>(shared->size(), collapsedCount);
    for (size_t i = 0; i < shown; ++i) {
        if (i > 0)
            stack->addWidget(new SharedHairline);
        // SharedRow takes its item by value, so the rows keep their own copies and do not depend
        // on the state's list afterwards.
        stack->addWidget(new SharedRow(m_state, (*shared)[i], m_card));
    }
    place(m_card);
    // Tests the full size, not the number shown, so the button also stays on the expanded list to
    // collapse it again.
    if (shared->size() > size_t(collapsedCount)) {
        m_toggle = new TechButton(m_showAll ? tr("Show Less") : tr("Show All"));
        connect(m_toggle, &QAbstractButton::clicked, this, [this] {
            const AnimatedChange change(Theme::ease());
            setShowAll(!m_showAll);
        });
        place(m_toggle, Qt::AlignLeft);
    }
}

void SharedCopiesSection::place(QWidget* part, Qt::Alignment alignment)
{
    m_column->addWidget(part, 0, alignment);
    // Shown now, not at the layout's next turn, so the section never shows a gap meanwhile.
    if (isVisible())
        part->show();
}

void SharedCopiesSection::paintEvent(QPaintEvent*)
{
    if (!m_card)
        return;
    QPainter painter(this);
    // A child's painting is clipped to its own rectangle, so the card could not draw a shadow
    // around itself. The parent paints before its children, which puts the shadow underneath, and
    // the shared radius keeps it on the card's corners.
    Tile::paintShadow(painter, QRectF(m_card->geometry()), cardRadius, Tile::Look{.appearance = appearanceOf(this)});
}
