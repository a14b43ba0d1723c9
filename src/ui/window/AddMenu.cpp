/*
 * Builds the plus button's menu from the application state each time it is about to open, so the
 * items match the volumes and ignored drives of that moment. The items hold a guarded pointer to
 * the state and copies of what they need, and they check both again when triggered, because drives
 * can come and go while the menu is open.
 */
#include "ui/window/AddMenu.h"

#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "ui/kit/MenuText.h"
#include "ui/kit/ShortenedMenuItems.h"

#include <QMenu>

#include <algorithm>
#include <vector>

AddMenu::AddMenu(AppState& state, QWidget* parent)
        : GlassRoundButton(QStringLiteral("plus"), GlyphTint::accent, parent), m_state(&state), m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("addMenu"));
    setToolTip(tr("Add a drive or create a group"));
    setAccessibleName(tr("Add"));
    // A volume's name may be as long as a file name: its item is shortened, never the menu widened.
    ShortenedMenuItems::apply(*m_menu);
    setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &AddMenu::rebuild);
}

QString AddMenu::volumeLabel(const MountedVolume& volume)
{
    QString label =
        isolatedName(volume.name) + QStringLiteral(" — ") + SizeFormat::byteCount(volume.capacity);
    if (volume.isDiskImage)
        label += tr(" (disk image)");
    return label;
}

void AddMenu::rebuild()
{
    // clear() also deletes the actions the menu owns, so no item of the previous opening survives
    // with outdated captures.
    m_menu->clear();
    if (!m_state)
        return;
    const QPointer<AppState> s = m_state;
    m_menu->addAction(tr("Add Drive…"), this, [s] {
        if (s)
            s->addDriveFromPanel();
    });
    const std::vector<MountedVolume> volumes = s->unarchivedVolumes();
    // The heading is a disabled action: it shows as a label and cannot be triggered.
    QAction* heading = m_menu->addAction(volumes.empty() ? tr("No other drives connected") : tr("Connected drives"));
    heading->setEnabled(false);
    for (const MountedVolume& volume : volumes) {
        // The volume is captured by value, since the list it comes from ends with this method
        // while the item lives on.
        m_menu->addAction(plainMenuText(volumeLabel(volume)), this, [s, volume] {
            if (!s)
                return;
            // Added meanwhile, or gone: the item no longer stands for a volume to add.
            const std::vector<MountedVolume> now = s->unarchivedVolumes();
            // Matched by uuid, not by name or position, so a renamed volume is still found and
            // another one with the same name is not mistaken for it.
            if (std::any_of(now.begin(), now.end(), [&](const MountedVolume& v) { return v.uuid == volume.uuid; }))
                s->addVolume(volume);
        });
    }
    if (!s->ignored().empty()) {
        m_menu->addAction(tr("Ask Again for Ignored Drives"), this, [s] {
            if (s)
                s->askAgainForIgnored();
        });
    }
    m_menu->addSeparator();
    m_menu->addAction(tr("New Group…"), this, [s] {
        if (!s)
            return;
        const std::set<int64_t>& selected = s->selectedDrives();
        // The new group starts with the drives selected when the item is triggered, not when the
        // menu was filled; the set hands them over in ascending id order.
        s->startGroupEditor(std::vector<int64_t>(selected.begin(), selected.end()));
    });
}
