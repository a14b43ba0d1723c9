#include "thumbnails/bridge/VideoFirstFrame.h"

#include "thumbnails/DecodeBudget.h"
#include "thumbnails/bridge/FirstFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/time.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Demuxers of video containers. Formats are detected by content, so without this list a file
// named clip.mp4 that holds an ffconcat script, a playlist or an image sequence pattern would
// have FFmpeg open the files it names.
constexpr const char* containerFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpegts,mpeg,flv,asf,ogg,mxf,dv,"
                                         "nut,rm,wtv";
constexpr int ioBufferSize = 65536;

int64_t ffmpegMs()
{
    return av_gettime_relative() / 1000;
}

struct Deadline {
    VideoFirstFrame::Clock clock;
    int64_t ms;

    bool passed() const { return clock() > ms; }
};

// The file behind FFmpeg's reads: the caller's descriptor, read at our own offset so the
// caller's is left alone. FFmpeg does not ask its interrupt callback while it waits inside our
// read, so the read checks the deadline itself.
struct Source {
    int fd;
    int64_t position;
    const Deadline* deadline;
};

int readPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* source = static_cast<Source*>(opaque);
    if (source->deadline->passed())
        return AVERROR_EXIT;
    ssize_t n;
    do {
        n = ::pread(source->fd, buffer, std::size_t(size), source->position);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return AVERROR(errno);
    if (n == 0)
        return AVERROR_EOF;
    source->position += n;
    return int(n);
}

int64_t seekTo(void* opaque, int64_t offset, int whence)
{
    auto* source = static_cast<Source*>(opaque);
    struct stat info { };
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return ::fstat(source->fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    int64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = source->position;
        break;
    case SEEK_END:
        if (::fstat(source->fd, &info) != 0)
            return AVERROR(errno);
        base = info.st_size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return AVERROR(EINVAL);
    source->position = target;
    return target;
}

int interruptWhenLate(void* opaque)
{
    return static_cast<const Deadline*>(opaque)->passed() ? 1 : 0;
}

// Everything one decode holds, released in the right order on every way out.
struct Decode {
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    AVDictionary* options = nullptr;
    std::vector<AVDictionary*> streamOptions;

    ~Decode()
    {
        for (AVDictionary*& o : streamOptions)
            av_dict_free(&o);
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        // With our own I/O, closing the input leaves the I/O context to us.
        avformat_close_input(&format);
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
        av_dict_free(&options);
    }
};

bool receiveFrame(AVCodecContext* codec, AVFrame* frame)
{
    return avcodec_receive_frame(codec, frame) == 0;
}

// Whether a size the stream announces is beyond the decode budget; an unknown size (0) is left to
// the decoder's own limit.
bool tooLarge(const AVCodecParameters* parameters)
{
    return parameters->width > 0 && parameters->height > 0 &&
        !DecodeBudget::fits(parameters->width, parameters->height);
}

// Whether the header told enough to pick a video stream and decode it: then the stream analysis,
// which decodes frames of its own (the first one among them), is skipped.
bool headerDescribesVideo(const AVFormatContext* format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->codec_id != AV_CODEC_ID_NONE && p->width > 0 && p->height > 0)
            return true;
    }
    return false;
}

// The decoder options of every decoder opened here, the analysis's own included.
void setDecoderLimits(AVDictionary** options)
{
    av_dict_set_int(options, "max_pixels", DecodeBudget::pixels, 0);
    av_dict_set(options, "threads", "1", 0);
}

double displayRotation(const AVStream* stream)
{
    std::size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    const double degrees = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    return std::isfinite(degrees) ? degrees : 0;
}

} // namespace

