#include "ui/kit/DateText.h"

#include <QDateTime>


namespace {

bool isWeekdaySeparator(QChar c)
{
    return c.isSpace() || c == u',' || c == u'\u060C';
}

// The long date pattern split into pieces that are either one quoted literal or one run of plain
// characters, so that pattern letters inside quotes are never touched.
QString withoutWeekdayShortMonth(const QString& pattern)
{
    QString out;
    out.reserve(pattern.size());
    qsizetype i = 0;
    bool dropSeparatorsAfter = false;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end + 1;
            out += pattern.mid(i, stop - i);
            i = stop;
            dropSeparatorsAfter = false;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        if (c == u'd' && run >= 3) {
            // The weekday goes with the separators that joined it to its neighbour.
            const qsizetype kept = out.size();
            qsizetype cut = kept;
            while (cut > 0 && isWeekdaySeparator(out.at(cut - 1)))
                --cut;
            if (cut > 0)
                out.truncate(cut);
            else
                dropSeparatorsAfter = true;
            i += run;
            continue;
        }
        if (dropSeparatorsAfter && isWeekdaySeparator(c)) {
            i += run;
            continue;
        }
        dropSeparatorsAfter = false;
        out += (c == u'M' && run >= 4) ? QStringLiteral("MMM") : pattern.mid(i, run);
        i += run;
    }
    return out.trimmed();
}

} // namespace

namespace DateText {

QString abbreviatedFormat(const QLocale& locale)
{
    return withoutWeekdayShortMonth(locale.dateFormat(QLocale::LongFormat)) + u' '
        + locale.timeFormat(QLocale::ShortFormat);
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

} // namespace DateText
