#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>

// Decoded thumbnails keyed "<volumeUUID>|<path>", filled off the GUI thread and read on it.
// Bounded by a count and by bytes: the images stay in memory whatever the system's pressure, so
// the budget keeps 2000 large thumbnails from taking over a gigabyte. The least recently used go
// first. Every emptying starts a new generation; a load begun before it stores nothing.
class ThumbnailImageCache {
public:
    static constexpr int countLimit = 2000;
    static constexpr int64_t defaultByteBudget = 256LL * 1024 * 1024;

    explicit ThumbnailImageCache(int64_t byteBudget = defaultByteBudget) : m_byteBudget(byteBudget) { }

    static QString key(const std::string& volumeUUID, const std::string& path);

    std::optional<QImage> find(const QString& key);
    uint64_t generation() const;
    // Stores the image unless the cache was emptied since `generation`; gives whether it did.
    bool insert(const QString& key, const QImage& image, uint64_t generation);
    void clear();
    int count() const;
    int64_t bytes() const;

private:
    struct Entry {
        QImage image;
        std::list<QString>::iterator use;
    };
    void shed();

    mutable std::mutex m_mutex;
    int64_t m_byteBudget;
    int64_t m_bytes = 0;
    uint64_t m_generation = 0;
    std::unordered_map<QString, Entry> m_entries;
    // Most recently used first.
    std::list<QString> m_uses;
};
