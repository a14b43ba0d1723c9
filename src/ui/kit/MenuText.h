#pragma once

#include <QString>

// A text that comes from data (a drive's, a group's, a brand's or a volume's name) as a menu item
// shows it literally: menus read "&" as the mark of the next letter's shortcut, so every "&" is
// doubled.
inline QString plainMenuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
