#pragma once

#include "catalog/Drive.h"
#include "catalog/Duplicates.h"
#include "ui/kit/ThemeColors.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QPalette;

// How the space of all archived drives divides: three totals and the four slices of the space
// chart, computed afresh from the drives and the duplicate analysis at every read, so the page,
// its legend, the chart's hit test and the slice popover always agree. Sums and differences stop
// at the 64-bit bounds.
namespace StorageFigures {

struct Slice {
    // "used", "dup", "other" or "free"; never shown.
    QString id;
    QString title;
    int64_t bytes = 0;
    // The slice's theme colour; see displayColour for the one drawn.
    ThemeColor color;
};

int64_t totalCapacity(const std::vector<Drive>& drives);
int64_t indexedBytes(const std::vector<Drive>& drives);
int64_t blockedBytes(const std::vector<Drive>& drives);

// Always four, in the order used, dup, other, free. Duplicates not loaded count as none.
std::vector<Slice> slices(const std::vector<Drive>& drives, const std::optional<DuplicateSummary>& duplicates);

// The slice's bytes as a share of the total capacity; 0 when that is not above 0.
double share(int64_t bytes, int64_t capacity);

// The colour a slice is drawn in: "other" in the system red at 0.8, the others in their colour.
QColor displayColour(const Slice& slice, const QPalette& palette);

} // namespace StorageFigures
