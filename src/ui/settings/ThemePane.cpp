/*
 * Shows two pickers, for the appearance and the app icon, each tied to one settings key. Their
 * selection is read from the settings once, at construction. From then on a click runs the other
 * way: it is compared with the stored text, written if different, and then applied to the running
 * program.
 */
#include "ui/settings/ThemePane.h"

#include "platform/Settings.h"
#include "ui/kit/AppIconChoice.h"
#include "ui/kit/AppearanceMode.h"
#include "ui/kit/GlassTextPicker.h"
#include "ui/settings/SettingsBox.h"
#include "ui/settings/SettingsRow.h"

#include <QVBoxLayout>

namespace {

// Each key is used for reading and for writing, so both must go through the same constant.
const QString appearanceKey = QStringLiteral("appearance");
const QString appIconKey = QStringLiteral("appIcon");

} // namespace

ThemePane::ThemePane(Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_appearance(new GlassTextPicker({{QStringLiteral("system"), tr("Automatic")},
                                        {QStringLiteral("light"), tr("Light")},
                                        {QStringLiteral("dark"), tr("Dark")}}))
    , m_appIcon(new GlassTextPicker({{QStringLiteral("blue"), tr("Blue")}, {QStringLiteral("neon"), tr("Neon")}}))
{
    setObjectName(QStringLiteral("themePane"));
    // The stored texts as they are: one that names no choice shows no pill.
    m_appearance->setSelection(m_settings.text(appearanceKey, QStringLiteral("system")));
    // The default has to match the one in the click handler below. If they differed, a click on
    // the segment shown while nothing is stored would count as a change.
    m_appIcon->setSelection(m_settings.text(appIconKey, QStringLiteral("blue")));

    // A click reports the selected segment too: only a different text is a change.
    connect(m_appearance, &GlassTextPicker::chosen, this, [this](const QString& id) {
        if (id == m_settings.text(appearanceKey, QStringLiteral("system")))
            return;
        // With nothing stored, a click on "Automatic" equals the default and has returned above,
        // so the key stays unset; "Dark" is stored and then applied.
        m_settings.setValue(appearanceKey, id);
        // An id that names no mode is applied as the system's appearance.
        AppearanceMode::apply(AppearanceMode::fromRawValue(id.toStdString()).value_or(AppearanceMode::system));
    });
    connect(m_appIcon, &GlassTextPicker::chosen, this, [this](const QString& id) {
        if (id == m_settings.text(appIconKey, QStringLiteral("blue")))
            return;
        m_settings.setValue(appIconKey, id);
        // Every id other than "neon" gives the blue icon, so a third choice in the picker needs
        // its own case here.
        AppIconChoice::apply(id == QLatin1String("neon") ? AppIconChoice::neon : AppIconChoice::blue);
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(26);
    // The pickers were made without a parent; the row's layout takes them in, and through row, box
    // and column they come to belong to this pane.
    column->addWidget(new SettingsBox(std::nullopt, std::nullopt,
                                      {new SettingsRow(tr("Appearance"), std::nullopt, m_appearance)}));
    column->addWidget(new SettingsBox(
        std::nullopt,
        tr("Shown in the taskbar and the app switcher. The File Manager and the application menu always show the "
           "blue icon."),
        {new SettingsRow(tr("App Icon"), std::nullopt, m_appIcon)}));
}
