#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct ThumbnailJobProgress;

// What the Thumbnails pane writes about the space the stores take, and its bar.
namespace ThumbnailUsage {

// The bytes the stores take and each store's size by store name (the file name without
// ".thumbs"), as measured in a folder: a folder or size that cannot be read counts 0. Reads the
// folder, so never on the GUI thread: it may lie on a sleeping drive.
struct Figures {
    int64_t used = 0;
    std::map<std::string, int64_t> perDrive;
};
Figures measure(const std::string& folder);

// "256 × 256 px · about 1.5 GB per 100,000 photos" for a stored size ("s", "m", "l"; any other
// text counts as "m").
QString sizeEstimate(const QString& storedSize);
// The limit in whole gigabytes as the engine enforces it.
int64_t limitGigabytes(double limitGB);
// "<used> of <limit> GB used".
QString usageText(int64_t used, double limitGB);
// The bar's fill within `width`: none for nothing used, else the share of the limit (full at or
// beyond it, and for a limit of nothing), never below 4.
qreal fillWidth(int64_t used, double limitGB, qreal width);
// A drive row's detail: its running job's counts, else its store's size, else "No thumbnails yet".
QString driveText(const std::optional<ThumbnailJobProgress>& job, std::optional<int64_t> bytes);

} // namespace ThumbnailUsage

// Two capsules over each other, 6 high: the track and the share of the limit in use.
class ThumbnailUsageBar : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailUsageBar(QWidget* parent = nullptr);

    void setUsage(int64_t used, double limitGB);
    qreal fillWidth() const;

    QSize sizeHint() const override { return {200, height}; }
    static constexpr int height = 6;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int64_t m_used = 0;
    double m_limitGB = 20;
};
