// The thumbnail encoder: HEIC images made from pixels read on standard input, written to
// standard output, until its input ends. A separate program because the HEVC encoder keeps a
// little memory of every image it encodes and never gives it back; the application ends this
// program now and then, and the memory goes with it.

#include "thumbnails/EncoderWire.h"
#include "thumbnails/HeicCodec.h"

#include <QImage>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

// Moves all `size` bytes with `step` (a read or a write), as many calls as it takes.
template <typename Byte, typename Step>
bool whole(Byte* bytes, std::size_t size, Step step)
{
    while (size > 0) {
        const ssize_t n = step(bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

bool readAll(void* data, std::size_t size)
{
    return whole(static_cast<char*>(data), size,
                 [](char* bytes, std::size_t left) { return ::read(STDIN_FILENO, bytes, left); });
}

bool writeAll(const void* data, std::size_t size)
{
    return whole(static_cast<const char*>(data), size,
                 [](const char* bytes, std::size_t left) { return ::write(STDOUT_FILENO, bytes, left); });
}

} // namespace

int main()
{
    // A caller that went away is an ordinary end, reported by the failed write.
    std::signal(SIGPIPE, SIG_IGN);
    // Started in a process group of its own, which a terminal counts as in the background: were
    // the terminal to stop background writers, a message of the encoder's on standard error would
    // stop the program in the middle of an image.
    std::signal(SIGTTOU, SIG_IGN);
    while (true) {
        EncoderWire::Request request;
        if (!readAll(&request, sizeof request))
            return 0;
        if (!EncoderWire::acceptable(request))
            return 2;
        QImage image(int(request.width), int(request.height),
                     request.channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        if (image.isNull())
            return 3;
        const std::size_t rowBytes = std::size_t(request.width) * request.channels;
        for (int y = 0; y < image.height(); ++y) {
            if (!readAll(image.scanLine(y), rowBytes))
                return 0;
        }
        const std::optional<QByteArray> heic = HeicCodec::encode(image);
        EncoderWire::Reply reply;
        reply.length = heic ? int32_t(heic->size()) : -1;
        if (!writeAll(&reply, sizeof reply) || (heic && !writeAll(heic->constData(), std::size_t(heic->size()))))
            return 0;
    }
}
