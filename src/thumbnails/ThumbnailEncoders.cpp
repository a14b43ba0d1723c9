/*
 * Encodes an image by sending its pixels to a child process and reading back a reply and the HEIC
 * bytes, or in this process when no child is available or the exchange fails. encode() gets a
 * program from takeProgram() and talks to it without holding m_mutex. The exchange then ends in
 * answered(), which passes the program to giveBack(), or in failedExchange(), which ends it and
 * encodes here. Both update the failure counters from which takeProgram() decides whether to rest,
 * reuse or start.
 */
#include "thumbnails/ThumbnailEncoders.h"

#include "platform/HelperProcess.h"
#include "thumbnails/EncoderWire.h"
#include "thumbnails/HeicCodec.h"

#include <QDebug>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

struct ThumbnailEncoders::Program {
    std::unique_ptr<HelperProcess> process;
    // Exchanges answered, including those where the program replied that it could not encode the
    // image.
    int encoded = 0;
    // The failures counted when it was taken for the current image.
    uint64_t failuresSeen = 0;
};

namespace {

QString secondsText(std::chrono::milliseconds duration)
{
    return QString::number(double(duration.count()) / 1000.0);
}

} // namespace

ThumbnailEncoders::ThumbnailEncoders(Options options) : m_options(std::move(options))
{
    if (m_options.program.empty())
        tell(QtWarningMsg,
             QStringLiteral("No thumbnail encoder program was found beside Cairnkeeper: thumbnails are encoded in "
                            "Cairnkeeper itself (its memory grows by about 1.4 kB with each)."));
}

// Defined here because destroying m_idle needs the complete Program, which the header only
// declares.
ThumbnailEncoders::~ThumbnailEncoders() = default;

std::string ThumbnailEncoders::installedProgram()
{
    constexpr const char* name = "cairnkeeper-thumbnail-encoder";
    char self[PATH_MAX];
    // readlink adds no terminator, so the string below is built from the returned length.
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
    // Read under the lock before the start or exchange begins, so that failed() and answered() can
    // tell whether another failure was counted meanwhile.
    uint64_t failuresSeen = 0;
    {
        std::lock_guard held(m_mutex);
        if (m_givenUp || m_options.program.empty())
            return nullptr;
        // Each image that comes here during a rest uses up one unit: after a rest of 16, the
        // seventeenth tries a program.
        if (m_restingImages > 0) {
            --m_restingImages;
            return nullptr;
        }
        failuresSeen = m_failuresCounted;
        if (!m_idle.empty()) {
            std::unique_ptr<Program> program = std::move(m_idle.back());
            m_idle.pop_back();
            program->failuresSeen = failuresSeen;
            return program;
        }
    }
    // Started without the lock, so a slow start does not hold up makers that could take an idle
    // program.
    std::unique_ptr<HelperProcess> process =
        m_options.start ? m_options.start(m_options.program) : HelperProcess::start(m_options.program);
    if (!process) {
        // Saved first, since building the message could overwrite errno.
        const int error = errno;
        failed(failuresSeen, true,
               QStringLiteral("could not be started (%1: %2)")
                   .arg(QString::fromStdString(m_options.program), QString::fromLocal8Bit(std::strerror(error))));
        return nullptr;
    }
    ++m_started;
    {
        std::lock_guard held(m_mutex);
        // A start that works breaks the row of failed starts, but m_failuresInARow stays until a
        // program answers, so the rests keep growing if exchanges fail.
        m_startFailuresInARow = 0;
    }
    return std::make_unique<Program>(Program{std::move(process), 0, failuresSeen});
}

// Keeps the program for another image until its count reaches the limit: with 2000, it is ended
// after its 2000th answer.
void ThumbnailEncoders::giveBack(std::unique_ptr<Program> program)
{
    {
        std::lock_guard held(m_mutex);
        // One that was in an exchange when the programs were given up would otherwise wait for
        // the end of the job with nobody to take it.
        if (program->encoded < m_options.imagesPerProgram && !m_givenUp) {
            m_idle.push_back(std::move(program));
            return;
        }
    }
    // Ended outside the lock: reaping a child is a system call the other makers need not wait for.
    program.reset();
}

