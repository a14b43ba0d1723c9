#include "thumbnails/ThumbnailEncoders.h"

#include "platform/HelperProcess.h"
#include "support/Emulator.h"
#include "thumbnails/EncoderWire.h"
#include "thumbnails/HeicCodec.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <latch>
#include <mutex>
#include <thread>

#include <signal.h>

namespace {

// However loaded the machine, an answer comes long before this.
constexpr std::chrono::milliseconds patient = std::chrono::minutes(10);

// Why a test of the real encoder program skips under a user-mode emulator.
constexpr const char* encoderCannotStart =
    "the encoder program is an arm64 program too, and the kernel starts one only through a handler for "
    "arm64 programs registered with it: qemu-user runs this test program alone";

// Soft shapes and grain: something an encoder has real work on.
QImage encodersPicture(int width, int height, QImage::Format format, int alpha = 255)
{
    QImage image(width, height, format);
    image.fill(QColor(70, 120, 190, alpha));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(230, 180, 40, alpha));
    painter.drawEllipse(QRect(width / 5, height / 4, width / 2, height / 2));
    painter.end();
    for (int y = 0; y < height; y += 3) {
        for (int x = (y / 3) % 2; x < width; x += 4)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, 128, alpha));
    }
    return image;
}

struct Picture {
    const char* what;
    QImage image;
};

void PrintTo(const Picture& p, std::ostream* os)
{
    *os << p.what;
}

class ThumbnailEncodersPictures : public testing::TestWithParam<Picture> { };

TEST_P(ThumbnailEncodersPictures, TheProgramGivesTheBytesOfAnEncodeInThisProcess)
{
    if (underEmulator())
        GTEST_SKIP() << encoderCannotStart;
    ThumbnailEncoders::Options options;
    ASSERT_FALSE(options.program.empty()) << "the build makes the encoder program";
    options.answerTimeout = patient;
    ThumbnailEncoders encoders(options);
    const QImage& image = GetParam().image;
    const std::optional<QByteArray> here = HeicCodec::encode(image);
    ASSERT_TRUE(here.has_value());
    EXPECT_EQ(encoders.encode(image), here);
    EXPECT_EQ(encoders.programsStarted(), 1);
    EXPECT_EQ(encoders.encodedHere(), 0);
    const QImage decoded = HeicCodec::decode(*encoders.encode(image));
    EXPECT_EQ(decoded.size(), image.size());
    EXPECT_EQ(decoded.hasAlphaChannel(), HeicCodec::hasTransparency(image));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ThumbnailEncodersPictures,
    testing::Values(Picture{"an opaque picture", encodersPicture(256, 171, QImage::Format_RGB32)},
                    Picture{"a picture with clear areas", encodersPicture(200, 200, QImage::Format_ARGB32, 90)},
                    Picture{"an alpha channel that is all opaque", encodersPicture(128, 96, QImage::Format_ARGB32)},
                    Picture{"one pixel", encodersPicture(1, 1, QImage::Format_RGB32)},
                    Picture{"an odd thin strip", encodersPicture(511, 3, QImage::Format_RGB888)}));

TEST(ThumbnailEncoders, AProgramIsEndedAfterItsImagesAndTheNextOneTakesOver)
{
    if (underEmulator())
        GTEST_SKIP() << encoderCannotStart;
    ThumbnailEncoders::Options options;
    options.imagesPerProgram = 2;
    options.answerTimeout = patient;
    ThumbnailEncoders encoders(options);
    const QImage image = encodersPicture(160, 120, QImage::Format_RGB32);
    const std::optional<QByteArray> expected = HeicCodec::encode(image);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(encoders.encode(image), expected) << i;
    EXPECT_EQ(encoders.programsStarted(), 3);
    EXPECT_EQ(encoders.encodedHere(), 0);
}