namespace VideoFirstFrame {

std::optional<OutputSize> outputSize(int width, int height, int aspectNum, int aspectDen, int maxSize)
{
    if (width <= 0 || height <= 0 || maxSize <= 0)
        return std::nullopt;
    const double displayWidth =
        aspectNum > 0 && aspectDen > 0 ? double(aspectNum) * double(width) / double(aspectDen) : double(width);
    const double scale = std::min(1.0, double(maxSize) / std::max(displayWidth, double(height)));
    // Both products are at most maxSize (an int) plus one half, so the conversions are defined.
    OutputSize size{std::max(1, int(displayWidth * scale + 0.5)), std::max(1, int(double(height) * scale + 0.5))};
    std::size_t bytes = 0;
    int rowBytes = 0;
    if (__builtin_mul_overflow(std::size_t(size.width), std::size_t(size.height), &bytes) ||
        __builtin_mul_overflow(bytes, std::size_t(4), &bytes) || __builtin_mul_overflow(size.width, 4, &rowBytes))
        return std::nullopt;
    return size;
}

std::optional<VideoFrame> fromDescriptor(int fd, int maxSize, int timeBudgetMs, Clock clock)
{
    if (fd < 0 || maxSize <= 0)
        return std::nullopt;
    av_log_set_level(AV_LOG_QUIET);
    if (!clock)
        clock = &ffmpegMs;
    const Deadline deadline{clock, clock() + (timeBudgetMs > 0 ? timeBudgetMs : defaultTimeBudgetMs)};
    Source source{fd, 0, &deadline};

    Decode d;
    auto* ioBuffer = static_cast<uint8_t*>(av_malloc(ioBufferSize));
    if (!ioBuffer)
        return std::nullopt;
    d.io = avio_alloc_context(ioBuffer, ioBufferSize, 0, &source, &readPacket, nullptr, &seekTo);
    if (!d.io) {
        av_free(ioBuffer);
        return std::nullopt;
    }
    d.format = avformat_alloc_context();
    if (!d.format)
        return std::nullopt;
    d.format->pb = d.io;
    d.format->interrupt_callback.callback = &interruptWhenLate;
    d.format->interrupt_callback.opaque = const_cast<Deadline*>(&deadline);
    d.format->probesize = probeSize;
    d.format->max_analyze_duration = maxAnalyzeDuration;
    av_dict_set(&d.options, "protocol_whitelist", "file", 0);
    av_dict_set(&d.options, "format_whitelist", containerFormats, 0);
    // On failure this frees the format context and clears the pointer.
    if (avformat_open_input(&d.format, nullptr, nullptr, &d.options) < 0)
        return std::nullopt;
    if (!headerDescribesVideo(d.format)) {
        d.streamOptions.assign(d.format->nb_streams, nullptr);
        for (AVDictionary*& o : d.streamOptions)
            setDecoderLimits(&o);
        if (avformat_find_stream_info(d.format, d.streamOptions.data()) < 0)
            return std::nullopt;
    }

    const AVCodec* decoder = nullptr;
    const int streamIndex = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder)
        return std::nullopt;
    const AVStream* stream = d.format->streams[streamIndex];
    if (tooLarge(stream->codecpar))
        return std::nullopt;

    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, stream->codecpar) < 0)
        return std::nullopt;
    d.codec->thread_count = 1;
    // A frame whose own header announces more than the budget is refused by the decoder before
    // its buffers are allocated.
    d.codec->max_pixels = DecodeBudget::pixels;
    if (avcodec_open2(d.codec, decoder, nullptr) < 0)
        return std::nullopt;

    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.packet || !d.frame)
        return std::nullopt;

    bool haveFrame = false;
    for (int attempt = 0; attempt < maxReadAttempts && !haveFrame; ++attempt) {
        if (deadline.passed())
            return std::nullopt;
        if (av_read_frame(d.format, d.packet) < 0) {
            // The end (or an error): what the decoder still holds is the last chance.
            avcodec_send_packet(d.codec, nullptr);
            haveFrame = receiveFrame(d.codec, d.frame);
            if (!haveFrame)
                return std::nullopt;
            break;
        }
        if (d.packet->stream_index != streamIndex) {
            av_packet_unref(d.packet);
            continue;
        }
        avcodec_send_packet(d.codec, d.packet);
        av_packet_unref(d.packet);
        haveFrame = receiveFrame(d.codec, d.frame);
    }
    // The last packet's decoding counts too.
    if (!haveFrame || deadline.passed())
        return std::nullopt;

    const int width = d.frame->width;
    const int height = d.frame->height;
    const AVRational aspect =
        d.frame->sample_aspect_ratio.num != 0 ? d.frame->sample_aspect_ratio : stream->sample_aspect_ratio;
    const auto size = outputSize(width, height, aspect.num, aspect.den, maxSize);
    if (!size)
        return std::nullopt;

    d.scaler = sws_getContext(width, height, AVPixelFormat(d.frame->format), size->width, size->height, AV_PIX_FMT_RGB0,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler)
        return std::nullopt;

    VideoFrame result;
    result.pixels.reset(static_cast<uint8_t*>(std::malloc(std::size_t(size->width) * std::size_t(size->height) * 4)));
    if (!result.pixels)
        return std::nullopt;
    uint8_t* planes[4] = {result.pixels.get(), nullptr, nullptr, nullptr};
    const int strides[4] = {4 * size->width, 0, 0, 0};
    if (sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, height, planes, strides) != size->height)
        return std::nullopt;
    result.width = size->width;
    result.height = size->height;
    result.rotation = displayRotation(stream);
    return result;
}

} // namespace VideoFirstFrame

extern "C" int vf_first_frame(const char* path, int maxSize, int timeBudgetMs, uint8_t** buffer, int* width,
                              int* height)
{
    if (buffer)
        *buffer = nullptr;
    if (!path || maxSize <= 0 || !buffer || !width || !height)
        return -1;
    // Not blocking, so that a FIFO given a video's name cannot hang the open; not following a
    // link, so that the file read is the one named.
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info { };
    std::optional<VideoFrame> frame;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        frame = VideoFirstFrame::fromDescriptor(fd, maxSize, timeBudgetMs);
    ::close(fd);
    if (!frame)
        return -1;
    *width = frame->width;
    *height = frame->height;
    *buffer = frame->pixels.release();
    return 0;
}

extern "C" void vf_free(uint8_t* buffer)
{
    std::free(buffer);
}
