#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <unordered_set>
#include <vector>

// The shared-mime-info database's file-name patterns, sorted by what they look at, so that a
// name can be reduced to the part that decides its match: names with the same part get the
// same answer from the database, which lets its answers be cached.
//   - "*.tar.gz", "*.jpg": the text after one of the name's dots decides.
//   - "Makefile", "README*", "*~", "*.[1-9]": the whole name decides.
class MimeGlobIndex {
public:
    struct Key {
        bool wholeName = false;
        QStringView text; // a slice of the name given to keyFor
    };

    // `patterns`: every pattern of every type of the database.
    explicit MimeGlobIndex(const QStringList& patterns);

    // `name` as the database sees it, and its lower-case form. The database compares most
    // patterns without regard to case; the key keeps the name's own case, so that the few
    // patterns that regard it ("*.C" is C++, "*.c" is C) are decided by the key too.
    Key keyFor(QStringView name, const QString& lowerName) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView text) const noexcept { return qHash(text); }
    };
    struct Pattern {
        explicit Pattern(QString text);
        bool matches(QStringView name) const;

        QString text;
        qsizetype lastElement;
    };
    using TextSet = std::unordered_set<QString, Hash, std::equal_to<>>;

    bool matchesWholeNamePattern(const QString& lowerName) const;

    TextSet m_names; // lower-case whole names
    TextSet m_suffixes; // lower-case texts that follow "*."
    std::vector<Pattern> m_otherPatterns; // lower-case
};