std::optional<QByteArray> ThumbnailEncoders::encode(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    // Tested before a program is taken, so an oversized image neither occupies one nor shortens a
    // rest.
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

    const std::chrono::milliseconds timeout =
        m_options.currentAnswerTimeout ? m_options.currentAnswerTimeout() : m_options.answerTimeout;
    // One deadline covers the whole exchange, from the request to the last byte of the image, and
    // is not renewed per row.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Called only after a send or receive has failed; the clock then tells a time-out from a
    // program that went away.
    const auto broken = [&] {
        return std::chrono::steady_clock::now() >= deadline
            ? QStringLiteral("did not answer within %1 s").arg(secondsText(timeout))
            : QStringLiteral("ended without answering");
    };
    HelperProcess& process = *program->process;
    bool sent = process.send(&request, sizeof request, deadline);
    // Sent row by row because QImage pads scan lines to 4 bytes: 101 RGB pixels take 303 bytes in
    // a row of 304, and the padding must not be sent.
    for (int y = 0; sent && y < pixels.height(); ++y)
        sent = process.send(pixels.constScanLine(y), rowBytes, deadline);
    EncoderWire::Reply reply;
    if (!sent || !process.receive(&reply, sizeof reply, deadline))
        return failedExchange(std::move(program), image, broken());
    if (reply.mark != EncoderWire::replyMark)
        return failedExchange(std::move(program), image, QStringLiteral("answered something other than an image"));
    // A negative length is a proper answer that the image cannot be encoded: the program stays in
    // use and the image is not tried again here.
    if (reply.length < 0) {
        answered(std::move(program));
        return std::nullopt;
    }
    // Checked before anything is allocated for it.
    if (reply.length == 0 || reply.length > EncoderWire::longestReply)
        return failedExchange(std::move(program), image,
                              QStringLiteral("announced an image of %1 bytes").arg(reply.length));
    QByteArray heic(qsizetype(reply.length), Qt::Uninitialized);
    if (!process.receive(heic.data(), std::size_t(heic.size()), deadline))
        return failedExchange(std::move(program), image, broken());
    answered(std::move(program));
    return heic;
}

void ThumbnailEncoders::answered(std::unique_ptr<Program> program)
{
    ++program->encoded;
    bool again = false;
    {
        std::lock_guard held(m_mutex);
        // Any answer shows the program installed and able to run: starts that failed before it
        // were a lack of processes or descriptors, not a broken installation.
        m_startFailuresInARow = 0;
        // Only an exchange begun after the last failure shows the trouble over; one begun before
        // it may have been lucky.
        if (program->failuresSeen == m_failuresCounted && m_failuresInARow > 0) {
            // The next failure starts again from the shortest rest. m_failuresCounted is left
            // alone, since programs still in an exchange compare against it.
            m_failuresInARow = 0;
            again = true;
        }
    }
    if (again)
        tell(QtInfoMsg, QStringLiteral("Thumbnails are encoded in the thumbnail encoder program again."));
    giveBack(std::move(program));
}

std::optional<QByteArray> ThumbnailEncoders::failedExchange(std::unique_ptr<Program> program, const QImage& image,
                                                            const QString& cause)
{
    // Copied out because the program is destroyed before the failure is counted.
    const uint64_t failuresSeen = program->failuresSeen;
    // Ended before anything else: a program that failed an exchange is of no further use.
    program.reset();
    failed(failuresSeen, false, cause);
    return encodeHere(image);
}

void ThumbnailEncoders::failed(uint64_t failuresSeen, bool start, const QString& cause)
{
    QString news;
    // Declared outside the locked block so that the idle programs swapped into it are ended after
    // the mutex is released.
    std::vector<std::unique_ptr<Program>> unused;
    {
        std::lock_guard held(m_mutex);
        // If two makers both began at count 3, the first failure raises it to 4 and the second,
        // still holding 3, is dropped here.
        if (m_givenUp || failuresSeen != m_failuresCounted)
            return;
        ++m_failuresCounted;
        const int inARow = ++m_failuresInARow;
        if (start && ++m_startFailuresInARow >= startFailuresBeforeGivingUp) {
            m_givenUp = true;
            unused.swap(m_idle);
            news = QStringLiteral("The thumbnail encoder program %1, %2 times in a row: the rest of this job's "
                                  "thumbnails are encoded in Cairnkeeper itself (its memory grows by about 1.4 kB "
                                  "with each).")
                       .arg(cause)
                       .arg(m_startFailuresInARow);
        } else {
            // With 16 images, the first failure rests 16, the second 32, and the eighth and later
            // ones 16 << 7 = 2,048. Capping the shift also keeps a long row of failures from
            // overflowing it.
            m_restingImages = std::max(m_options.imagesBeforeRetry, 0) << std::min(inARow - 1, retryDoublings);
            // Only the first failure of a row is announced; later ones stay silent unless they
            // lead to giving up.
            if (inARow == 1)
                news = QStringLiteral("Thumbnails are encoded in Cairnkeeper itself for now (its memory grows by about "
                                      "1.4 kB with each): the thumbnail encoder program %1. It is tried again after "
                                      "%2 images, less often while it keeps failing.")
                           .arg(cause)
                           .arg(m_restingImages);
        }
    }
    // Told after the lock is released, so a log callback does not run with m_mutex held.
    if (!news.isEmpty())
        tell(QtWarningMsg, news);
}

void ThumbnailEncoders::tell(QtMsgType type, const QString& message) const
{
    if (m_options.log)
        m_options.log(message);
    else if (type == QtInfoMsg)
        qInfo().noquote() << message;
    else
        qWarning().noquote() << message;
}
