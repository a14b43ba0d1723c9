#include "ui/kit/DateText.h"

#include <QDateTime>

#include <vector>

namespace {

bool isWeekdaySeparator(QChar c)
{
    return c.isSpace() || c == u',' || c == u'\u060C';
}

// A pattern's pieces: each is one quoted literal (quotes included) or one run of a plain character,
// so that pattern letters inside quotes are never taken for fields.
struct PatternPiece {
    QString text;
    bool quoted = false;
};

std::vector<PatternPiece> piecesOf(const QString& pattern)
{
    std::vector<PatternPiece> pieces;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        qsizetype stop = i + 1;
        if (c == u'\'') {
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            stop = end < 0 ? pattern.size() : end + 1;
        } else {
            while (stop < pattern.size() && pattern.at(stop) == c)
                ++stop;
        }
        pieces.push_back({pattern.mid(i, stop - i), c == u'\''});
        i = stop;
    }
    return pieces;
}

// The long date without its weekday (and the separators that joined it to its neighbour), with the
// month's short name.
QString withoutWeekdayShortMonth(const QString& pattern)
{
    QString out;
    out.reserve(pattern.size());
    bool dropSeparatorsAfter = false;
    for (const PatternPiece& piece : piecesOf(pattern)) {
        if (piece.quoted) {
            out += piece.text;
            dropSeparatorsAfter = false;
            continue;
        }
        const QChar c = piece.text.front();
        const qsizetype run = piece.text.size();
        if (c == u'd' && run >= 3) {
            qsizetype cut = out.size();
            while (cut > 0 && isWeekdaySeparator(out.at(cut - 1)))
                --cut;
            if (cut > 0)
                out.truncate(cut);
            else
                dropSeparatorsAfter = true;
            continue;
        }
        if (dropSeparatorsAfter && isWeekdaySeparator(c))
            continue;
        dropSeparatorsAfter = false;
        out += (c == u'M' && run >= 4) ? QStringLiteral("MMM") : piece.text;
    }
    return out.trimmed();
}

// The time pattern without its seconds (and fractions of them), and without the separator that led
// to them: "HH:mm:ss" becomes "HH:mm", "h:mm:ss AP" becomes "h:mm AP". Some locales' short
// time (the C locale's among them) carries seconds, which dates in tables never show.
QString withoutSeconds(const QString& pattern)
{
    QString out;
    out.reserve(pattern.size());
    for (const PatternPiece& piece : piecesOf(pattern)) {
        const QChar c = piece.text.front();
        if (piece.quoted || (c != u's' && c != u'z')) {
            out += piece.text;
            continue;
        }
        qsizetype cut = out.size();
        while (cut > 0 && !out.at(cut - 1).isLetter() && out.at(cut - 1) != u'\'' && !out.at(cut - 1).isSpace())
            --cut;
        out.truncate(cut);
    }
    return out.trimmed();
}

} // namespace

namespace DateText {

QString abbreviatedFormat(const QLocale& locale)
{
    return withoutWeekdayShortMonth(locale.dateFormat(QLocale::LongFormat)) + u' '
        + withoutSeconds(locale.timeFormat(QLocale::ShortFormat));
}

QString abbreviated(std::optional<Date> date, const QLocale& locale, const QTimeZone& zone)
{
    return abbreviated(date, locale, zone, abbreviatedFormat(locale));
}

QString abbreviated(std::optional<Date> date, const QLocale& locale, const QTimeZone& zone, const QString& format)
{
    if (!date || !date->showable())
        return QStringLiteral("\u2014");
    const auto ms = static_cast<qint64>(date->secondsSince1970 * 1000.0);
    return locale.toString(QDateTime::fromMSecsSinceEpoch(ms, zone), format);
}

qreal widestWidth(const QFontMetricsF& metrics, const QLocale& locale, const QTimeZone& zone, const QString& format)
{
    // The parts of a date are written apart from one another, so each is widened in turn with the
    // others held at their widest so far: 12 + 24 + 31 + 60 texts rather than every combination.
    int month = 12, day = 28, hour = 12, minute = 59;
    qreal widest = 0;
    const auto widen = [&](int& part, int first, int last, auto build) {
        for (int value = first; value <= last; ++value) {
            const QDateTime at = build(value);
            if (!at.isValid())
                continue;
            const qreal width = metrics.horizontalAdvance(locale.toString(at, format));
            if (width > widest) {
                widest = width;
                part = value;
            }
        }
    };
    constexpr int year = 2028;
    const auto at = [&](int m, int d, int h, int min) { return QDateTime(QDate(year, m, d), QTime(h, min), zone); };
    widen(month, 1, 12, [&](int m) { return at(m, day, hour, minute); });
    widen(hour, 0, 23, [&](int h) { return at(month, day, h, minute); });
    widen(day, 1, QDate(year, month, 1).daysInMonth(), [&](int d) { return at(month, d, hour, minute); });
    widen(minute, 0, 59, [&](int min) { return at(month, day, hour, min); });
    return widest;
}

} // namespace DateText
