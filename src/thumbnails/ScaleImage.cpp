/*
 * Computes reduced sizes: scaleImage resamples the pixels and truncates fractional sides, while
 * fittedSize only calculates and rounds to nearest.
 */
#include "thumbnails/ScaleImage.h"

#include <algorithm>
#include <cmath>

QImage scaleImage(const QImage& image, int px, double pixelAspect)
{
    // Written as a negation so that NaN is turned away too.
    if (image.isNull() || px <= 0 || !(pixelAspect > 0) || !std::isfinite(pixelAspect))
        return image;
    const double displayWidth = image.width() * pixelAspect;
    double scale = px / std::max(displayWidth, double(image.height()));
    if (scale >= 1) {
        if (pixelAspect == 1)
            return image;
        // 100 × 50 with aspect 2 and px 256 becomes 200 × 50.
        scale = 1;
    }
    // Very thin images would truncate to zero, which scaled() answers with a null image.
    const int width = std::max(1, int(displayWidth * scale));
    const int height = std::max(1, int(image.height() * scale));
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize fittedSize(QSize size, int px)
{
    if (size.isEmpty() || px <= 0 || (size.width() <= px && size.height() <= px))
        return size;
    const double scale = double(px) / std::max(size.width(), size.height());
    return {std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale)))};
}
