/*
 * Shows the state of a search in one row: a spinner while it runs, the status text, and a hint
 * that gives way when space is short. showSearching and showCount both hand setStatus a function
 * that builds the sentence from a query. That function is kept, so that fitStatus can build the
 * sentence again with a shortened query whenever the width changes.
 */
#include "ui/insights/SearchHeader.h"

#include "catalog/CountForm.h"
#include "catalog/IsolatedName.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ShortenedText.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/ThemeColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

#include <algorithm>

namespace {

constexpr qreal calloutPixels = 12;

} // namespace

SearchHeader::SearchHeader(QWidget* parent)
    : QWidget(parent)
    , m_spinner(new Spinner(calloutPixels))
    , m_status(new QLabel)
    , m_hint(new QLabel(tr("Double-click a result to open its folder")))
{
    setObjectName(QStringLiteral("searchHeader"));
    m_status->setObjectName(QStringLiteral("status"));
    m_hint->setObjectName(QStringLiteral("hint"));
    for (QLabel* label : {m_status, m_hint}) {
        // The query comes from the person, and may look like markup.
        label->setTextFormat(Qt::PlainText);
        label->setFont(Theme::font(calloutPixels));
    }
    m_status->setTextInteractionFlags(Qt::NoTextInteraction);
    // A long query must not widen the window: the status takes the room left and is cut there.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status->setMinimumWidth(0);
    // Showing or hiding the hint or spinner resizes the label while the header keeps its size, so
    // resizeEvent alone would miss it.
    m_status->installEventFilter(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_status, 1, Qt::AlignVCenter);
    row->addWidget(m_hint, 0, Qt::AlignVCenter);
    applyColours();
    showSearching();
}

QString SearchHeader::summary(int64_t count, bool truncated, const QString& query)
{
    const QString number = QLocale().toString(qlonglong(count));
    // Both at once, so a "%1" in the query stays as typed.
    if (truncated)
        return tr("First %1 results for “%2” — refine your search to see more").arg(number, isolatedName(query));
    return tr(countForm(count, "%1 result for “%2”", "%1 results for “%2”"), nullptr, translationCount(count))
        .arg(number, isolatedName(query));
}

void SearchHeader::showSearching()
{
    m_spinner->show();
    // This sentence names no query, so the function ignores its argument and an empty one is
    // stored.
    setStatus([](const QString&) { return tr("Searching…"); }, {});
}

void SearchHeader::showCount(int64_t count, bool truncated, const QString& query)
{
    m_spinner->hide();
    // The count and flag are captured by value, because the function runs again on later resizes,
    // after this call has returned.
    setStatus([count, truncated](const QString& shown) { return summary(count, truncated, shown); }, query);
}

void SearchHeader::setStatus(Compose compose, const QString& query)
{
    m_compose = std::move(compose);
    m_query = query;
    // The full sentence is made before fitting, as fitStatus measures it and compares the shown
    // text with it.
    m_statusText = m_compose(m_query);
    m_status->setAccessibleName(m_statusText);
    fitStatus();
}

void SearchHeader::fitStatus()
{
    // Without a width there is nothing to fit to, so the full text is set until a resize arrives.
    if (width() <= 0 || !m_compose) {
        m_status->setText(m_statusText);
        return;
    }
    const QLayout* row = layout();
    const int spacing = row->spacing();
    // Room is worked out from the header's width and not the label's, which may still be that of
    // the previous layout. A header 600 wide leaves 600 - 16 - 16 = 568, and a visible spinner
    // with a hint of 12 takes 12 + 8 more, leaving 548.
    int room = contentsRect().width() - row->contentsMargins().left() - row->contentsMargins().right();
    // isHidden reflects the widget's own setting, whereas isVisible would also be false while the
    // header itself is not yet shown.
    if (!m_spinner->isHidden())
        room -= m_spinner->sizeHint().width() + spacing;
    const QFontMetricsF metrics(m_status->font());
    // The hint yields first: it stays only while the whole status fits beside it.
    const int hintRoom = m_hint->sizeHint().width() + spacing;
    const bool hint = metrics.horizontalAdvance(m_statusText) <= room - hintRoom;
    // Equality means the hint's state is the opposite of the wanted one. The resulting layout can
    // resize the label and call this method again; it settles because the room does not depend on
    // whether the hint is showing.
    if (m_hint->isHidden() == hint)
        m_hint->setVisible(hint);
    const int statusRoom = std::max(hint ? room - hintRoom : room, 0);
    QString shown = ShortenedText::fit(m_compose, m_query, metrics, statusRoom, Qt::ElideRight);
    // Narrower still than the sentence's own words: they are cut too.
    if (metrics.horizontalAdvance(shown) > statusRoom)
        shown = metrics.elidedText(shown, Qt::ElideRight, statusRoom);
    m_status->setText(shown);
    // The tooltip appears just when something was cut.
    m_status->setToolTip(shown == m_statusText ? QString() : m_statusText);
}

void SearchHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitStatus();
}

bool SearchHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_status && event->type() == QEvent::Resize)
        fitStatus();
    return QWidget::eventFilter(watched, event);
}

void SearchHeader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
}

void SearchHeader::applyColours()
{
    const ThemeColors& colours = ThemeColors::current();
    QPalette dim = m_status->palette();
    dim.setColor(QPalette::WindowText, colours.dim.resolve(this));
    m_status->setPalette(dim);
    // The hint takes the main text colour and gets its faintness from the alpha value, not from
    // the secondary colour.
    QColor faint = colours.text.resolve(this);
    faint.setAlphaF(float(tertiaryOpacity));
    QPalette tertiary = m_hint->palette();
    tertiary.setColor(QPalette::WindowText, faint);
    m_hint->setPalette(tertiary);
}
