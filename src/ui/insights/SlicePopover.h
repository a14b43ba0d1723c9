#pragma once

#include "catalog/Drive.h"
#include "ui/insights/StorageFigures.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class AppState;
class DriveLinkRow;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// What opens on a slice of the space chart: the slice's name and size, then the drives that make
// it up (largest first), the number of extra copies for the duplicates, and the help on freeing
// space for the space nothing indexed accounts for. While it is shown it follows the drives, their
// connections and the duplicate analysis.
class SlicePopover : public QWidget {
    Q_OBJECT
public:
    struct DriveShare {
        Drive drive;
        int64_t value = 0;
    };

    // `colour` is the slice's display colour; `copies` is absent while the duplicates are looked
    // for. The capacity is the chart's and is not shown.
    SlicePopover(AppState& state, const StorageFigures::Slice& slice, int64_t capacity, const QColor& colour,
                 std::optional<int64_t> copies, QWidget* parent = nullptr);

    // As tall as its wrapped texts need at its fixed width.
    QSize sizeHint() const override;

    // Each drive's part of the slice `id`, of the figures its card shows: "used" its indexed
    // bytes, "other" its blocked bytes, "free" what neither takes of its capacity; only drives
    // with a known part of at least 1 byte, largest first, equal values in the drives' order. Any
    // other id (the duplicates) has none.
    static std::vector<DriveShare> driveShares(const std::vector<Drive>& drives, const StorageFigures::LiveSpace& live,
                                               const QString& id);

    // "1,234 extra copies of the same files.", or that the duplicates are still looked for.
    static QString copiesText(std::optional<int64_t> copies);

    const QString& sliceId() const { return m_id; }
    int64_t bytes() const { return m_bytes; }
    int64_t capacity() const { return m_capacity; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* bytesLabel() const { return m_size; }
    // The duplicates' line; null for other slices.
    QLabel* copiesLabel() const { return m_copiesLabel; }
    // The drive list; null for the duplicates.
    QScrollArea* driveList() const { return m_list; }
    std::vector<DriveLinkRow*> rows() const;
    // The help at the end of the "other" list; null for other slices.
    QWidget* help() const { return m_help; }

    static constexpr int popoverWidth = 330;
    static constexpr int padding = 16;
    static constexpr int spacing = 10;
    static constexpr int listCap = 260;

private:
    // The slice's size and copies as the coordinator now has them, then rebuild().
    void followState();
    // The slice's size and title as the drives now are.
    void followSlice();
    // After a drive came or went: the rows rebuilt only where their shares changed.
    void followMounts();
    void rebuild();
    void refreshOnline();
    void fitList();

    AppState& m_state;
    QString m_id;
    QString m_titleText;
    int64_t m_bytes;
    int64_t m_capacity;
    QColor m_colour;
    std::optional<int64_t> m_copies;

    QVBoxLayout* m_column;
    QLabel* m_title;
    QLabel* m_size;
    QLabel* m_copiesLabel = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_rows = nullptr;
    QWidget* m_help = nullptr;
};
