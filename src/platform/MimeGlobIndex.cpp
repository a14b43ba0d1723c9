#include "platform/MimeGlobIndex.h"

#include <algorithm>

namespace {

bool isWildcard(QChar c)
{
    return c == u'*' || c == u'?' || c == u'[';
}

bool hasWildcard(QStringView text)
{
    return std::any_of(text.begin(), text.end(), isWildcard);
}

// One bracket expression at the start of `pattern` ("[0-9]", "[!abc]"): whether `c` is in it,
// and how many characters of the pattern it takes. A bracket that is never closed is literal.
bool matchesBracket(QStringView pattern, QChar c, qsizetype& length)
{
    qsizetype i = 1;
    const bool negated = i < pattern.size() && (pattern[i] == u'!' || pattern[i] == u'^');
    if (negated)
        ++i;
    bool found = false;
    const qsizetype first = i;
    for (; i < pattern.size() && (pattern[i] != u']' || i == first); ++i) {
        if (i + 2 < pattern.size() && pattern[i + 1] == u'-' && pattern[i + 2] != u']') {
            found = found || (pattern[i] <= c && c <= pattern[i + 2]);
            i += 2;
        } else {
            found = found || pattern[i] == c;
        }
    }
    if (i >= pattern.size()) {
        length = 1;
        return c == u'[';
    }
    length = i + 1;
    return found != negated;
}

// Shell-style matching of a whole text: "*" any run, "?" one character, "[...]" a set.
bool globMatches(QStringView pattern, QStringView text)
{
    while (!pattern.isEmpty()) {
        const QChar p = pattern.front();
        if (p == u'*') {
            pattern = pattern.sliced(1);
            for (qsizetype skip = 0; skip <= text.size(); ++skip)
                if (globMatches(pattern, text.sliced(skip)))
                    return true;
            return false;
        }
        if (text.isEmpty())
            return false;
        qsizetype length = 1;
        const bool ok = p == u'?' || (p == u'[' ? matchesBracket(pattern, text.front(), length) : p == text.front());
        if (!ok)
            return false;
        pattern = pattern.sliced(length);
        text = text.sliced(1);
    }
    return text.isEmpty();
}

// Where the last element ("x", "?", "*" or a bracket set) of a pattern begins.
qsizetype lastElementStart(QStringView pattern)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        start = i;
        qsizetype length = 1;
        if (pattern[i] == u'[')
            matchesBracket(pattern.sliced(i), QChar(), length);
        i += length;
    }
    return start;
}

} // namespace

MimeGlobIndex::Pattern::Pattern(QString text)
    : text(std::move(text))
    , lastElement(lastElementStart(this->text))
{
}

bool MimeGlobIndex::Pattern::matches(QStringView name) const
{
    // Most names end in a letter that the pattern's end already rules out, which is cheaper
    // to see than trying every split of a leading "*".
    const QStringView last = QStringView(text).sliced(lastElement);
    if (last != u"*") {
        if (name.isEmpty())
            return false;
        qsizetype length = 1;
        const QChar c = name.back();
        if (!(last[0] == u'?' || (last[0] == u'[' ? matchesBracket(last, c, length) : last[0] == c)))
            return false;
    }
    return globMatches(text, name);
}

MimeGlobIndex::MimeGlobIndex(const QStringList& patterns)
{
    for (const QString& pattern : patterns) {
        const QString lower = pattern.toLower();
        if (!hasWildcard(lower))
            m_names.insert(lower);
        else if (lower.startsWith(u"*.") && !hasWildcard(QStringView(lower).sliced(2)))
            m_suffixes.insert(lower.sliced(2));
        else
            m_otherPatterns.emplace_back(lower);
    }
}

bool MimeGlobIndex::matchesWholeNamePattern(const QString& lowerName) const
{
    if (m_names.contains(QStringView(lowerName)))
        return true;
    return std::any_of(m_otherPatterns.begin(), m_otherPatterns.end(),
                       [&](const Pattern& pattern) { return pattern.matches(lowerName); });
}

MimeGlobIndex::Key MimeGlobIndex::keyFor(QStringView name, const QString& lowerName) const
{
    // Lower-casing that changes the length (rare letters) would misalign the two forms.
    if (lowerName.size() != name.size() || matchesWholeNamePattern(lowerName))
        return {true, name};
    // The first dot whose following text is a known suffix gives the longest such suffix;
    // every other suffix pattern that the name matches is a suffix of it.
    for (qsizetype dot = lowerName.indexOf(u'.'); dot >= 0; dot = lowerName.indexOf(u'.', dot + 1)) {
        if (m_suffixes.contains(QStringView(lowerName).sliced(dot + 1)))
            return {false, name.sliced(dot)};
    }
    // No pattern matches; the database's answer is the same for every such name.
    const qsizetype lastDot = name.lastIndexOf(u'.');
    return {false, lastDot >= 0 ? name.sliced(lastDot) : QStringView()};
}
