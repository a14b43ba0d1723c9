/*
 * Builds a small file system in an image file, attaches it to a loop device and mounts it under
 * /media, all by running the system's command-line tools. The static mounted checks the machine,
 * constructs the volume and mounts it, stopping with a reason at the first step that fails. The
 * constructor only formats and attaches, and leaves a failure in m_error instead of throwing. The
 * destructor undoes what was reached, innermost first, judging by which members were filled in.
 */
#include "support/LoopVolume.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

QString findTool(const QString& name)
{
    // Looks in these folders instead of PATH, which often lacks the sbin ones for an ordinary
    // shell.
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

bool kernelHas(const std::string& fileSystem)
{
    std::ifstream list("/proc/filesystems");
    std::string line;
    while (std::getline(list, line)) {
        // A line is "nodev", a tab and the name, or just a tab and the name, so the name is what
        // follows the tab: "nodev\ttmpfs" gives "tmpfs".
        if (line.substr(line.find('\t') + 1) == fileSystem)
            return true;
    }
    return false;
}

} // namespace

// Blocks until the tool ends, allowing a minute to start and another to finish; a tool still
// running then is killed as `process` goes out of scope. The trimming matters to callers that use
// the output as a value, such as the device path from losetup.
LoopVolume::ToolRun LoopVolume::run(const QString& tool, const QStringList& arguments)
{
    const QString program = findTool(tool);
    if (program.isEmpty())
        return {false, tool.toStdString() + " is not installed"};
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(60'000))
        return {false, tool.toStdString() + " could not be started: " + process.errorString().toStdString()};
    if (!process.waitForFinished(60'000))
        return {false, tool.toStdString() + " did not finish"};
    const QByteArray output = (process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.toStdString()};
}

// Empty means that a volume can be tried. The root check comes first, as loading a module further
// down needs root too.
std::optional<std::string> LoopVolume::unavailable(const QString& fileSystem)
{
    if (geteuid() != 0)
        return "needs root to attach a loop device and mount it";
    if (!std::filesystem::exists("/dev/loop-control"))
        return "loop devices cannot be made here (no /dev/loop-control)";
    const bool btrfs = fileSystem == QLatin1String("btrfs");
    const std::vector<const char*> tools = btrfs ? std::vector{"mkfs.btrfs", "btrfs", "losetup", "mount", "umount"}
                                                 : std::vector{"mkfs.ext4", "e2label", "losetup", "mount", "umount"};
    for (const char* name : tools) {
        if (findTool(QString::fromLatin1(name)).isEmpty())
            return std::string(name) +
                (btrfs ? " is not installed (btrfs-progs, mount)" : " is not installed (e2fsprogs, mount)");
    }
    if (btrfs && !kernelHas("btrfs")) {
        // Built as a module that is not loaded yet, perhaps.
        run(QStringLiteral("modprobe"), {"btrfs"});
        // The list is read again rather than modprobe's result trusted, so a missing modprobe ends
        // in the same reason.
        if (!kernelHas("btrfs"))
            return "the kernel has no btrfs (not in /proc/filesystems, and modprobe btrfs did not add it)";
    }
    return std::nullopt;
}

std::unique_ptr<LoopVolume> LoopVolume::mounted(const QString& purpose, const Options& options, std::string& reason)
{
    if (const auto why = unavailable(options.fileSystem)) {
        reason = *why;
        return nullptr;
    }
    // From here on an early return destroys the volume, which detaches a device already attached.
    // `reason` is written only on failure.
    auto volume = std::make_unique<LoopVolume>(purpose, options);
    if (!volume->error().empty()) {
        reason = volume->error();
        return nullptr;
    }
    if (const ToolRun mount = volume->mount(); !mount.ok) {
        reason = "cannot mount a loop device here: " + mount.output;
        return nullptr;
    }
    return volume;
}

LoopVolume::LoopVolume(const QString& purpose, const Options& options) : m_fileSystem(options.fileSystem)
{
    const bool btrfs = m_fileSystem == QLatin1String("btrfs");
    const QString image = m_image = m_work.filePath(QStringLiteral("volume.img"));
    {
        // Sparse; btrfs refuses devices below about 109 MiB.
        std::ofstream file(image.toStdString(), std::ios::binary);
        // One byte written at the last offset sets the size: for ext4, seeking to 33554431 and
        // putting a byte gives exactly 32 MiB. The enclosing block closes the file, so that the
        // size is on disk before mkfs reads it.
        file.seekp((btrfs ? 128 : 32) * 1024 * 1024 - 1);
        file.put('\0');
    }
    QStringList mkfs{"-q", btrfs ? "-f" : "-F", "-L", options.label};
    if (!options.uuid.isEmpty())
        mkfs << "-U" << options.uuid;
    // btrfs keeps birth times anyway.
    if (options.birthTimes && !btrfs)
        mkfs << "-I"
             << "256";
    // Without flex_bg each block group keeps its own inode table, instead of the tables of several
    // groups being packed together.
    if (options.spreadInodeTables && !btrfs)
        mkfs << "-O"
             << "^flex_bg";
    const QString mkfsTool = QStringLiteral("mkfs.") + m_fileSystem;
    const ToolRun made = run(mkfsTool, mkfs << image);
    if (!made.ok) {
        m_error = mkfsTool.toStdString() + ": " + made.output;
        return;
    }
    const ToolRun attach = run(QStringLiteral("losetup"), {"--find", "--show", image});
    if (!attach.ok) {
        m_error = "loop devices cannot be made here: " + attach.output;
        return;
    }
    m_device = QString::fromStdString(attach.output);
    // Set only once a device is attached, so the destructor has no folder to remove after an
    // earlier failure. The random part keeps volumes of the same purpose apart, and the last
    // folder is named after the label.
    m_mediaFolder = QStringLiteral("/media/ck-%1-%2").arg(purpose, QUuid::createUuid().toString(QUuid::Id128));
    m_mountPoint = m_mediaFolder + QLatin1Char('/') + options.label;
}

LoopVolume::~LoopVolume()
{
    // In reverse, since a later mount may lie inside an earlier one, and before the volume itself,
    // which stays busy while anything is mounted in it.
    for (auto it = m_innerMounts.rbegin(); it != m_innerMounts.rend(); ++it)
        run(QStringLiteral("umount"), {*it});
    if (m_mounted)
        unmount();
    if (!m_device.isEmpty())
        run(QStringLiteral("losetup"), {"--detach", m_device});
    if (!m_mediaFolder.isEmpty())
        QDir(m_mediaFolder).removeRecursively(); // empty once unmounted
}

LoopVolume::ToolRun LoopVolume::mount(const QString& options)
{
    if (!QDir().mkpath(m_mountPoint))
        return {false, "cannot make " + m_mountPoint.toStdString()};
    QStringList arguments{"-t", m_fileSystem};
    if (!options.isEmpty())
        arguments << "-o" << options;
    ToolRun result = run(QStringLiteral("mount"), arguments << m_device << m_mountPoint);
    // A failed second mount must not clear the flag: the first one still stands and needs
    // unmounting.
    m_mounted = m_mounted || result.ok;
    return result;
}

// Retries every 100 ms for up to a minute while umount reports the volume busy, as a program may
// be just closing its files; other failures return at once. The flag stays set on failure, so the
// destructor tries again.
LoopVolume::ToolRun LoopVolume::unmount()
{
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    ToolRun result = run(QStringLiteral("umount"), {m_mountPoint});
    while (!result.ok && result.output.find("busy") != std::string::npos && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(100ms);
        result = run(QStringLiteral("umount"), {m_mountPoint});
    }
    if (result.ok)
        m_mounted = false;
    return result;
}

LoopVolume::ToolRun LoopVolume::remountReadOnly()
{
    return run(QStringLiteral("mount"), {"-o", "remount,ro", m_mountPoint});
}

// Shortens the image beneath the attached device, without detaching or unmounting. `output` holds
// the error code's message even when `ok` is true.
LoopVolume::ToolRun LoopVolume::cutImageAfter(qint64 bytes)
{
    std::error_code ec;
    std::filesystem::resize_file(m_image.toStdString(), std::uintmax_t(bytes), ec);
    return {!ec, ec.message()};
}

LoopVolume::ToolRun LoopVolume::relabel(const QString& label)
{
    // A mounted btrfs is relabelled through its mount point, as the tool refuses its device then.
    // The mount folder keeps the old label's name either way.
    if (m_fileSystem == QLatin1String("btrfs"))
        return run(QStringLiteral("btrfs"), {"filesystem", "label", m_mounted ? m_mountPoint : m_device, label});
    return run(QStringLiteral("e2label"), {m_device, label});
}

LoopVolume::ToolRun LoopVolume::mountTmpfsInside(const QString& folder)
{
    const QString path = m_mountPoint + QLatin1Char('/') + folder;
    QDir().mkpath(path);
    ToolRun result = run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=1m", "ck-inner", path});
    // Recorded only on success, so the destructor unmounts just what was really mounted.
    if (result.ok)
        m_innerMounts.push_back(path);
    return result;
}

// Works on a mounted btrfs only. The subvolume is part of that file system, so it needs no entry
// in m_innerMounts.
LoopVolume::ToolRun LoopVolume::createSubvolume(const QString& folder)
{
    return run(QStringLiteral("btrfs"), {"subvolume", "create", m_mountPoint + QLatin1Char('/') + folder});
}
