#include "ui/browser/NameOrder.h"

#include "core/NaturalOrder.h"

NameOrder::NameOrder()
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Asked rather than assumed from the locale's name: what ignores digits depends on Qt's backend.
    if (collator.compare(QStringLiteral("file2"), QStringLiteral("file10")) < 0)
        m_collator = std::move(collator);
}

int NameOrder::compare(const QString& a, const QString& b) const
{
    return m_collator ? m_collator->compare(a, b) : naturalCompare(a, b);
}
