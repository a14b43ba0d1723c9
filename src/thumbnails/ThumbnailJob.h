#pragma once

#include "catalog/MediaFiles.h"
#include "thumbnails/ThumbnailJobProgress.h"
#include "thumbnails/ThumbnailPlan.h"
#include "thumbnails/ThumbnailStore.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

class QThreadPool;

// One run that brings a connected drive's store up to date with the media files the catalog
// lists for it: plans, applies moves and deletes, makes the missing images a few at a time, and
// writes them in batches, until done, cancelled, the drive is gone or the storage is full.
struct ThumbnailJob {
    using Progress = ThumbnailJobProgress;
    enum class Outcome : uint8_t { finished = 0, cancelled = 1, storageFull = 2, driveGone = 3 };

    // Makes one file's HEIC thumbnail below the volume's root; absent when it cannot.
    using Maker = std::function<std::optional<QByteArray>(const std::string& root, const MediaFile& file, int px)>;
    // Whether the drive is no longer there; asked before every slice.
    using DriveGoneTest = std::function<bool()>;

    static constexpr int batchThreshold = 48;

    std::shared_ptr<ThumbnailStore> store;
    // The mounted volume's root folder.
    std::string root;
    int px = 256;
    // Images made at the same time; 0 or less counts as 1.
    int concurrency = 3;
    int64_t limitBytes = 0;
    // The thumbnails folder, whose store files are measured against the limit.
    std::string storageDir;
    // Absent: the image makers.
    Maker maker;
    // Absent: the drive is gone once its root is no longer where the file system that was
    // mounted there at the start of the run is mounted (on Linux the empty mount folder usually
    // stays behind after an unmount).
    DriveGoneTest driveGone;

    struct Result {
        Outcome outcome = Outcome::finished;
        ThumbnailPlan::Result plan;
    };

    // Runs on the caller's thread; the makers run on makerPool(). Throws the store's DBError.
    Result run(const MediaFiles& files, const std::function<void(const Progress&)>& progress,
               std::stop_token stop) const;

    int parallelMakers() const { return concurrency > 0 ? concurrency : 1; }
    int sliceLength() const { return 8 * parallelMakers(); }

    // The threads of the image makers of every job. Job bodies never run here, so jobs waiting
    // for their makers cannot starve one another.
    static QThreadPool& makerPool();
};
