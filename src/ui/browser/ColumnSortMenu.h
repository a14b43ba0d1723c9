#pragma once

#include "ui/browser/ColumnSort.h"
#include "ui/kit/GlassRoundButton.h"

#include <QPointer>

class QAction;
class QActionGroup;
class QMenu;
class Settings;

// The toolbar's round "Sort By" button and its menu: the six keys of the column browser (one
// ticked), a divider and "Descending". A choice writes its setting at once; the ticks follow the
// settings, whoever writes them. A stored key that names none ticks no key.
class ColumnSortMenu : public GlassRoundButton {
    Q_OBJECT
public:
    explicit ColumnSortMenu(Settings& settings, QWidget* parent = nullptr);

    QMenu* items() const { return m_menu; }
    QAction* keyItem(ColumnSort key) const;
    QAction* descendingItem() const { return m_descending; }

private:
    // Ticks from the settings, without writing them back.
    void populate();

    QPointer<Settings> m_settings;
    QMenu* m_menu;
    QActionGroup* m_keys;
    QAction* m_descending;
};
