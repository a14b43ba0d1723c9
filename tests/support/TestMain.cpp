#include "support/SkippedTests.h"
#include "ui/kit/Motion.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

int main(int argc, char** argv)
{
    // Tests never need a display; a developer may still choose a platform by setting it.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Texts are checked in English whatever the machine's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(
        new SkippedTests(std::filesystem::path(argv[0]).filename().string()));

    // Listing the tests (done at build time) needs no application object.
    std::unique_ptr<QApplication> app;
    if (!testing::GTEST_FLAG(list_tests)) {
        app = std::make_unique<QApplication>(argc, argv);
        // The font the screenshots use, so that measured layouts match them on every machine.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        QApplication::setFont(font);
        // Every animated change reaches its end before the call returns.
        Motion::setInstant(true);
    }
    return RUN_ALL_TESTS();
}
