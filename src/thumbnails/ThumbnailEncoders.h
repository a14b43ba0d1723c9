#pragma once

#include <QByteArray>
#include <QImage>

#include <atomic>
#include <chrono>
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
class ThumbnailEncoders {
public:
    struct Options {
        // Empty: no program, every image encoded here.
        std::string program = installedProgram();
        // After this many images a program is ended; at most this many images' leftovers stay
        // with it meanwhile.
        int imagesPerProgram = 2000;
        std::chrono::milliseconds answerTimeout{30'000};
    };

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

    // Failed exchanges in a row after which no program is started any more.
    static constexpr int failuresBeforeGivingUp = 3;

    std::optional<QByteArray> encodeHere(const QImage& image);
    void answered(std::unique_ptr<Program> program);
    std::optional<QByteArray> failedExchange(const QImage& image);
    std::unique_ptr<Program> takeProgram();
    void giveBack(std::unique_ptr<Program> program);

    Options m_options;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Program>> m_idle;
    // Set once a program could not be started, or failed too often: the next images do not try
    // again.
    bool m_unavailable = false;
    int m_failuresInARow = 0;
    std::atomic<int> m_started{0};
    std::atomic<int> m_encodedHere{0};
};
