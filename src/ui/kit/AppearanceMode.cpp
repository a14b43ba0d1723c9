/*
 * Reads the stored look and puts it on the whole application, keeping the mode applied last in
 * g_applied. Both apply() and a change of the desktop's colour scheme lead to setLook(), which
 * turns that mode into a palette. The connection has qApp as its context, so the application
 * object must exist before the first apply().
 */
#include "ui/kit/AppearanceMode.h"

#include "platform/DesktopColorScheme.h"
#include "platform/Settings.h"
#include "ui/kit/Appearance.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

AppearanceMode g_applied = AppearanceMode::system;

void setLook()
{
    // Fusion goes in first, because the fallback at the end asks the current style for its
    // palette.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    std::optional<Appearance> appearance;
    switch (g_applied.value()) {
    case AppearanceMode::light:
        appearance = Appearance::light;
        break;
    case AppearanceMode::dark:
        appearance = Appearance::dark;
        break;
    case AppearanceMode::system:
        switch (DesktopColorScheme::shared().preference()) {
        case DesktopColorScheme::Preference::dark:
            appearance = Appearance::dark;
            break;
        case DesktopColorScheme::Preference::light:
            appearance = Appearance::light;
            break;
        case DesktopColorScheme::Preference::none:
            break;
        }
        break;
    }
    QApplication::setPalette(appearance ? appearancePalette(*appearance) : QApplication::style()->standardPalette());
}

} // namespace

AppearanceMode AppearanceMode::fromDefaults()
{
    return fromDefaults(Settings::shared());
}

AppearanceMode AppearanceMode::fromDefaults(const Settings& settings)
{
    return fromRawValue(settings.text(QStringLiteral("appearance")).toStdString()).value_or(system);
}

void AppearanceMode::apply(AppearanceMode mode)
{
    // The static's initialiser runs once, so repeated calls add no second connection.
    static const bool following = [] {
        QObject::connect(&DesktopColorScheme::shared(), &DesktopColorScheme::changed, qApp, [] {
            if (g_applied == AppearanceMode::system)
                setLook();
        });
        return true;
    }();
    (void)following;
    // setLook() reads g_applied, so the mode must be stored before the call.
    g_applied = mode;
    setLook();
}

AppearanceMode AppearanceMode::applied()
{
    return g_applied;
}
