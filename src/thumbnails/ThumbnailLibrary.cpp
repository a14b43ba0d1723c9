#include "thumbnails/ThumbnailLibrary.h"

#include "platform/Settings.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

constexpr std::string_view storeExtension = ".thumbs";

// Calls `onStore(name, size)` for every regular file directly in `folder` whose name ends in
// exactly ".thumbs" after a non-empty base. readdir rather than QDir: QDir skips hidden names
// and decodes names lossily, which would lose the store of a drive keyed by a non-UTF-8 label.
void forEachStoreFile(const std::string& folder, const std::function<void(const std::string&, int64_t)>& onStore)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() <= storeExtension.size() || !name.ends_with(storeExtension))
            continue;
        struct stat info { };
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        onStore(std::string(name), int64_t(info.st_size));
    }
    ::closedir(dir);
}

std::string joined(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

} // namespace

ThumbnailLibrary::ThumbnailLibrary(Settings& settings, std::string catalogFolder)
        : m_settings(settings), m_catalogFolder(std::move(catalogFolder))
{
}

std::string ThumbnailLibrary::chosenDirectory() const
{
    const QString location = m_settings.folder(QStringLiteral("thumbsLocation"));
    if (!location.isEmpty())
        return QFile::encodeName(location).toStdString();
    return joined(m_catalogFolder, "Thumbnails");
}

ThumbnailLibrary::Placement ThumbnailLibrary::placement() const
{
    std::string chosen = chosenDirectory();
    const std::string fallback = joined(m_catalogFolder, "Thumbnails");
    // The default folder is used whatever it is: there is none to fall back on.
    if (chosen == fallback)
        return {std::move(chosen), WritableFolder::Problem::none};
    const WritableFolder::Problem problem = WritableFolder::problem(chosen);
    if (problem != WritableFolder::Problem::none)
        return {fallback, problem};
    return {std::move(chosen), problem};
}

std::string ThumbnailLibrary::storeFileName(const std::string& volumeUUID)
{
    std::string name = volumeUUID;
    std::replace(name.begin(), name.end(), '/', '_');
    return name.append(storeExtension);
}

std::shared_ptr<ThumbnailStore> ThumbnailLibrary::store(const std::string& volumeUUID, bool create)
{
    std::lock_guard held(m_mutex);
    if (const auto it = m_stores.find(volumeUUID); it != m_stores.end())
        return it->second;
    // A NUL would end the path early, and the store would be opened under another name.
    if (volumeUUID.empty() || volumeUUID.find('\0') != std::string::npos)
        return nullptr;
    const std::string path = joined(directory(), storeFileName(volumeUUID));
    struct stat info { };
    if (!create && ::stat(path.c_str(), &info) != 0)
        return nullptr;
    std::shared_ptr<ThumbnailStore> opened;
    try {
        opened = std::make_shared<ThumbnailStore>(path);
    } catch (...) {
        return nullptr;
    }
    m_stores.emplace(volumeUUID, opened);
    return opened;
}

void ThumbnailLibrary::removeStore(const std::string& volumeUUID)
{
    std::shared_ptr<ThumbnailStore> dropped;
    {
        std::lock_guard held(m_mutex);
        if (auto node = m_stores.extract(volumeUUID))
            dropped = std::move(node.mapped());
    }
    // A last reference closes the connection here, outside the library lock.
    dropped.reset();
    if (volumeUUID.empty() || volumeUUID.find('\0') != std::string::npos)
        return;
    const std::string path = joined(directory(), storeFileName(volumeUUID));
    ::unlink(path.c_str());
    ::unlink((path + "-journal").c_str());
}

void ThumbnailLibrary::forgetAllStores()
{
    std::map<std::string, std::shared_ptr<ThumbnailStore>> dropped;
    {
        std::lock_guard held(m_mutex);
        dropped.swap(m_stores);
    }
}

int64_t ThumbnailLibrary::bytesUsed(const std::string& folder)
{
    int64_t total = 0;
    forEachStoreFile(folder, [&](const std::string&, int64_t size) { total += size; });
    return total;
}

std::map<std::string, std::string> ThumbnailLibrary::storeFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    forEachStoreFile(folder, [&](const std::string& name, int64_t) {
        files.try_emplace(name.substr(0, name.size() - storeExtension.size()), joined(folder, name));
    });
    return files;
}