TEST(ThumbnailEncoders, AnImageIsStillEncodedWhenTheProgramCannotTakeIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Never reads its input nor answers: the deadline ends the exchange.
    const QString silent = dir.filePath(QStringLiteral("silent"));
    {
        QFile script(silent);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 600\n");
    }
    QFile::setPermissions(silent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    struct Program {
        const char* what;
        std::string path;
        int started;
    };
    const std::vector<Program> programs = {
        {"a program that ends at once", "/bin/true", 1},
        {"a program that answers something else (its input)", "/bin/cat", 1},
        {"a program that never answers", silent.toStdString(), 1},
        {"no program where one was named", dir.filePath(QStringLiteral("missing")).toStdString(), 0},
        {"no program named", "", 0},
    };
    const QImage image = encodersPicture(300, 200, QImage::Format_RGB32);
    const std::optional<QByteArray> expected = HeicCodec::encode(image);
    // Under qemu-user the start returns before the program is run (fork where vfork is asked):
    // whether it could be run is never heard.
    const bool startFailuresHeard = !underEmulator();
    for (const Program& program : programs) {
        if (!program.path.empty() && program.started == 0 && !startFailuresHeard)
            continue;
        ThumbnailEncoders::Options options;
        options.program = program.path;
        options.answerTimeout = std::chrono::milliseconds(300);
        ThumbnailEncoders encoders(options);
        EXPECT_EQ(encoders.encode(image), expected) << program.what;
        EXPECT_EQ(encoders.encodedHere(), 1) << program.what;
        EXPECT_EQ(encoders.programsStarted(), program.started) << program.what;
    }
    if (!startFailuresHeard)
        GTEST_SKIP() << "qemu-user starts a program as fork does where posix_spawn asks for vfork: a start never "
                        "hears that the program was missing; every other case ran";
}

TEST(ThumbnailEncoders, AProgramThatFailsEveryTimeIsTriedLessAndLessOften)
{
    ThumbnailEncoders::Options options;
    options.program = "/bin/true";
    options.answerTimeout = patient;
    options.imagesBeforeRetry = 1;
    options.log = [](const QString&) {};
    ThumbnailEncoders encoders(options);
    const QImage image = encodersPicture(64, 48, QImage::Format_RGB32);
    const std::optional<QByteArray> expected = HeicCodec::encode(image);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(encoders.encode(image), expected) << i;
    // Tried at the 1st, 3rd, 6th, 11th and 20th image: each rest twice the one before.
    EXPECT_EQ(encoders.programsStarted(), 5);
    EXPECT_EQ(encoders.encodedHere(), 20);
}

// What the encoders told, in order.
struct Told {
    std::mutex mutex;
    std::vector<QString> messages;

    std::vector<QString> all()
    {
        std::lock_guard held(mutex);
        return messages;
    }
};

std::function<void(const QString&)> toldInto(const std::shared_ptr<Told>& told)
{
    return [told](const QString& message) {
        std::lock_guard held(told->mutex);
        told->messages.push_back(message);
    };
}

// A stand-in for the encoder program: a shell script in `dir`, `{dir}` and `{encoder}` in its
// body replaced by that folder and the real program.
std::string standIn(const QTemporaryDir& dir, const QString& name, QByteArray body)
{
    body.replace("{dir}", dir.path().toLocal8Bit())
        .replace("{encoder}", QByteArray::fromStdString(ThumbnailEncoders::installedProgram()));
    const QString path = dir.filePath(name);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\n" + body) < 0)
        return {};
    script.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path.toStdString();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

enum class Fault { stalledTogether, startFailsOnce, startFailsThrice, oneMakerCannotStart, hugeReply, crashEveryImage };

struct FaultCase {
    const char* what;
    Fault fault;
    // Images made while the fault lasts (with one maker; three makers make one each; where one
    // maker cannot start, by the one whose program works, the other making one during each).
    int images;
    // Whether the fault is over once those images are made.
    bool passes;
    // What the log says of the cause.
    const char* cause;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.what;
}

// The deadline while the programs stall, which they never meet; the test waits for it once, for
// the makers stalled together. Working programs have a patient one.
constexpr std::chrono::milliseconds stallDeadline{250};

class ThumbnailEncoderFaults : public testing::TestWithParam<FaultCase> { };

TEST_P(ThumbnailEncoderFaults, EveryThumbnailIsMadeAndAPassingFaultLeavesTheProgramsInUse)
{
    const FaultCase& c = GetParam();
    // Only the crashing stand-in does without the real program.
    if (c.fault != Fault::crashEveryImage && underEmulator())
        GTEST_SKIP() << encoderCannotStart;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(ThumbnailEncoders::installedProgram().empty()) << "the build makes the encoder program";
    const auto told = std::make_shared<Told>();
    const auto starts = std::make_shared<std::atomic<int>>(0);
    ThumbnailEncoders::Options options;
    options.program = ThumbnailEncoders::installedProgram();
    options.answerTimeout = patient;
    options.imagesBeforeRetry = 1;
    options.log = toldInto(told);
    const QString stall = dir.filePath(QStringLiteral("stall"));
    const auto stalling = std::make_shared<std::atomic<bool>>(false);
    // Done by this thread as each exchange of its program begins, while set.
    const auto whileBusy = std::make_shared<std::function<void()>>();
    const auto failingStarts = [&](int failing) {
        options.start = [starts, failing](const std::string& program) -> std::unique_ptr<HelperProcess> {
            if (++*starts <= failing) {
                errno = EAGAIN;
                return nullptr;
            }
            return HelperProcess::start(program);
        };
    };
    switch (c.fault) {
    case Fault::stalledTogether:
        // Programs started while the stall lasts never answer: the deadline ends their exchanges.
        ASSERT_TRUE(writeBytes(stall, {}));
        options.program = standIn(dir, QStringLiteral("stalling"),
                                  "if [ -e '{dir}/stall' ]; then exec sleep 600; fi\nexec '{encoder}'\n");
        stalling->store(true);
        options.currentAnswerTimeout = [stalling] { return stalling->load() ? stallDeadline : patient; };
        break;
    case Fault::startFailsOnce:
        failingStarts(1);
        break;
    case Fault::startFailsThrice:
        failingStarts(3);
        break;
    case Fault::oneMakerCannotStart:
        // Only the maker on this thread can start a program: another meets a process or
        // descriptor limit, and finds no program idle while this thread's has an image. No rest,
        // so that each of this thread's images sees a failed start of the other maker's.
        options.imagesBeforeRetry = 0;
        options.start = [starts, working = std::this_thread::get_id()](
                            const std::string& program) -> std::unique_ptr<HelperProcess> {
            ++*starts;
            if (std::this_thread::get_id() != working) {
                errno = EMFILE;
                return nullptr;
            }
            return HelperProcess::start(program);
        };
        options.currentAnswerTimeout = [whileBusy] {
            if (*whileBusy)
                (*whileBusy)();
            return patient;
        };
        break;
    case Fault::hugeReply: {
        // The first program claims a gigabyte, then holds its socket open: only a reply refused at
        // its header ends the exchange before the (patient) deadline.
        EncoderWire::Reply reply;
        reply.length = 1 << 30;
        ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("reply")),
                               QByteArray(reinterpret_cast<const char*>(&reply), sizeof reply)));
        options.program = standIn(
            dir, QStringLiteral("claiming"),
            "if mkdir '{dir}/claimed' 2>/dev/null; then cat '{dir}/reply'; exec sleep 600; fi\nexec '{encoder}'\n");
        break;
    }
    case Fault::crashEveryImage:
        // Killed outright, as a crash ends it, without leaving a core file behind.
        options.program = standIn(dir, QStringLiteral("crashing"), "kill -KILL $$\n");
        break;
    }
    ASSERT_FALSE(options.program.empty());

    const std::vector<QImage> images = {encodersPicture(48, 32, QImage::Format_RGB32),
                                        encodersPicture(40, 40, QImage::Format_ARGB32, 90)};
    std::vector<std::optional<QByteArray>> expected;
    for (const QImage& image : images)
        expected.push_back(HeicCodec::encode(image));
    ThumbnailEncoders encoders(options);

    if (c.fault == Fault::stalledTogether) {
        constexpr int makers = 3;
        std::vector<std::optional<QByteArray>> made(makers);
        std::latch together(makers);
        std::vector<std::thread> threads;
        for (int m = 0; m < makers; ++m) {
            threads.emplace_back([&, m] {
                together.arrive_and_wait();
                made[std::size_t(m)] = encoders.encode(images[std::size_t(m) % images.size()]);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (int m = 0; m < makers; ++m)
            EXPECT_EQ(made[std::size_t(m)], expected[std::size_t(m) % images.size()]) << m;
        EXPECT_EQ(encoders.encodedHere(), makers);
        ASSERT_TRUE(QFile::remove(stall));
        stalling->store(false);
    } else {
        if (c.fault == Fault::oneMakerCannotStart)
            *whileBusy = [&] {
                std::thread([&] { EXPECT_EQ(encoders.encode(images[1]), expected[1]) << "the other maker"; }).join();
            };
        for (int i = 0; i < c.images; ++i)
            EXPECT_EQ(encoders.encode(images[std::size_t(i) % images.size()]), expected[std::size_t(i) % images.size()])
                << i;
        *whileBusy = nullptr;
    }
    if (c.fault == Fault::oneMakerCannotStart) {
        EXPECT_EQ(*starts, 1 + c.images);
    }

    const std::vector<QString> toldDuringFault = told->all();
    ASSERT_FALSE(toldDuringFault.empty());
    EXPECT_TRUE(toldDuringFault[0].contains(QLatin1String(c.cause))) << toldDuringFault[0].toStdString();
    if (!c.passes) {
        EXPECT_EQ(encoders.encodedHere(), c.images);
        // Tried less and less often: at the 1st, 3rd, 6th, 11th and 20th image.
        EXPECT_EQ(encoders.programsStarted(), 5);
        // Said once, however many images went on failing.
        EXPECT_EQ(toldDuringFault.size(), 1u);
        return;
    }

    const int startedBefore = encoders.programsStarted();
    const int hereBefore = encoders.encodedHere();
    constexpr int after = 12;
    for (int i = 0; i < after; ++i)
        EXPECT_EQ(encoders.encode(images[std::size_t(i) % images.size()]), expected[std::size_t(i) % images.size()])
            << "after the fault, " << i;
    // One program takes every image after what is left of the rest: at most three failures in
    // a row leave a rest of four images. Where a program worked through the fault, that one.
    EXPECT_EQ(encoders.programsStarted(), startedBefore + (c.fault == Fault::oneMakerCannotStart ? 0 : 1));
    EXPECT_LE(encoders.encodedHere() - hereBefore, 4);
    const std::vector<QString> messages = told->all();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].contains(QLatin1String("again"))) << messages[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ThumbnailEncoderFaults,
    testing::Values(FaultCase{"every maker's program stalled at once past the deadline", Fault::stalledTogether, 3,
                              true, "did not answer within 0.25 s"},
                    FaultCase{"a start that fails once", Fault::startFailsOnce, 1, true, "could not be started"},
                    // Failed starts at the 1st, 3rd and 6th image, rests of 1, 2 and 4 images after them.
                    FaultCase{"starts that fail three times", Fault::startFailsThrice, 10, true,
                              "could not be started"},
                    // As many failed starts as give the programs up where none answers between them.
                    FaultCase{"one maker's starts failing while another's program works", Fault::oneMakerCannotStart,
                              ThumbnailEncoders::startFailuresBeforeGivingUp, true, "could not be started"},
                    FaultCase{"a reply that claims a gigabyte", Fault::hugeReply, 1, true, "1073741824 bytes"},
                    FaultCase{"a program that crashes on every image", Fault::crashEveryImage, 20, false,
                              "ended without answering"}));

TEST(ThumbnailEncoders, MakersThatFailTogetherCountAsOneFailure)
{
    if (underEmulator())
        GTEST_SKIP() << encoderCannotStart;
    // The first three starts fail only once all three makers are in them: one trouble met by
    // every maker at once, as a descriptor limit would be.
    constexpr int makers = 3;
    const auto starts = std::make_shared<std::atomic<int>>(0);
    const auto together = std::make_shared<std::latch>(makers);
    ThumbnailEncoders::Options options;
    options.answerTimeout = patient;
    options.imagesBeforeRetry = 1;
    options.log = [](const QString&) {};
    options.start = [starts, together](const std::string& program) -> std::unique_ptr<HelperProcess> {
        if (++*starts <= makers) {
            together->arrive_and_wait();
            errno = EMFILE;
            return nullptr;
        }
        return HelperProcess::start(program);
    };
    ThumbnailEncoders encoders(options);
    const QImage image = encodersPicture(48, 32, QImage::Format_RGB32);
    const std::optional<QByteArray> expected = HeicCodec::encode(image);
    std::vector<std::optional<QByteArray>> made(makers);
    std::vector<std::thread> threads;
    for (int m = 0; m < makers; ++m)
        threads.emplace_back([&, m] { made[std::size_t(m)] = encoders.encode(image); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::optional<QByteArray>& heic : made)
        EXPECT_EQ(heic, expected);

    // Counted as three failures in a row, the rest would be four images long; as one, it is one.
    EXPECT_EQ(encoders.encode(image), expected);
    EXPECT_EQ(encoders.encode(image), expected);
    EXPECT_EQ(*starts, makers + 1);
    EXPECT_EQ(encoders.programsStarted(), 1);
    EXPECT_EQ(encoders.encodedHere(), makers + 1);
}

TEST(ThumbnailEncoders, StartsThatNeverWorkAreGivenUpForTheJob)
{
    const auto told = std::make_shared<Told>();
    const auto starts = std::make_shared<std::atomic<int>>(0);
    ThumbnailEncoders::Options options;
    options.program = "/nowhere/cairnkeeper-thumbnail-encoder";
    options.imagesBeforeRetry = 1;
    options.log = toldInto(told);
    options.start = [starts](const std::string&) -> std::unique_ptr<HelperProcess> {
        ++*starts;
        errno = ENOENT;
        return nullptr;
    };
    ThumbnailEncoders encoders(options);
    const QImage image = encodersPicture(16, 16, QImage::Format_RGB32);
    const std::optional<QByteArray> expected = HeicCodec::encode(image);
    // The last failed start comes after rests of 1, 2, ... 64 images: at the 135th image.
    constexpr int images = 160;
    int different = 0;
    for (int i = 0; i < images; ++i)
        different += encoders.encode(image) != expected;
    EXPECT_EQ(different, 0);
    EXPECT_EQ(*starts, ThumbnailEncoders::startFailuresBeforeGivingUp);
    EXPECT_EQ(encoders.programsStarted(), 0);
    EXPECT_EQ(encoders.encodedHere(), images);
    const std::vector<QString> messages = told->all();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].contains(QLatin1String("could not be started"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains(QLatin1String("rest of this job"))) << messages[1].toStdString();
}

TEST(ThumbnailEncoders, AProgramBusyWhenTheProgramsAreGivenUpIsEndedAfterItsImage)
{
    if (underEmulator())
        GTEST_SKIP() << encoderCannotStart;
    const auto told = std::make_shared<Told>();
    const auto working = std::make_shared<std::atomic<pid_t>>(0);
    const auto whileBusy = std::make_shared<std::function<void()>>();
    ThumbnailEncoders::Options options;
    ASSERT_FALSE(options.program.empty()) << "the build makes the encoder program";
    // Every image of the other maker tries a start.
    options.imagesBeforeRetry = 0;
    options.log = toldInto(told);
    // Only the maker on this thread can start a program.
    options.start = [working, thisThread = std::this_thread::get_id()](
                        const std::string& program) -> std::unique_ptr<HelperProcess> {
        if (std::this_thread::get_id() != thisThread) {
            errno = EMFILE;
            return nullptr;
        }
        std::unique_ptr<HelperProcess> process = HelperProcess::start(program);
        if (process)
            *working = process->pid();
        return process;
    };
    options.currentAnswerTimeout = [whileBusy] {
        if (*whileBusy)
            (*whileBusy)();
        return patient;
    };
    ThumbnailEncoders encoders(options);
    const QImage image = encodersPicture(48, 32, QImage::Format_RGB32);
    const std::optional<QByteArray> expected = HeicCodec::encode(image);
    // While this thread's program has its image, the other maker's starts fail until the
    // programs are given up.
    *whileBusy = [&] {
        std::thread([&] {
            for (int i = 0; i < ThumbnailEncoders::startFailuresBeforeGivingUp; ++i)
                EXPECT_EQ(encoders.encode(image), expected) << "the other maker, " << i;
        }).join();
    };
    EXPECT_EQ(encoders.encode(image), expected);
    const std::vector<QString> messages = told->all();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].contains(QLatin1String("rest of this job"))) << messages[1].toStdString();

    // Ended and reaped once it answered, not kept until the encoders end.
    ASSERT_GT(working->load(), 0);
    const int found = ::kill(*working, 0);
    const int error = errno;
    EXPECT_EQ(found, -1);
    EXPECT_EQ(error, ESRCH);
    EXPECT_EQ(encoders.encode(image), expected);
    EXPECT_EQ(encoders.programsStarted(), 1);
    EXPECT_EQ(encoders.encodedHere(), ThumbnailEncoders::startFailuresBeforeGivingUp + 1);
}

TEST(ThumbnailEncoders, ANullImageHasNoEncoding)
{
    ThumbnailEncoders encoders;
    EXPECT_EQ(encoders.encode(QImage()), std::nullopt);
    EXPECT_EQ(encoders.programsStarted(), 0);
}

} // namespace
