/*
 * Turns device names from bytes into lower-cased text and tests that text against lists of
 * compiled patterns. A caller compiles its patterns once, pads the names, then asks whether at
 * least one pattern matches.
 */
#include "volumes/DriveNameText.h"

#include <algorithm>

namespace DriveNameText {

QString joinedLower(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names) {
        // Compares addresses, not text, so a name that equals the first still gets its separator:
        // "WD" twice gives "wd wd".
        if (&name != &names.front())
            joined += ' ';
        joined += name;
    }
    return QString::fromUtf8(joined).toLower();
}

QString padded(const std::string& joinedNames)
{
    return u' ' + QString::fromUtf8(joinedNames).toLower() + u' ';
}

QString padded(const std::vector<std::string>& names)
{
    return u' ' + joinedLower(names) + u' ';
}

QRegularExpression compiled(const char* pattern)
{
    QRegularExpression expression(QString::fromLatin1(pattern), QRegularExpression::UseUnicodePropertiesOption);
    // Stops a debug build at a malformed pattern. Where assertions are compiled out, such a
    // pattern would just match nothing.
    Q_ASSERT_X(expression.isValid(), pattern, qPrintable(expression.errorString()));
    expression.optimize();
    return expression;
}

std::vector<QRegularExpression> compiled(std::initializer_list<const char*> patterns)
{
    std::vector<QRegularExpression> expressions;
    expressions.reserve(patterns.size());
    for (const char* pattern : patterns)
        expressions.push_back(compiled(pattern));
    return expressions;
}

bool anyMatches(const std::vector<QRegularExpression>& patterns, const QString& text)
{
    return std::ranges::any_of(patterns,
                               [&](const QRegularExpression& pattern) { return pattern.match(text).hasMatch(); });
}

} // namespace DriveNameText
