/*
 * Checks how the stored appearance and icon choices are read and applied, and how the desktop's
 * colour scheme is followed over D-Bus. StoredSettings::with() hands the readers one raw text at a
 * time. The apply() calls change the style, palette and window icon of the whole process, so each
 * test applies the choice it is about to check. The last test runs FakePortal on a private bus and
 * its own thread, first answering a read and then sending change signals, and must take all of it
 * down in order at its end.
 */
#include "platform/DesktopColorScheme.h"
#include "platform/Settings.h"
#include "ui/kit/AppIconChoice.h"
#include "ui/kit/AppearanceMode.h"
#include "ui/kit/ThemeColors.h"

#include "volumes/PrivateBus.h"

#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Gives each test a settings file in a temporary directory of its own.
class StoredSettings : public testing::Test {
protected:
    // Returns settings holding just the given key, or nothing when value is null; an empty text is
    // stored as such, which is a different case. The reference is good only until the next call,
    // which replaces the object.
    Settings& with(const char* key, const char* value)
    {
        m_settings = std::make_unique<Settings>(m_dir.filePath(QStringLiteral("settings.ini")));
        // The file is the same on each call, so what the previous case stored has to go first.
        for (const QString& k : m_settings->keys())
            m_settings->remove(k);
        if (value)
            m_settings->setValue(QString::fromLatin1(key), QString::fromUtf8(value));
        return *m_settings;
    }

    // Declared before the settings, so it is destroyed after them and the file's directory is
    // still there when they close.
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
};

struct ReaderCase {
    const char* stored; // nullptr: absent
    AppearanceMode mode;
    AppIconChoice icon;
};

// Each text is stored under either key in turn, so one row checks both readers. "neon" is an icon
// but no mode and gives system; "Dark" and "Neon" fail on their case and give the defaults, system
// and blue.
TEST_F(StoredSettings, ReadersTakeOnlyExactRawTexts)
{
    const ReaderCase cases[] = {
        {nullptr, AppearanceMode::system, AppIconChoice::blue},
        {"system", AppearanceMode::system, AppIconChoice::blue},
        {"light", AppearanceMode::light, AppIconChoice::blue},
        {"dark", AppearanceMode::dark, AppIconChoice::blue},
        {"Dark", AppearanceMode::system, AppIconChoice::blue},
        {"neon", AppearanceMode::system, AppIconChoice::neon},
        {"Neon", AppearanceMode::system, AppIconChoice::blue},
        {"blue", AppearanceMode::system, AppIconChoice::blue},
        {"", AppearanceMode::system, AppIconChoice::blue},
    };
    for (const ReaderCase& c : cases) {
        EXPECT_EQ(AppearanceMode::fromDefaults(with("appearance", c.stored)), c.mode) << (c.stored ? c.stored : "(absent)");
        EXPECT_EQ(AppIconChoice::fromDefaults(with("appIcon", c.stored)), c.icon) << (c.stored ? c.stored : "(absent)");
    }
}

TEST(AppearanceMode, AppliedModeSetsFusionAndTheMatchingPalette)
{
    AppearanceMode::apply(AppearanceMode::dark);
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(bestAppearance(QApplication::palette()), Appearance::dark);
    // The mask drops the alpha byte, leaving red, green and blue to compare.
    EXPECT_EQ(ThemeColors::current().panel.resolve(QApplication::palette()).rgb() & 0xFFFFFF, 0x2B2B2Eu);

    AppearanceMode::apply(AppearanceMode::light);
    EXPECT_EQ(bestAppearance(QApplication::palette()), Appearance::light);

    // Without a desktop preference (no portal here), the style's own palette.
    AppearanceMode::apply(AppearanceMode::system);
    // The applied mode stays system; it is not replaced by the light or dark look it led to.
    EXPECT_EQ(AppearanceMode::applied(), AppearanceMode::system);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QApplication::style()->standardPalette().color(QPalette::Window));
}

TEST(AppIconChoice, BothChoicesGiveAnIconAndNeonIsItsOwn)
{
    const QIcon blue = AppIconChoice::icon(AppIconChoice::blue);
    const QIcon neon = AppIconChoice::icon(AppIconChoice::neon);
    ASSERT_FALSE(blue.pixmap(64).isNull());
    ASSERT_FALSE(neon.pixmap(64).isNull());
    // Icons are compared by what they draw at 64 pixels, as QIcon offers no comparison of its own.
    EXPECT_NE(blue.pixmap(64).toImage(), neon.pixmap(64).toImage());

    AppIconChoice::apply(AppIconChoice::neon);
    EXPECT_EQ(QApplication::windowIcon().pixmap(64).toImage(), neon.pixmap(64).toImage());
    // Checks the way back as well, and leaves the process with the default icon.
    AppIconChoice::apply(AppIconChoice::blue);
    EXPECT_EQ(QApplication::windowIcon().pixmap(64).toImage(), blue.pixmap(64).toImage());
}

