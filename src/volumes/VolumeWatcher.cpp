#include "volumes/VolumeWatcher.h"

#include "volumes/SystemVolumeSource.h"

#include <map>

namespace {

// A volume stays the same while its device does; a mount without a known device is known by
// its mount point.
std::string deviceKey(const MountedVolume& volume)
{
    return volume.bsdName ? "device:" + *volume.bsdName : "path:" + volume.url;
}

} // namespace

VolumeWatcher::VolumeWatcher(QObject* parent)
    : VolumeWatcher(std::make_unique<SystemVolumeSource>(), parent)
{
}

VolumeWatcher::VolumeWatcher(std::unique_ptr<VolumeSource> source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    m_fold.setSingleShot(true);
    m_fold.setInterval(foldMs);
    connect(&m_fold, &QTimer::timeout, this, &VolumeWatcher::compare);
}

VolumeWatcher::~VolumeWatcher() = default;

void VolumeWatcher::start()
{
    if (m_started)
        return;
    m_started = true;
    // Watch first, then list: a change in between is seen again by the next comparison.
    connect(m_source.get(), &VolumeSource::changed, this, [this] {
        // The window opens with the first change and does not move, so a steady stream of
        // changes still gets looked at.
        if (!m_fold.isActive())
            m_fold.start();
    });
    m_source->start();
    m_known = m_source->current();
    // A copy: a handler may do anything, even cause another look at the table.
    const std::vector<MountedVolume> found = m_known;
    for (const MountedVolume& volume : found) {
        if (m_onMount)
            m_onMount(volume, true);
    }
}

void VolumeWatcher::compare()
{
    std::vector<MountedVolume> now = m_source->current();

    std::map<std::string, const MountedVolume*> before;
    for (const MountedVolume& volume : m_known)
        before.emplace(deviceKey(volume), &volume);
    std::map<std::string, const MountedVolume*> after;
    for (const MountedVolume& volume : now)
        after.emplace(deviceKey(volume), &volume);

    struct Report {
        std::string unmounted; // empty: none
        std::optional<MountedVolume> mounted;
        bool initial = false;
    };
    std::vector<Report> reports;
    for (const MountedVolume& old : m_known) {
        const auto it = after.find(deviceKey(old));
        if (it == after.end()) {
            reports.push_back({old.url, std::nullopt, false});
            continue;
        }
        const MountedVolume& current = *it->second;
        if (current.name != old.name)
            reports.push_back({old.url, current, true});
        else if (current.url != old.url || current.uuid != old.uuid)
            // Another file system, or the same one mounted elsewhere: a new connect.
            reports.push_back({old.url, current, false});
        // Anything else (free space above all) changes all the time and is no news.
    }
    for (const MountedVolume& volume : now) {
        if (!before.contains(deviceKey(volume)))
            reports.push_back({{}, volume, false});
    }

    // Remember before reporting, so that a comparison started from a handler sees the new state.
    m_known = std::move(now);
    for (const Report& report : reports) {
        if (!report.unmounted.empty() && m_onUnmount)
            m_onUnmount(report.unmounted);
        if (report.mounted && m_onMount)
            m_onMount(*report.mounted, report.initial);
    }
}
