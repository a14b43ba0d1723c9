/*
 * Writes the ids of dragged drives or of a section as prefixed plain text, and reads the drive
 * form back. The decoder checks the prefix, splits the rest at commas and passes the pieces to
 * readId, leaving out those it refuses.
 */
#include "core/DragPayload.h"

#include <QStringList>

#include <charconv>
#include <string>

namespace {

const QString drivePrefix = QStringLiteral("cairnkeeper-drive:");
const QString groupPrefix = QStringLiteral("cairnkeeper-group:");

// The whole piece as a signed 64-bit decimal: an optional sign, then digits only.
std::optional<int64_t> readId(QStringView piece)
{
    const std::string text = piece.toString().toStdString();
    const char* begin = text.data();
    const char* end = begin + text.size();
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    // from_chars takes no sign of its own for unsigned values: read the magnitude, then apply it.
    if (begin == end || *begin < '0' || *begin > '9')
        return std::nullopt;
    uint64_t magnitude = 0;
    const auto [stop, error] = std::from_chars(begin, end, magnitude);
    // An error covers a number beyond 64 bits; stopping before the end covers trailing text, so
    // "12a" is refused rather than read as 12.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    constexpr uint64_t largest = uint64_t(INT64_MAX);
    if (!negative)
        return magnitude <= largest ? std::optional(int64_t(magnitude)) : std::nullopt;
    if (magnitude <= largest)
        return -int64_t(magnitude);
    // The lowest value has a magnitude one above the largest positive one, so it cannot be made by
    // negating an int64_t and is returned as a constant.
    if (magnitude == largest + 1)
        return INT64_MIN;
    return std::nullopt;
}

} // namespace

QString encodeDriveDragPayload(const std::vector<int64_t>& driveIds)
{
    QStringList pieces;
    pieces.reserve(qsizetype(driveIds.size()));
    for (const int64_t id : driveIds)
        pieces.push_back(QString::number(id));
    return drivePrefix + pieces.join(QLatin1Char(','));
}

std::vector<int64_t> decodeDriveDragPayload(const QString& text)
{
    if (!text.startsWith(drivePrefix, Qt::CaseSensitive))
        return {};
    std::vector<int64_t> ids;
    for (const QStringView piece : QStringView(text).mid(drivePrefix.size()).split(QLatin1Char(','))) {
        // Empty pieces are passed over: "1,,2" after the prefix gives 1 and 2.
        if (piece.isEmpty())
            continue;
        if (const std::optional<int64_t> id = readId(piece))
            ids.push_back(*id);
    }
    return ids;
}

QString encodeGroupDragPayload(std::optional<int64_t> groupId)
{
    return groupPrefix + (groupId ? QString::number(*groupId) : QStringLiteral("main"));
}
