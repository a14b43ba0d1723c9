#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

// The screen's scale is fixed for a process once it has started, so a test looks at twice the
// pixels by running this program again on itself with QT_SCALE_FACTOR=2. Gives whether this run
// is that one.
inline bool atTwiceThePixels()
{
    return !qgetenv("QT_SCALE_FACTOR").isEmpty();
}

// Runs the one test `filter` names (as --gtest_filter takes it) again at twice the pixels.
inline ::testing::AssertionResult passesAtTwiceThePixels(const QString& filter)
{
    QProcess twice;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    twice.setProcessEnvironment(env);
    twice.setProcessChannelMode(QProcess::ForwardedChannels);
    twice.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!twice.waitForFinished(60'000))
        return ::testing::AssertionFailure() << "no end at twice the pixels";
    if (twice.exitStatus() != QProcess::NormalExit || twice.exitCode() != 0)
        return ::testing::AssertionFailure() << "failed at twice the pixels";
    return ::testing::AssertionSuccess();
}
