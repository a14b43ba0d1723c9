#include "thumbnails/ThumbnailJob.h"

#include "platform/DirectoryWalk.h"
#include "thumbnails/ImageMakers.h"
#include "thumbnails/ThumbnailEncoders.h"
#include "thumbnails/ThumbnailLibrary.h"

#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace {

using Made = std::pair<MediaFile, std::optional<QByteArray>>;

// The results of one slice's makers, in the order they finished.
class SliceResults {
public:
    void add(Made made)
    {
        {
            std::lock_guard held(m_mutex);
            m_results.push_back(std::move(made));
        }
        m_arrived.notify_one();
    }

    // The next result; absent when `stop` is requested while none is there yet.
    std::optional<Made> next(std::stop_token stop = {})
    {
        std::unique_lock held(m_mutex);
        if (!m_arrived.wait(held, stop, [this] { return !m_results.empty(); }))
            return std::nullopt;
        Made made = std::move(m_results.front());
        m_results.pop_front();
        return made;
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_arrived;
    std::deque<Made> m_results;
};

ThumbnailJob::DriveGoneTest mountedDriveTest(const std::string& root)
{
    const auto device = DirectoryWalk::mountedDevice(root);
    return [root, device] {
        const auto now = DirectoryWalk::mountedDevice(root);
        return !device || !now || *now != *device;
    };
}

} // namespace

QThreadPool& ThumbnailJob::makerPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        p->setObjectName(QStringLiteral("Cairnkeeper.thumbnailMakers"));
        return p;
    }();
    return *pool;
}

ThumbnailJob::Result ThumbnailJob::run(const MediaFiles& files, const std::function<void(const Progress&)>& progress,
                                       std::stop_token stop) const
{
    const auto report = [&](const Progress& p) {
        if (progress)
            progress(p);
    };
    Result result;
    // Planned while the rows pass, never all held: a full store of millions of rows costs some
    // five bytes per listed file.
    result.plan = ThumbnailPlan::make(*store, files, px);
    store->apply(result.plan.moves, result.plan.deletes);

    const std::vector<uint32_t>& work = result.plan.work;
    Progress counts{0, int64_t(work.size()), 0, 0};
    report(counts);
    std::vector<ThumbnailStore::NewThumbnail> batch;
    if (work.empty()) {
        store->insert(batch);
        report({});
        return result;
    }

    const DriveGoneTest gone = driveGone ? driveGone : mountedDriveTest(root);
    // The makers of a slice may outlive the run by a moment; the encoders go with the last of them.
    const Maker make = maker
        ? maker
        : [encoders = std::make_shared<ThumbnailEncoders>()](const std::string& root, const MediaFile& file, int px) {
              return ImageMakers::makeThumbnail(root, file, px, {},
                                                [&](const QImage& image) { return encoders->encode(image); });
          };
    std::size_t position = 0;
    bool writtenAtStop = false;
    while (true) {
        if (stop.stop_requested()) {
            result.outcome = Outcome::cancelled;
            break;
        }
        if (gone()) {
            result.outcome = Outcome::driveGone;
            break;
        }
        if (ThumbnailLibrary::bytesUsed(storageDir) >= limitBytes) {
            result.outcome = Outcome::storageFull;
            break;
        }

        const std::size_t sliceEnd = std::min(work.size(), position + std::size_t(sliceLength()));
        // Shared with the makers: the last of them may still be leaving add() when the slice ends.
        const auto results = std::make_shared<SliceResults>();
        std::size_t started = position;
        const auto startNext = [&] {
            makerPool().start([results, make, file = files.at(work[started++]), root = root, px = px] {
                std::optional<QByteArray> heic;
                try {
                    heic = make(root, file, px);
                } catch (...) {
                    // A maker never fails loudly; one that throws made nothing.
                }
                results->add({file, std::move(heic)});
            });
        };
        while (started < sliceEnd && started - position < std::size_t(parallelMakers()))
            startNext();
        for (std::size_t finished = position; finished < sliceEnd; ++finished) {
            std::optional<Made> made = results->next(writtenAtStop ? std::stop_token() : stop);
            if (!made) {
                writtenAtStop = true;
                // A quit does not wait for the slice: the rows in hand are written while the
                // slowest files of the slice, each bounded by its maker, still run.
                store->insert(batch);
                batch.clear();
                made = results->next();
            }
            auto [file, heic] = std::move(*made);
            if (started < sliceEnd)
                startNext();
            if (heic) {
                batch.push_back({std::move(file), px, std::move(*heic)});
                ++counts.created;
            } else {
                ++counts.skipped;
            }
            ++counts.done;
        }
        position = sliceEnd;

        if (batch.size() >= std::size_t(batchThreshold)) {
            store->insert(batch);
            batch.clear();
        }
        report(counts);
        if (position >= work.size())
            break;
    }
    store->insert(batch);
    if (result.outcome == Outcome::finished)
        report(counts);
    return result;
}
