/*
 * Lays out a title, an optional count and an optional trailing widget in one row. The constructor
 * builds the labels and the stretch once, then goes through setCount and setTrailing, the same
 * paths later changes take. Trailing content is appended after the stretch, which pushes it to the
 * right end.
 */
#include "ui/kit/SectionHeader.h"

#include "ui/kit/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>

SectionHeader::SectionHeader(const QString& title, std::optional<int> count, QWidget* trailing, QWidget* parent)
        : QWidget(parent), m_row(new QHBoxLayout(this)), m_title(new QLabel(title)), m_count(new QLabel)
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::font(13, QFont::DemiBold));
    m_title->setForegroundRole(QPalette::WindowText);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(Theme::font(12, QFont::Normal, Theme::Digits::equal));
    m_count->setForegroundRole(QPalette::PlaceholderText);
    m_row->addWidget(m_title, 0, Qt::AlignVCenter);
    m_row->addWidget(m_count, 0, Qt::AlignVCenter);
    m_row->addStretch(1);
    // Comes after the labels joined the layout, which made them children of the header:
    // setVisible(true) on a label without a parent would open it as a window of its own.
    setCount(count);
    setTrailing(trailing);
}

void SectionHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

void SectionHeader::setCount(std::optional<int> count)
{
    // Decimal digits as they are, not the locale's grouping.
    m_count->setText(count ? QString::number(*count) : QString());
    // A hidden label drops out of the layout along with its spacing, so a header without a count
    // leaves no gap.
    m_count->setVisible(count.has_value());
}

void SectionHeader::setTrailing(QWidget* trailing)
{
    if (m_trailing) {
        m_row->removeWidget(m_trailing);
        delete m_trailing;
    }
    m_trailing = trailing;
    if (trailing)
        m_row->addWidget(trailing, 0, Qt::AlignVCenter);
}
