#pragma once

#include "catalog/CatalogRows.h"
#include "support/CoordinatorHarness.h"
#include "thumbnails/HeicCodec.h"
#include "thumbnails/ThumbnailLibrary.h"
#include "thumbnails/ThumbnailStore.h"
#include "ui/browser/DriveBrowser.h"

#include <QImage>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <map>
#include <set>
#include <string>

// A card "Card 1" in a real catalog: its root holds the folder DCIM (with a.jpg, b.jpg and the
// folder 100CANON holding c.jpg) and the file notes.txt. The coordinator starts on it; the card
// is connected at "/run/media/u/Card 1" (or the mount point given) when asked.
class BrowserFixture : public CoordinatorFixture {
protected:
    void build(bool connected, const std::string& mountPoint = "/run/media/u/Card 1")
    {
        rows = std::make_unique<CatalogRows>(m_db->file());
        driveId = rows->drive("Card 1");
        root = rows->root(driveId);
        dcim = rows->folder(driveId, root, "DCIM");
        a = rows->file(driveId, dcim, "a.jpg");
        b = rows->file(driveId, dcim, "b.jpg");
        canon = rows->folder(driveId, dcim, "100CANON");
        c = rows->file(driveId, canon, "c.jpg");
        notes = rows->file(driveId, root, "notes.txt");
        if (connected) {
            MountedVolume v = volume("uuid-Card 1", "Card 1");
            v.url = mountPoint;
            m_watcher.mountedAtStart.push_back(v);
        }
        start();
    }

    Drive drive() { return *m_state->drive(driveId); }

    std::unique_ptr<DriveBrowser> browser()
    {
        auto made = std::make_unique<DriveBrowser>(*m_state, drive());
        made->setFileShower([this](const std::string& path) { shown.push_back(path); });
        return made;
    }

    static bool settled(DriveBrowser& browser)
    {
        return waitUntil([&] { return !browser.isLoading(); });
    }

    // A small picture stored as the card's thumbnail of `path`.
    void storeImage(const std::string& path)
    {
        QImage image(QSize(48, 32), QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const std::optional<QByteArray> heic = HeicCodec::encode(image);
        ASSERT_TRUE(heic);
        ThumbnailStore store(thumbsFolder() + "/" + ThumbnailLibrary::storeFileName("uuid-Card 1"));
        MediaFile file;
        file.path = path;
        file.name = path;
        store.insert({{file, 256, *heic}});
    }

    static std::vector<int64_t> ids(const std::vector<Entry>& list)
    {
        std::vector<int64_t> out;
        for (const Entry& e : list)
            out.push_back(e.id);
        return out;
    }

    std::unique_ptr<CatalogRows> rows;
    int64_t driveId = 0, root = 0, dcim = 0, a = 0, b = 0, canon = 0, c = 0, notes = 0;
    std::vector<std::string> shown;
};

// A lister that holds the listing of chosen folders until released; a worker still held when the
// test ends is let go.
class HeldLister {
public:
    DriveBrowser::Lister wrap(DriveBrowser::Lister real)
    {
        return [shared = m_shared, real = std::move(real)](int64_t folderId, std::stop_token stop) {
            std::unique_lock lock(shared->mutex);
            ++shared->waiting[folderId];
            shared->changed.wait(lock, [&] { return !shared->held.contains(folderId); });
            --shared->waiting[folderId];
            lock.unlock();
            return real(folderId, std::move(stop));
        };
    }
    void hold(int64_t folderId)
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->held.insert(folderId);
    }
    // Whether a listing of the folder has reached the lister and waits there.
    bool isWaiting(int64_t folderId) const
    {
        std::lock_guard lock(m_shared->mutex);
        const auto it = m_shared->waiting.find(folderId);
        return it != m_shared->waiting.end() && it->second > 0;
    }
    void release(int64_t folderId)
    {
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->held.erase(folderId);
        }
        m_shared->changed.notify_all();
    }
    ~HeldLister()
    {
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->held.clear();
        }
        m_shared->changed.notify_all();
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::set<int64_t> held;
        std::map<int64_t, int> waiting;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};
