#pragma once

#include "catalog/Drive.h"
#include "catalog/Duplicates.h"
#include "ui/kit/ThemeColors.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class AppState;
class QPalette;

// How the space of all archived drives divides: three totals and the four slices of the space
// chart, computed afresh from the drives and the duplicate analysis at every read, so the page,
// its legend, the chart's hit test and the slice popover always agree. Each drive counts with the
// figures its card shows (Drive::usage), and as in the overview's summary a total is unknown
// (Saturating::unknown) as soon as one drive's part of it is, and so is every slice taken from it.
namespace StorageFigures {

// What a drive's volume reports while it is connected; none offline.
using LiveSpace = std::function<std::optional<Drive::Space>(const Drive&)>;
// The coordinator's: AppState::liveSpace. The state must outlive the function.
LiveSpace liveSpaceOf(const AppState& state);

struct Slice {
    // "used", "dup", "other" or "free"; never shown.
    QString id;
    QString title;
    int64_t bytes = 0;
    // The slice's theme colour; see displayColour for the one drawn.
    ThemeColor color;
};

int64_t totalCapacity(const std::vector<Drive>& drives, const LiveSpace& live);
int64_t indexedBytes(const std::vector<Drive>& drives, const LiveSpace& live);
int64_t blockedBytes(const std::vector<Drive>& drives, const LiveSpace& live);

// Always four, in the order used, dup, other, free. Duplicates not loaded count as none; without
// a known index total they are as the analysis found them.
std::vector<Slice> slices(const std::vector<Drive>& drives, const LiveSpace& live,
                          const std::optional<DuplicateSummary>& duplicates);
// Whether every slice is a figure: only then can the chart divide its ring between them.
bool drawable(const std::vector<Slice>& slices);

// The slice's bytes as a share of the total capacity; 0 when that is not above 0.
double share(int64_t bytes, int64_t capacity);
// The share as a percentage with one decimal, "—" when either figure is unknown.
QString shareText(int64_t bytes, int64_t capacity);

// The colour a slice is drawn in: "other" in the system red at 0.8, the others in their colour.
QColor displayColour(const Slice& slice, const QPalette& palette);

} // namespace StorageFigures
