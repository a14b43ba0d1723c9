/*
 * Fills the place of the results when a search finds nothing, with a magnifying glass above a
 * one-line title. setQuery stores the query and sets the full title as tooltip and accessible
 * name, then fitTitle picks the text that fits the label. The label's resize events lead back to
 * fitTitle, so the stored query is shortened afresh for every new width.
 */
#include "ui/insights/SearchEmptyView.h"

#include "catalog/IsolatedName.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/ShortenedText.h"
#include "ui/kit/ThemeColors.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int glyphSide = 44;

// The glyph in the secondary colour, drawn for the screen it is on.
class EmptySearchGlyph final : public QWidget {
public:
    EmptySearchGlyph() { setFixedSize(glyphSide, glyphSide); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Glyphs::paint(painter, QRectF(rect()), QStringLiteral("magnifyingglass"),
                      ThemeColors::current().dim.resolve(this), QFont::Medium);
    }
};

} // namespace

SearchEmptyView::SearchEmptyView(QWidget* parent)
    : QWidget(parent)
    , m_glyph(new EmptySearchGlyph)
    , m_title(new QLabel)
{
    setObjectName(QStringLiteral("searchEmpty"));
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::font(17, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    // The view's width bounds the title, whatever the query: it is fitted to what it is given.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setMinimumWidth(0);
    // Watching the label itself means the fit uses the width the layout has really given it.
    m_title->installEventFilter(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // Equal stretches above and below keep the glyph and title in the vertical middle.
    column->addStretch(1);
    column->addWidget(m_glyph, 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addStretch(1);
    applyColours();
}

QString SearchEmptyView::title(const QString& query)
{
    return tr("No Results for “%1”").arg(isolatedName(query));
}

void SearchEmptyView::setQuery(const QString& query)
{
    m_query = query;
    const QString whole = title(query);
    m_title->setToolTip(whole);
    m_title->setAccessibleName(whole);
    fitTitle();
}

void SearchEmptyView::fitTitle()
{
    // The label may have no width before its first layout; the whole title is set then and the
    // later resize fits it. Setting the text cannot change the width in turn, since the horizontal
    // size policy ignores the hint.
    const int room = m_title->contentsRect().width();
    m_title->setText(room > 0 ? ShortenedText::fit(&SearchEmptyView::title, m_query,
                                                   QFontMetricsF(m_title->font()), room, Qt::ElideRight)
                              : title(m_query));
}

bool SearchEmptyView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_title && event->type() == QEvent::Resize)
        fitTitle();
    // The event is passed on, so the label still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void SearchEmptyView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The new palette goes to the label and not to this view, so applying it does not bring this
    // handler back in a loop.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
}

void SearchEmptyView::applyColours()
{
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, ThemeColors::current().text.resolve(this));
    m_title->setPalette(palette);
}
