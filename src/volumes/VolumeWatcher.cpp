#include "volumes/VolumeWatcher.h"

#include "platform/SerialQueue.h"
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
    connect(&m_fold, &QTimer::timeout, this, &VolumeWatcher::lookAgain);
}

VolumeWatcher::~VolumeWatcher()
{
    // Waits for a look under way: it reads the source, which goes with us. The result it
    // queued to us is discarded unrun together with our other pending calls.
    m_worker.reset();
}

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
    // The one look on this thread: whoever starts the watcher counts on the volumes mounted now
    // being reported by the time start() returns.
    m_known = m_source->current();
    // A copy: a handler may do anything, even cause another look at the table.
    const std::vector<MountedVolume> found = m_known;
    for (const MountedVolume& volume : found) {
        if (m_onMount)
            m_onMount(volume, true);
    }
}

SerialQueue& VolumeWatcher::worker()
{
    if (!m_worker)
        m_worker = std::make_unique<SerialQueue>("Cairnkeeper.volumes");
    return *m_worker;
}

void VolumeWatcher::lookAside(std::function<void()> job)
{
    worker().async(std::move(job));
}

void VolumeWatcher::lookAgain()
{
    // A look under way may have read the system before this change: one more follows it,
    // however many changes come meanwhile.
    if (m_looking)
        m_changedWhileLooking = true;
    else
        beginLook();
}

void VolumeWatcher::beginLook()
{
    m_looking = true;
    m_changedWhileLooking = false;
    VolumeSource* source = m_source.get();
    worker().async([this, source] {
        std::optional<std::vector<MountedVolume>> now;
        try {
            now = source->current();
        } catch (...) {
            // Nothing learnt; the watcher must still hear that the look is over.
        }
        // Safe while we run: the destructor waits for this job, and QObject's destructor
        // drops the call if it has not been delivered by then.
        QMetaObject::invokeMethod(
            this, [this, now = std::move(now)]() mutable { lookFinished(std::move(now)); }, Qt::QueuedConnection);
    });
}

void VolumeWatcher::lookFinished(std::optional<std::vector<MountedVolume>> now)
{
    m_looking = false;
    if (m_changedWhileLooking)
        beginLook();
    if (now)
        compare(std::move(*now));
}

void VolumeWatcher::compare(std::vector<MountedVolume> now)
{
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
        if (current.uuid != old.uuid)
            // Another file system on a reused kernel name (a card swapped while a look was
            // slow, a drive reformatted): a new connect, whatever its name.
            reports.push_back({old.url, current, false});
        else if (current.name != old.name)
            reports.push_back({old.url, current, true});
        else if (current.url != old.url)
            // The same file system mounted elsewhere: a new connect.
            reports.push_back({old.url, current, false});
        // Anything else (free space above all) changes all the time and is no news.
    }
    for (const MountedVolume& volume : now) {
        if (!before.contains(deviceKey(volume)))
            reports.push_back({{}, volume, false});
    }

    // Remember before reporting: a handler may cause another look, whose result is compared with this one.
    m_known = std::move(now);
    for (const Report& report : reports) {
        if (!report.unmounted.empty() && m_onUnmount)
            m_onUnmount(report.unmounted);
        if (report.mounted && m_onMount)
            m_onMount(*report.mounted, report.initial);
    }
}
