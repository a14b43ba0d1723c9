#include "thumbnails/ThumbnailEncoders.h"

#include "platform/HelperProcess.h"
#include "thumbnails/EncoderWire.h"
#include "thumbnails/HeicCodec.h"

#include <unistd.h>

#include <climits>

struct ThumbnailEncoders::Program {
    std::unique_ptr<HelperProcess> process;
    int encoded = 0;
};

ThumbnailEncoders::ThumbnailEncoders(Options options) : m_options(std::move(options))
{
}

ThumbnailEncoders::~ThumbnailEncoders() = default;

std::string ThumbnailEncoders::installedProgram()
{
    constexpr const char* name = "cairnkeeper-thumbnail-encoder";
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string beside(self, std::size_t(length));
        beside.erase(beside.rfind('/') + 1).append(name);
        if (::access(beside.c_str(), X_OK) == 0)
            return beside;
    }
#ifdef CK_THUMBNAIL_ENCODER
    if (::access(CK_THUMBNAIL_ENCODER, X_OK) == 0)
        return CK_THUMBNAIL_ENCODER;
#endif
    return {};
}

std::optional<QByteArray> ThumbnailEncoders::encodeHere(const QImage& image)
{
    ++m_encodedHere;
    return HeicCodec::encode(image);
}

std::unique_ptr<ThumbnailEncoders::Program> ThumbnailEncoders::takeProgram()
{
    {
        std::lock_guard held(m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<Program> program = std::move(m_idle.back());
            m_idle.pop_back();
            return program;
        }
        if (m_unavailable || m_options.program.empty())
            return nullptr;
    }
    auto process = HelperProcess::start(m_options.program);
    if (!process) {
        std::lock_guard held(m_mutex);
        m_unavailable = true;
        return nullptr;
    }
    ++m_started;
    return std::make_unique<Program>(Program{std::move(process), 0});
}

void ThumbnailEncoders::giveBack(std::unique_ptr<Program> program)
{
    // Ended outside the lock: reaping a child is a system call the other makers need not wait for.
    if (program->encoded >= m_options.imagesPerProgram)
        return;
    std::lock_guard held(m_mutex);
    m_idle.push_back(std::move(program));
}

std::optional<QByteArray> ThumbnailEncoders::encode(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    if (uint32_t(image.width()) > EncoderWire::longestSide || uint32_t(image.height()) > EncoderWire::longestSide)
        return encodeHere(image);
    std::unique_ptr<Program> program = takeProgram();
    if (!program)
        return encodeHere(image);

    // The program gets the pixels HeicCodec::encode would have encoded, and decides alike.
    const bool alpha = HeicCodec::hasTransparency(image);
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    EncoderWire::Request request;
    request.width = uint32_t(pixels.width());
    request.height = uint32_t(pixels.height());
    request.channels = alpha ? 4 : 3;
    const std::size_t rowBytes = std::size_t(request.width) * request.channels;

    const auto deadline = std::chrono::steady_clock::now() + m_options.answerTimeout;
    HelperProcess& process = *program->process;
    bool sent = process.send(&request, sizeof request, deadline);
    for (int y = 0; sent && y < pixels.height(); ++y)
        sent = process.send(pixels.constScanLine(y), rowBytes, deadline);
    EncoderWire::Reply reply;
    if (!sent || !process.receive(&reply, sizeof reply, deadline) || reply.mark != EncoderWire::replyMark)
        return failedExchange(image);
    if (reply.length < 0) {
        answered(std::move(program));
        return std::nullopt;
    }
    QByteArray heic(qsizetype(reply.length), Qt::Uninitialized);
    if (reply.length == 0 || !process.receive(heic.data(), std::size_t(heic.size()), deadline))
        return failedExchange(image);
    answered(std::move(program));
    return heic;
}

void ThumbnailEncoders::answered(std::unique_ptr<Program> program)
{
    ++program->encoded;
    {
        std::lock_guard held(m_mutex);
        m_failuresInARow = 0;
    }
    giveBack(std::move(program));
}

std::optional<QByteArray> ThumbnailEncoders::failedExchange(const QImage& image)
{
    {
        std::lock_guard held(m_mutex);
        // A program that fails every time (a broken installation) would otherwise be started
        // anew for every image.
        if (++m_failuresInARow >= failuresBeforeGivingUp)
            m_unavailable = true;
    }
    return encodeHere(image);
}
