/*
 * Measures the space thumbnail stores take in a folder and turns the figures into the texts and
 * the bar that show them. The disk is read in measure; the other functions compute from the values
 * handed in. ThumbnailUsageBar keeps the usage and limit last given to setUsage and works out its
 * fill anew at each paint, so a resize needs no further call.
 */
#include "ui/settings/ThumbnailUsage.h"

#include "catalog/SizeFormat.h"
#include "thumbnails/ThumbnailJobProgress.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailSettings.h"
#include "ui/kit/ThemeColors.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include <sys/stat.h>

namespace ThumbnailUsage {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ThumbnailUsage", text);
}

} // namespace

Figures measure(const std::string& folder)
{
    Figures figures;
    figures.used = ThumbnailLibrary::bytesUsed(folder);
    for (const auto& [name, path] : ThumbnailLibrary::storeFiles(folder)) {
        struct stat info { };
        // A store that cannot be looked at keeps its entry with 0 rather than dropping out of the
        // map; driveText then words it like a drive without thumbnails.
        figures.perDrive[name] = ::stat(path.c_str(), &info) == 0 ? int64_t(info.st_size) : 0;
    }
    return figures;
}

QString sizeEstimate(const QString& storedSize)
{
    int pixels = 256;
    int64_t bytes = 1'500'000'000;
    if (storedSize == QLatin1String("s")) {
        pixels = 128;
        bytes = 500'000'000;
    } else if (storedSize == QLatin1String("l")) {
        pixels = 512;
        bytes = 5'000'000'000;
    }
    // arg fills both %1 markers with the same number, so "s" reads 128 × 128.
    return tr("%1 × %1 px · about %2 per 100,000 photos")
        .arg(QString::number(pixels), SizeFormat::short_(bytes, 1));
}

int64_t limitGigabytes(double limitGB)
{
    // In whole numbers: a huge stored value made into an int would be undefined.
    return ThumbnailSettings::limitBytes(limitGB) / 1'000'000'000;
}

QString usageText(int64_t used, double limitGB)
{
    return tr("%1 of %2 GB used").arg(SizeFormat::short_(used, 2), QLocale().toString(qlonglong(limitGigabytes(limitGB))));
}

qreal fillWidth(int64_t used, double limitGB, qreal width)
{
    if (used <= 0 || width <= 0)
        return 0;
    const int64_t limit = ThumbnailSettings::limitBytes(limitGB);
    // A limit under one byte counts as full, which also keeps zero out of the division. With 5 GB
    // used of 20 and a width of 200, the share is 0.25 and the fill 50.
    const double share = limit < 1 ? 1.0 : std::min(1.0, double(used) / double(limit));
    // The outer min wins over the least fill of 4: a bar 3 wide is filled 3.
    return std::min(width, std::max(4.0, share * width));
}

QString driveText(const std::optional<ThumbnailJobProgress>& job, std::optional<int64_t> bytes)
{
    const QLocale locale;
    if (job)
        return tr("Creating … %1 of %2").arg(locale.toString(qlonglong(job->done)), locale.toString(qlonglong(job->total)));
    if (bytes && *bytes > 0)
        return SizeFormat::short_(*bytes, 2);
    return tr("No thumbnails yet");
}

} // namespace ThumbnailUsage

ThumbnailUsageBar::ThumbnailUsageBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("thumbnailUsageBar"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThumbnailUsageBar::setUsage(int64_t used, double limitGB)
{
    m_used = used;
    m_limitGB = limitGB;
    setAccessibleName(ThumbnailUsage::usageText(used, limitGB));
    update();
}

qreal ThumbnailUsageBar::fillWidth() const
{
    return ThumbnailUsage::fillWidth(m_used, m_limitGB, width());
}

void ThumbnailUsageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const ThemeColors& colours = ThemeColors::current();
    const qreal radius = height / 2.0;
    painter.setBrush(colours.track.resolve(this));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const qreal fill = fillWidth();
    if (fill > 0) {
        painter.setBrush(colours.usageOK.resolve(this));
        // A fill narrower than the bar is high gets a smaller horizontal radius, 2 instead of 3 at
        // a width of 4, so its two round ends still fit.
        painter.drawRoundedRect(QRectF(0, 0, fill, height), std::min(radius, fill / 2), radius);
    }
}
