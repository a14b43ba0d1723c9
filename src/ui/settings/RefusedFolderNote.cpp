/*
 * Combines two findings into one warning label. Settings is asked in follow() whether it refuses
 * the stored text, and what the disk said arrives through setFolderProblem and is kept in
 * m_problem. The constructor, a change of the key and a new finding all end in follow(), which
 * rebuilds text and visibility from scratch.
 */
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
    SettingsText::tint(this, ThemeColors::current().warning, this);
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& changed) {
        if (changed != m_key)
            return;
        // Said of the value before: the new one is looked at afresh.
        m_problem = WritableFolder::Problem::none;
        follow();
    });
    follow();
}

void RefusedFolderNote::setFolderProblem(WritableFolder::Problem problem)
{
    m_problem = problem;
    follow();
}

void RefusedFolderNote::follow()
{
    const QString fallback = tr("Thumbnails are kept in the default folder until you choose another.");
    QString why;
    // A refusal comes first, so m_problem counts only for a value that Settings accepts. With
    // neither, `why` stays empty and the note hides.
    if (m_settings.refusesFolder(m_key))
        why = tr("The thumbnails folder in the settings couldn't be used.");
    else if (m_problem == WritableFolder::Problem::notAFolder)
        why = tr("The thumbnails location in the settings is not a folder.");
    else if (m_problem == WritableFolder::Problem::cannotBeWritten)
        why = tr("The thumbnails folder in the settings cannot be written.");
    setText(why.isEmpty() ? QString() : why + u' ' + fallback);
    setVisible(!why.isEmpty());
}

void RefusedFolderNote::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The tint sets this label's own palette, which raises PaletteChange again. Qt ignores a
    // palette equal to the present one, so this ends once the resolved colour stays the same.
    if (event->type() == QEvent::PaletteChange)
        SettingsText::tint(this, ThemeColors::current().warning, this);
}
