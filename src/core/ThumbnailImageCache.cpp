/*
 * Pairs a map of images with a list of their keys in order of use, each map entry holding an
 * iterator to its own list node. Both containers and the byte total change together under the one
 * mutex. A caller takes generation() before it starts loading and hands that number to insert(),
 * which refuses it if clear() ran in between.
 */
#include "core/ThumbnailImageCache.h"

QString ThumbnailImageCache::key(const std::string& volumeUUID, const std::string& path)
{
    return QString::fromStdString(volumeUUID) + QLatin1Char('|') + QString::fromStdString(path);
}

std::optional<QImage> ThumbnailImageCache::find(const QString& key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    // Splicing moves the node itself, so the iterator kept in the entry stays valid.
    m_uses.splice(m_uses.begin(), m_uses, it->second.use);
    return it->second.image;
}

uint64_t ThumbnailImageCache::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

bool ThumbnailImageCache::insert(const QString& key, const QImage& image, uint64_t generation)
{
    std::lock_guard lock(m_mutex);
    if (generation != m_generation)
        return false;
    // Without removing the old node the key would stand in the list twice, and shed() would later
    // look up an entry already gone.
    if (const auto old = m_entries.find(key); old != m_entries.end()) {
        m_bytes -= old->second.image.sizeInBytes();
        m_uses.erase(old->second.use);
        m_entries.erase(old);
    }
    m_uses.push_front(key);
    m_entries.emplace(key, Entry{image, m_uses.begin()});
    m_bytes += image.sizeInBytes();
    shed();
    return true;
}

void ThumbnailImageCache::shed()
{
    // An image larger than the whole budget empties the cache, itself included.
    while (!m_uses.empty() && (int(m_entries.size()) > countLimit || m_bytes > m_byteBudget)) {
        const auto it = m_entries.find(m_uses.back());
        m_bytes -= it->second.image.sizeInBytes();
        m_entries.erase(it);
        m_uses.pop_back();
    }
}

void ThumbnailImageCache::clear()
{
    std::lock_guard lock(m_mutex);
    ++m_generation;
    m_entries.clear();
    m_uses.clear();
    m_bytes = 0;
}

int ThumbnailImageCache::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

int64_t ThumbnailImageCache::bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}
