#include "ui/insights/SearchHeader.h"

#include "catalog/CountForm.h"
#include "catalog/IsolatedName.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/ThemeColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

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
    setStatus(tr("Searching…"));
}

void SearchHeader::showCount(int64_t count, bool truncated, const QString& query)
{
    m_spinner->hide();
    setStatus(summary(count, truncated, query));
}

void SearchHeader::setStatus(const QString& text)
{
    m_statusText = text;
    m_status->setAccessibleName(text);
    fitStatus();
}

void SearchHeader::fitStatus()
{
    const int room = m_status->width();
    m_status->setText(room > 0 ? m_status->fontMetrics().elidedText(m_statusText, Qt::ElideRight, room)
                               : m_statusText);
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
    QColor faint = colours.text.resolve(this);
    faint.setAlphaF(float(tertiaryOpacity));
    QPalette tertiary = m_hint->palette();
    tertiary.setColor(QPalette::WindowText, faint);
    m_hint->setPalette(tertiary);
}
