#pragma once

#include <QCollator>
#include <QString>

#include <optional>

// File names in the order a file manager of the user's locale shows them: case ignored, runs of
// digits compared as numbers. Qt's collator of the C locale ignores the numeric mode ("file10"
// before "file2"); there, and wherever a collator does the same, the locale-free natural order
// stands in. Not shared between threads: each sort builds its own.
class NameOrder {
public:
    // For the default locale (QLocale()).
    NameOrder();

    // The collator sorts; else the natural order does and there are no sort keys.
    bool usesCollator() const { return m_collator.has_value(); }
    int compare(const QString& a, const QString& b) const;
    // Only while usesCollator().
    QCollatorSortKey sortKey(const QString& name) const { return m_collator->sortKey(name); }

private:
    std::optional<QCollator> m_collator;
};