struct PortalCase {
    QVariant value;
    DesktopColorScheme::Preference expected;
};

TEST(DesktopColorScheme, PortalValuesMapToPreferences)
{
    using P = DesktopColorScheme::Preference;
    // 1 is dark, 2 is light and every other number none. The number may come bare or inside one or
    // two D-Bus variants, but must be a number: the text "1" and an invalid value give none.
    const PortalCase cases[] = {
        {QVariant::fromValue(1u), P::dark},
        {QVariant::fromValue(2u), P::light},
        {QVariant::fromValue(0u), P::none},
        {QVariant::fromValue(7u), P::none},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))), P::dark},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u))))), P::light},
        {QVariant(QStringLiteral("1")), P::none},
        {QVariant(), P::none},
    };
    for (const PortalCase& c : cases)
        EXPECT_EQ(DesktopColorScheme::fromPortalValue(c.value), c.expected) << c.value.typeName();
}

// A desktop portal of the test's own, answering the colour scheme it is given.
class FakePortal : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakePortal(QObject* parent)
        : QDBusAbstractAdaptor(parent)
    {
    }
    // The test never changes this while the portal runs; later values travel in signals only, so
    // the two threads do not compete for it.
    uint scheme = 1;

public slots:
    // Wraps the number in two variants, so the first read also goes through the unwrapping that
    // the table above checks.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        // Any other setting gets an empty variant.
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant());
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme))));
    }
};

TEST(DesktopColorScheme, FollowsTheRunningPortal)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
    // Portal and program use two named connections in one process, so their messages really pass
    // through the bus.
    QDBusConnection portalSide = QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal"));
    // The first read blocks this thread, so the portal answers from its own.
    QThread portalThread;
    // No parent, because an object with one cannot be moved to another thread. The adaptor is its
    // child and moves along with it.
    auto* root = new QObject;
    new FakePortal(root);
    root->moveToThread(&portalThread);
    portalThread.start();
    // The object is registered before the service name, so whoever finds the name also finds the
    // object behind it.
    ASSERT_TRUE(portalSide.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), root));
    ASSERT_TRUE(portalSide.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    QDBusConnection appSide = QDBusConnection::connectToBus(bus.address(), QStringLiteral("app"));
    // On a loaded machine the portal's answer may take longer than the program waits at its start;
    // the test waits for the answer, not for a time.
    constexpr int patientMs = 10 * 60 * 1000;
    // The first read happens in here and may block for up to 600,000 ms; the portal's initial 1
    // makes it dark.
    DesktopColorScheme scheme(appSide, nullptr, patientMs);
    EXPECT_EQ(scheme.preference(), DesktopColorScheme::Preference::dark);

    // Sends the signal with the group, the key and the value, here in a single variant where
    // Read() uses two.
    const auto settingChanged = [&portalSide](const char* key, uint value) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QString::fromLatin1(key)
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        EXPECT_TRUE(portalSide.send(signal));
    };
    // Set up after the first read, so it counts only the changes that signals bring.
    QSignalSpy changed(&scheme, &DesktopColorScheme::changed);
    settingChanged("color-scheme", 2);
    ASSERT_TRUE(changed.wait(60'000));
    EXPECT_EQ(scheme.preference(), DesktopColorScheme::Preference::light);

    // Other settings leave the scheme alone.
    settingChanged("accent-color", 1);
    // Messages from one sender arrive in order, so once this change is seen the accent colour has
    // been dealt with too. A total of 2 then proves that it caused no change.
    settingChanged("color-scheme", 0);
    ASSERT_TRUE(changed.wait(60'000));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(scheme.preference(), DesktopColorScheme::Preference::none);

    // Taken off the bus first, so that no call can reach the object while it is deleted.
    portalSide.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    // The object is deleted on the thread it lives in, which must still be running; the blocking
    // call returns when that is done.
    QMetaObject::invokeMethod(root, [root] { delete root; }, Qt::BlockingQueuedConnection);
    portalThread.quit();
    // A QThread must not be destroyed while it runs, so the test waits for its end.
    portalThread.wait();
    // Named connections are kept for the whole process until they are dropped by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
}

} // namespace

#include "AppearanceTest.moc"
