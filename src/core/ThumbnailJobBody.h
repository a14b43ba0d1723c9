#pragma once

#include "catalog/MediaFiles.h"
#include "thumbnails/ThumbnailJob.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

// Runs the body of one drive's thumbnail job on the calling worker thread, once the coordinator
// has listed the drive's media and opened its store: the application runs the job itself, tests
// a stand-in they hold and release.
class ThumbnailJobBody {
public:
    struct Run {
        int64_t driveId = 0;
        std::string volumeUUID;
        ThumbnailJob job;
        MediaFiles files;
    };
    using ProgressHandler = std::function<void(const ThumbnailJobProgress&)>;

    virtual ~ThumbnailJobBody() = default;
    // Gives how the job ended; throws what the job throws (the store's DBError).
    virtual ThumbnailJob::Result run(const Run& run, const ProgressHandler& progress, std::stop_token stop) = 0;
};

class RealThumbnailJobBody final : public ThumbnailJobBody {
public:
    ThumbnailJob::Result run(const Run& run, const ProgressHandler& progress, std::stop_token stop) override
    {
        return run.job.run(run.files, progress, std::move(stop));
    }
};
