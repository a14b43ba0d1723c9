#include "ui/browser/ColumnSortMenu.h"

#include "platform/Settings.h"

#include <QActionGroup>
#include <QMenu>
#include <QSignalBlocker>

ColumnSortMenu::ColumnSortMenu(Settings& settings, QWidget* parent)
        : GlassRoundButton(QStringLiteral("arrow.up.arrow.down"), GlyphTint::text, parent), m_settings(&settings),
          m_menu(new QMenu(this)), m_keys(new QActionGroup(this)), m_descending(nullptr)
{
    setObjectName(QStringLiteral("columnSortMenu"));
    setAccessibleName(tr("Sort By"));
    setToolTip(tr("Sort the columns"));
    setMenu(m_menu);

    m_keys->setExclusive(true);
    for (const ColumnSort key : ColumnSorting::all) {
        QAction* item = m_menu->addAction(ColumnSorting::title(key));
        item->setCheckable(true);
        item->setData(ColumnSorting::raw(key));
        m_keys->addAction(item);
    }
    m_menu->addSeparator();
    m_descending = m_menu->addAction(tr("Descending"));
    m_descending->setCheckable(true);

    // Only the user's choices write; populating runs with the signals blocked.
    connect(m_keys, &QActionGroup::triggered, this, [this](QAction* item) {
        if (m_settings)
            m_settings->setValue(ColumnSorting::sortKey(), item->data().toString());
    });
    connect(m_descending, &QAction::triggered, this, [this](bool checked) {
        if (m_settings)
            m_settings->setValue(ColumnSorting::descendingKey(), checked);
    });
    connect(&settings, &Settings::valueChanged, this, [this](const QString& key) {
        if (key == ColumnSorting::sortKey() || key == ColumnSorting::descendingKey())
            populate();
    });
    populate();
}

QAction* ColumnSortMenu::keyItem(ColumnSort key) const
{
    return m_keys->actions().value(static_cast<int>(key));
}

void ColumnSortMenu::populate()
{
    if (!m_settings)
        return;
    // The stored text itself, not the key readers fall back to: an unknown one ticks nothing.
    const QString stored = m_settings->text(ColumnSorting::sortKey(), ColumnSorting::raw(ColumnSort::name));
    // The items themselves must signal: the group tracks its checked one through them (it keeps
    // the user from unticking that one). Setting a tick never triggers, so nothing is written.
    const QSignalBlocker blockKeys(m_keys);
    for (QAction* item : m_keys->actions())
        item->setChecked(item->data().toString() == stored);
    const QSignalBlocker blockDescending(m_descending);
    m_descending->setChecked(m_settings->boolean(ColumnSorting::descendingKey(), false));
}
