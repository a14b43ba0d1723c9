#include "ui/window/DriveContextMenu.h"

#include "core/AppState.h"
#include "platform/ShowInFileManager.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/ColorMenuItems.h"
#include "ui/kit/DriveIcon.h"
#include "ui/kit/MenuText.h"
#include "ui/kit/Palette.h"
#include "ui/window/DriveActions.h"
#include "ui/window/DriveControlsBinder.h"
#include "ui/window/DriveTileView.h"

#include <QActionGroup>
#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

// The icon submenu's style: its item images at their own 30 px rather than the 16 px small icons
// of the application's style, so they stay crisp at every device pixel ratio.
class LargeMenuIcons : public QProxyStyle {
public:
    explicit LargeMenuIcons(QObject* owner) : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
        setParent(owner);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_SmallIconSize)
            return DriveContextMenu::iconImageSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

std::optional<QString> colourId(const Drive& drive)
{
    if (!drive.color)
        return std::nullopt;
    return QString::fromStdString(*drive.color);
}

// The drive as the coordinator holds it now; the menu may have been open for a while.
std::optional<Drive> currentRecord(const QPointer<AppState>& state, int64_t id)
{
    return state ? state->drive(id) : std::nullopt;
}

// Choosing a ticked checkable item unticks it: it is ticked again, and nothing else happens.
template <typename Choose>
void onChosen(QAction* action, Choose choose)
{
    QObject::connect(action, &QAction::triggered, action, [action, choose](bool checked) {
        if (action->isCheckable() && !checked) {
            action->setChecked(true);
            return;
        }
        choose();
    });
}

} // namespace

DriveContextMenu::DriveContextMenu(AppState& state, const Drive& drive, QWidget* parent)
        : QMenu(parent), m_state(&state)
{
    setObjectName(QStringLiteral("driveContextMenu"));
    fillItems(state, drive);
}

DriveContextMenu* DriveContextMenu::open(AppState& state, const Drive& drive, const QPoint& at, QWidget* parent)
{
    // On the window rather than on the view: the view may be rebuilt while the menu is open.
    auto* menu = new DriveContextMenu(state, drive, parent ? parent->window() : nullptr);
    // Deleted once the event that closed it is handled, after the chosen item's action ran.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(at);
    return menu;
}

void DriveContextMenu::attach(AppState& state, DriveTileView& view)
{
    const QPointer<AppState> s(&state);
    const QPointer<DriveTileView> v(&view);
    view.setOnContextMenu([s, v](const Drive& drive, const QPoint& at) {
        if (s)
            open(*s, drive, at, v);
    });
}

void DriveContextMenu::fillItems(AppState& state, const Drive& drive)
{
    const int64_t id = drive.id;
    const bool scanning = state.isScanning(drive);
    const std::optional<MountedVolume> volume = state.mountedVolume(drive);
    const DriveActionHandlers handlers = driveActionHandlers(state);
    const QPointer<AppState> s = m_state;

    addAction(tr("Open"), this, [handlers, id] { handlers.open(id); });
    if (scanning) {
        addAction(tr("Cancel Scan"), this, [handlers, id] { handlers.cancelScan(id); });
    } else {
        QAction* scan =
            addAction(DriveActions::scanTitle(drive.lastScanAt), this, [handlers, id] { handlers.startScan(id); });
        scan->setEnabled(state.isConnected(drive) && !state.isEjecting(id));
    }
    if (volume) {
        const QString mountPoint = QString::fromStdString(volume->url);
        addAction(tr("Show in File Manager"), this, [this, mountPoint] {
            ShowInFileManager::show(mountPoint, QDBusConnection::sessionBus(), {}, m_answerTimeoutMs);
        });
        QAction* eject = addAction(tr("Eject"), this, [handlers, id] { handlers.eject(id); });
        eject->setEnabled(!scanning);
    }
    addSeparator();

    m_color = addMenu(tr("Color"));
    ColorMenuItems::addTo(*m_color, colourId(drive), [s, id](const std::optional<QString>& chosen) {
        if (const std::optional<Drive> d = currentRecord(s, id))
            s->setColor(*d, chosen ? std::optional<std::string>(chosen->toStdString()) : std::nullopt);
    });
    m_icon = addMenu(tr("Icon"));
    fillIconMenu(drive);
    m_manufacturer = addMenu(tr("Manufacturer"));
    fillManufacturerMenu(drive);
    m_group = addMenu(tr("Group"));
    fillGroupMenu(state, drive);
    addSeparator();

    addAction(drive.note.empty() ? tr("Add Note…") : tr("Edit Note…"), this, [s, id] {
        if (const std::optional<Drive> d = currentRecord(s, id))
            s->beginNote(*d);
    });
    addAction(tr("Drive Settings…"), this, [s, id] {
        if (const std::optional<Drive> d = currentRecord(s, id))
            s->setSettingsDrive(*d);
    });
}

void DriveContextMenu::fillIconMenu(const Drive& drive)
{
    // Owned by this menu and made after the submenu, so it goes after the submenu that uses it.
    m_icon->setStyle(new LargeMenuIcons(this));
    // The images show the window of the menu's appearance through their cut-outs.
    const Appearance appearance = bestAppearance(palette()).value_or(Appearance::light);
    const std::optional<QString> colour = colourId(drive);
    const std::optional<QColor> tint = Palette::color(colour);
    const QPointer<AppState> s = m_state;
    const int64_t id = drive.id;
    for (const IconStyle style : IconStyle::allCases()) {
        QAction* item = m_icon->addAction(DriveIcon::image(drive.kind, style, colour, tint, appearance),
                                          plainMenuText(style.displayName()));
        item->setCheckable(true);
        item->setChecked(style == drive.iconStyle);
        onChosen(item, [s, id, style] {
            if (const std::optional<Drive> d = currentRecord(s, id))
                s->setIconStyle(*d, style);
        });
    }
}

void DriveContextMenu::fillManufacturerMenu(const Drive& drive)
{
    auto* choice = new QActionGroup(m_manufacturer);
    const QPointer<AppState> s = m_state;
    const int64_t id = drive.id;
    const auto add = [&](const QString& title, std::optional<Manufacturer> brand) {
        QAction* item = m_manufacturer->addAction(title);
        item->setCheckable(true);
        item->setChecked(brand == drive.manufacturer);
        choice->addAction(item);
        onChosen(item, [s, id, brand] {
            if (const std::optional<Drive> d = currentRecord(s, id))
                s->setManufacturer(*d, brand);
        });
    };
    add(tr("Unknown"), std::nullopt);
    for (const Manufacturer brand : Manufacturer::allCases())
        add(plainMenuText(brand.displayName()), brand);
}

void DriveContextMenu::fillGroupMenu(AppState& state, const Drive& drive)
{
    auto* choice = new QActionGroup(m_group);
    const QPointer<AppState> s = m_state;
    const Drive held = drive;
    for (const AppState::SectionId section : state.sections()) {
        QAction* item = m_group->addAction(plainMenuText(state.sectionName(section)));
        item->setCheckable(true);
        item->setChecked(section == drive.groupId);
        choice->addAction(item);
        // The whole selection moves when this drive is part of it, as the selection stands when
        // the item is chosen.
        onChosen(item, [s, held, section] {
            if (s)
                s->moveDrivesToGroup(s->targetDriveIds(held), section);
        });
    }
    m_group->addSeparator();
    m_group->addAction(tr("New Group…"), this, [s, held] {
        if (s)
            s->startGroupEditor(s->targetDriveIds(held));
    });
}
