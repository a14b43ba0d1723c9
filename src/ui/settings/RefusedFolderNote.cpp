#include "ui/settings/RefusedFolderNote.h"

#include "platform/Settings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/SettingsText.h"

#include <QEvent>

RefusedFolderNote::RefusedFolderNote(Settings& settings, QString key, QWidget* parent)
    : QLabel(parent)
    , m_settings(settings)
    , m_key(std::move(key))
{
    setObjectName(QStringLiteral("refusedFolderNote"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(Theme::font(11));
    setText(tr("The thumbnails folder in the settings couldn't be used. Thumbnails are kept in the default "
               "folder until you choose another."));
    SettingsText::tint(this, ThemeColors::current().warning, this);
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& changed) {
        if (changed == m_key)
            follow();
    });
    follow();
}

void RefusedFolderNote::follow()
{
    setVisible(m_settings.refusesFolder(m_key));
}

void RefusedFolderNote::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        SettingsText::tint(this, ThemeColors::current().warning, this);
}
