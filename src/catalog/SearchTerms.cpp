/*
 * Splits a search query into terms and turns a term into an SQL LIKE pattern. splitSearchTerms
 * first decodes the whole query as a check: valid UTF-8 is cut at grapheme clusters through Qt,
 * while one malformed byte anywhere sends the query down a byte-level path instead. Both paths
 * judge separators with isWhiteSpace and add no empty term, so a blank query gives an empty list.
 */
#include "catalog/SearchTerms.h"

#include <QByteArray>
#include <QString>
#include <QTextBoundaryFinder>

namespace {

// The code point starting at `i`, and where the next one starts; a byte that does not begin a
// well-formed sequence stands for itself and is never white space.
struct Decoded {
    char32_t codePoint;
    bool valid;
    std::size_t next;
};

Decoded decodeAt(const std::string& s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return {lead, true, i + 1};
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return {0, false, i + 1};
    }
    // A sequence cut off by the end of the string consumes its lead byte alone, as the other
    // failures here do, so decoding resumes at the very next byte.
    if (i + length > s.size())
        return {0, false, i + 1};
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return {0, false, i + 1};
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values beyond Unicode: C0 80 passes the checks above
    // but decodes to 0, below the two-byte minimum of 0x80.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {0, false, i + 1};
    return {cp, true, i + length};
}

bool isValidUtf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = decodeAt(s, i);
        if (!d.valid)
            return false;
        i = d.next;
    }
    return true;
}

// Text that is not UTF-8 did not come from the search field; it is split code point by code
// point, without grapheme clusters.
std::vector<std::string> splitByCodePoints(const std::string& query)
{
    std::vector<std::string> terms;
    std::string current;
    for (std::size_t i = 0; i < query.size();) {
        const Decoded d = decodeAt(query, i);
        if (d.valid && isWhiteSpace(d.codePoint)) {
            if (!current.empty())
                terms.push_back(std::move(current));
            current.clear();
        } else {
            current.append(query, i, d.next - i);
        }
        i = d.next;
    }
    if (!current.empty())
        terms.push_back(std::move(current));
    return terms;
}

} // namespace

bool isWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::vector<std::string> splitSearchTerms(const std::string& query)
{
    // QString::fromUtf8 puts replacement characters where bytes are malformed, so the original
    // bytes would be lost from the terms.
    if (!isValidUtf8(query))
        return splitByCodePoints(query);

    const QString text = QString::fromUtf8(query.data(), qsizetype(query.size()));
    std::vector<std::string> terms;
    QString current;
    const auto flush = [&] {
        if (!current.isEmpty())
            terms.push_back(current.toUtf8().toStdString());
        current.clear();
    };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1 && start < text.size(); end = finder.toNextBoundary()) {
        if (end <= start)
            continue;
        const QStringView cluster = QStringView(text).mid(start, end - start);
        // Only the first code point decides: a space followed by U+0301 is one cluster and is
        // dropped whole, mark included. A surrogate pair is joined first, since one UTF-16 unit
        // would hold only half of the character.
        const char32_t first = cluster.size() > 1 && cluster[0].isHighSurrogate() && cluster[1].isLowSurrogate()
                                   ? QChar::surrogateToUcs4(cluster[0], cluster[1])
                                   : cluster[0].unicode();
        if (isWhiteSpace(first))
            flush();
        else
            current += cluster;
        start = end;
    }
    flush();
    return terms;
}

std::string likePattern(const std::string& term)
{
    std::string pattern = "%";
    pattern.reserve(term.size() + 2);
    // Single bytes can be compared because UTF-8 uses only values from 0x80 up in its longer
    // sequences. The term 50%_a becomes %50\%\_a%, and an empty term becomes %%.
    for (const char c : term) {
        if (c == '\\')
            pattern += "\\\\";
        else if (c == '%')
            pattern += "\\%";
        else if (c == '_')
            pattern += "\\_";
        else
            pattern += c;
    }
    pattern += '%';
    return pattern;
}
