#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class HelperProcess;

// HEIC thumbnails encoded in the thumbnail encoder program rather than in this process: the
// HEVC encoder keeps about a kilobyte and a half of every image it encodes for as long as its
// process lives, which over a drive of millions of photos would grow without bound. A program
// is ended after a number of images, and its memory with it. Shared by the makers of one job, a
// program per maker at a time. An image the program cannot take (the program missing, gone or
// hanging) is encoded here instead, so nothing is lost but memory.
//
// A failure is most often a passing one (a stall of a loaded machine, no process or descriptor
// to spare for a moment): the programs then rest for a number of images, encoded here, and are
// tried again, resting longer while the failures go on. They are given up for the rest of the
// job only when they cannot even be started through all of that, and no program answers
// meanwhile: a broken installation.
class ThumbnailEncoders {
public:
    struct Options {
        // Empty: no program, every image encoded here.
        std::string program = installedProgram();
        // After this many images a program is ended; at most this many images' leftovers stay
        // with it meanwhile.
        int imagesPerProgram = 2000;
        std::chrono::milliseconds answerTimeout{30'000};
        // Images encoded here after a failure before a program is tried again; doubled with every
        // further failure in a row, at most `retryDoublings` times.
        int imagesBeforeRetry = 16;

        // Stand-ins for tests, used only when set. How a program is started (otherwise
        // HelperProcess::start); absent with errno set when it cannot be.
        std::function<std::unique_ptr<HelperProcess>(const std::string& program)> start;
        // Where the changes of where images are encoded are told (otherwise Qt's log).
        std::function<void(const QString& message)> log;
        // The time-out of each exchange as it begins, in place of answerTimeout: short only while
        // a test's programs stall, so that the answers of working ones never race it. Asked with
        // the program taken and nothing sent yet: a test may act there while a program is busy.
        std::function<std::chrono::milliseconds()> currentAnswerTimeout;
    };

    // The longest rest after failures is this many doublings of the first: with the defaults
    // 2,048 images, so a program that fails every image costs a start as often as one that works.
    static constexpr int retryDoublings = 7;
    // Failed starts in a row, with no program answering meanwhile, after which no program is
    // started for the rest of the job. Through failed starts alone the last of them comes after
    // the rest of 1,024 images (with the defaults: rests of 16, 32, ... 1,024 images, 2,032 in all).
    static constexpr int startFailuresBeforeGivingUp = retryDoublings + 1;

    ThumbnailEncoders() : ThumbnailEncoders(Options{}) { }
    explicit ThumbnailEncoders(Options options);
    ~ThumbnailEncoders();

    ThumbnailEncoders(const ThumbnailEncoders&) = delete;
    ThumbnailEncoders& operator=(const ThumbnailEncoders&) = delete;

    // The same HEIC that HeicCodec::encode gives for thumbnails; absent when the image is null or
    // cannot be encoded.
    std::optional<QByteArray> encode(const QImage& image);

    // Programs started so far, and images encoded in this process instead.
    int programsStarted() const { return m_started; }
    int encodedHere() const { return m_encodedHere; }

    // The program beside the running executable, else the one this build made; empty when
    // neither is there.
    static std::string installedProgram();

private:
    struct Program;

    std::optional<QByteArray> encodeHere(const QImage& image);
    std::unique_ptr<Program> takeProgram();
    void giveBack(std::unique_ptr<Program> program);
    void answered(std::unique_ptr<Program> program);
    std::optional<QByteArray> failedExchange(std::unique_ptr<Program> program, const QImage& image,
                                             const QString& cause);
    // Counts a failed start or exchange begun when `failuresSeen` failures had been counted.
    void failed(uint64_t failuresSeen, bool start, const QString& cause);
    void tell(QtMsgType type, const QString& message) const;

    Options m_options;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Program>> m_idle;
    // Failures counted so far. A start or exchange begun before the last of them counted belongs
    // to the same trouble (makers stalled together by one hiccup of the machine), which that
    // failure's rest answers already: it is not counted again.
    uint64_t m_failuresCounted = 0;
    int m_failuresInARow = 0;
    int m_startFailuresInARow = 0;
    // Images still to be encoded here before a program is tried again.
    int m_restingImages = 0;
    // Set once starts kept failing with no program answering: the next images do not try again.
    bool m_givenUp = false;
    std::atomic<int> m_started{0};
    std::atomic<int> m_encodedHere{0};
};
