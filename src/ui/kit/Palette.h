#pragma once

#include "ui/kit/Appearance.h"

#include <QColor>
#include <QIcon>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The drive colours: 24 swatches in two rows of twelve. A drive stores only a swatch's id; the
// colour is the same in the light and dark appearance.
namespace Palette {

struct Swatch {
    QString id;
    uint32_t hex = 0;
};

using Row = std::array<Swatch, 12>;

const std::array<Row, 2>& rows();
// The rows joined in order.
const std::vector<Swatch>& all();

// The swatch's colour; none for an absent id or one no swatch has (compared exactly).
std::optional<QColor> color(const std::optional<QString>& id);
// The display name, translated; "Stone" for an id no swatch has.
QString name(const QString& id);

// The menu image of a swatch: 16 × 16 with 1x and 2x pixmaps, the colour inset by 2.5 and, when
// selected, a ring in the appearance's label colour. Cached; main thread only.
QIcon swatchImage(const QString& id, bool selected, Appearance appearance);
// The edge of a swatch image.
inline constexpr int swatchImageSize = 16;

} // namespace Palette
