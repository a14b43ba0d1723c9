/*
 * Tests how desktop settings become one answer, whether motion is to be reduced. One test hands
 * values straight to the two functions that judge them, another runs a portal on a private bus and
 * changes its settings while DesktopAnimations listens, and the last gives it a bus with no
 * portal. The bus has to run before either side connects, and the portal's object and service name
 * have to be registered before DesktopAnimations is built, as its first answer is checked right
 * after that.
 */
#include "platform/DesktopAnimations.h"

#include "volumes/PrivateBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Adds one D-Bus variant layer. Calls nest, so wrapped(wrapped(x)) is a variant within a variant,
// the shape a Read answer arrives in.
QVariant wrapped(const QVariant& value)
{
    return QVariant::fromValue(QDBusVariant(value));
}

struct ValueCase {
    QVariant value;
    bool off;
};

TEST(DesktopAnimations, PortalValuesSayWhetherAnimationsAreOff)
{
    // Only a real boolean false means off. QVariant would turn 0, "false" and an empty value into
    // false as well, so a plain toBool() would fail the last three cases.
    const ValueCase gnome[] = {
        {QVariant(false), true},
        {QVariant(true), false},
        {wrapped(wrapped(QVariant(false))), true},
        {QVariant(0), false},
        {QVariant(QStringLiteral("false")), false},
        {QVariant(), false},
    };
    for (const ValueCase& c : gnome)
        EXPECT_EQ(DesktopAnimations::gnomeAnimationsOff(c.value), c.off) << c.value.typeName();
    const ValueCase kde[] = {
        {QVariant(0.0), true},
        {QVariant(0), true},
        {QVariant(QStringLiteral("0")), true},
        {wrapped(QVariant(0.0)), true},
        {QVariant(1.0), false},
        {QVariant(0.25), false},
        {QVariant(false), false},
        {QVariant(QStringLiteral("fast")), false},
        {QVariant(), false},
    };
    for (const ValueCase& c : kde)
        EXPECT_EQ(DesktopAnimations::kdeAnimationsOff(c.value), c.off) << c.value.typeName();
}

// A desktop portal of the test's own that has animations switched off in GNOME's setting and
// KDE's factor at its default. It answers every setting it is asked for, as a portal does: an
// answer that never comes would only race the program's read time-out.
class AnimationPortal : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit AnimationPortal(QObject* parent) : QDBusAbstractAdaptor(parent) { }

public slots:
    // QtDBus offers an adaptor's public slots as methods of its interface. The returned
    // QDBusVariant is the outer layer and wrapped() adds the inner one, so a false travels two
    // layers deep.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (group == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations"))
            return QDBusVariant(wrapped(QVariant(false)));
        if (group == QLatin1String("org.kde.kdeglobals.KDE") && key == QLatin1String("AnimationDurationFactor"))
            return QDBusVariant(wrapped(QVariant(1.0)));
        return QDBusVariant(wrapped(QVariant(QString())));
    }
};

TEST(DesktopAnimations, FollowsTheRunningPortal)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
    QDBusConnection portalSide = QDBusConnection::connectToBus(bus.address(), QStringLiteral("motion-portal"));
    QThread portalThread;
    // It has no parent because an object with one cannot be moved to another thread; the test
    // therefore deletes it itself at the end.
    auto* root = new QObject;
    // The adaptor is a child of root, so it has to exist before the move to go along to the
    // portal's thread.
    new AnimationPortal(root);
    root->moveToThread(&portalThread);
    // This thread runs no event loop between building DesktopAnimations and asking for its answer,
    // so the portal has to reply from a thread with a loop of its own.
    portalThread.start();
    ASSERT_TRUE(portalSide.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), root));
    ASSERT_TRUE(portalSide.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    QDBusConnection appSide = QDBusConnection::connectToBus(bus.address(), QStringLiteral("motion-app"));
    // On a loaded machine the portal's answers may take longer than the program waits at its
    // start; the test waits for them, not for a time.
    constexpr int patientMs = 10 * 60 * 1000;
    DesktopAnimations animations(appSide, nullptr, patientMs);
    EXPECT_TRUE(animations.reduceMotion());

    // AnimationPortal declares no signal, so the message is built by hand. Its value has one
    // variant layer, where an answer of Read has two.
    const auto settingChanged = [&portalSide](const char* group, const char* key, const QVariant& value) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QString::fromLatin1(group) << QString::fromLatin1(key) << wrapped(value);
        EXPECT_TRUE(portalSide.send(signal));
    };
    // The spy is set up before the first signal goes out, so its count covers both changes.
    QSignalSpy changed(&animations, &DesktopAnimations::changed);
    settingChanged("org.gnome.desktop.interface", "enable-animations", true);
    ASSERT_TRUE(changed.wait(60'000));
    EXPECT_FALSE(animations.reduceMotion());

    // KDE's factor at 0 turns them off too; other keys change nothing.
    settingChanged("org.gnome.desktop.interface", "cursor-size", 48);
    settingChanged("org.kde.kdeglobals.KDE", "AnimationDurationFactor", 0.0);
    ASSERT_TRUE(changed.wait(60'000));
    // Messages from one connection arrive in the order sent, so the cursor size has been dealt
    // with before KDE's factor. A count of 2 shows that it raised no change.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_TRUE(animations.reduceMotion());

    portalSide.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    // The object lives in the portal's thread and is deleted there. The blocking call returns only
    // once that is done, so the thread's loop must still be running, which is why quit() comes
    // after it.
    QMetaObject::invokeMethod(
        root, [root] { delete root; }, Qt::BlockingQueuedConnection);
    portalThread.quit();
    // Destroying a QThread that still runs aborts the program, so the test waits for its end.
    portalThread.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("motion-app"));
    QDBusConnection::disconnectFromBus(QStringLiteral("motion-portal"));
}

TEST(DesktopAnimations, WithoutAPortalMotionIsNotReduced)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
    QDBusConnection appSide = QDBusConnection::connectToBus(bus.address(), QStringLiteral("motion-alone"));
    // With no owner of the portal's name there is nothing to read, and the answer falls back to
    // full motion. The temporary lives to the end of the statement, long enough to be asked.
    EXPECT_FALSE(DesktopAnimations(appSide).reduceMotion());
    QDBusConnection::disconnectFromBus(QStringLiteral("motion-alone"));
}

} // namespace

#include "ReduceMotionTest.moc"
