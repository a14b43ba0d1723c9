#pragma once

#include <QString>

class QMenu;

// A menu whose items never run wide with a long name: an item whose text is wider than the
// widest text allowed is drawn with the text shortened in its middle (a name's start and end both
// stay), and the menu is as wide as that. The item's own text stays whole, so it is what a screen
// reader hears, and pointing at a shortened item shows the whole text as its tooltip.
namespace ShortenedMenuItems {

// The widest text of an item: 400, less on a screen too narrow for a menu of that.
int widest(const QMenu& menu);

// Gives the menu this look; the menu owns what it needs for it.
void apply(QMenu& menu);

// An item's text as the menu draws it (its shortcut marks resolved).
QString shownText(const QMenu& menu, const QString& text);

} // namespace ShortenedMenuItems
