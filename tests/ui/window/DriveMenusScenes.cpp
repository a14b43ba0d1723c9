// The drive context menu on a card, and the toolbar's add and sort menus, for the screenshot program.

#include "ui/shots/Scene.h"
#include "ui/shots/SceneWorld.h"

#include "catalog/Database.h"
#include "core/AppState.h"
#include "core/Scheduler.h"
#include "platform/Settings.h"
#include "support/CoreFakes.h"
#include "ui/browser/ColumnSortMenu.h"
#include "ui/kit/ControlBackground.h"
#include "ui/window/AddMenu.h"
#include "ui/window/DriveCard.h"
#include "ui/window/DriveContextMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

class World : public SceneWorld {
public:
    static MountedVolume volume(const std::string& uuid, const std::string& name, int64_t capacity)
    {
        MountedVolume v;
        v.url = "/media/user/" + name;
        v.uuid = uuid;
        v.name = name;
        v.capacity = capacity;
        v.detectedKind = DriveKind::ssd;
        v.suggestedIcon = IconStyle::t7;
        return v;
    }
};

// A connected drive on a card, its context menu open beside it and `submenu` open from it.
QWidget* cardWithMenu(const QString& submenu)
{
    auto* world = new World;
    const MountedVolume v = World::volume("P", "Photos", 2'000'000'000'000);
    const int64_t id = world->db->addDrive(v, Manufacturer::samsung, std::nullopt);
    world->db->setColor(id, "teal");
    world->db->createGroup("Travel");
    world->db->createGroup("Rock & Roll");
    world->watcher.mountedAtStart.push_back(v);
    AppState& state = world->start();

    auto* window = new QWidget;
    world->setParent(window);
    window->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(24, 24, 24, 24);
    auto* card = new DriveCard(1);
    card->setDrive(*state.drive(id));
    card->setConnected(true);
    card->setFixedSize(230, card->heightForWidth(230));
    column->addWidget(card, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch();
    window->resize(270, 300);
    DriveContextMenu::attach(state, *card);
    window->show();

    const QPoint at(card->width() / 2, 40);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, card->mapToGlobal(at));
    QApplication::sendEvent(card, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return window;
    for (QAction* action : menu->actions()) {
        if (action->text() == submenu) {
            menu->setActiveAction(action);
            // The keyboard's way into a submenu opens it at once.
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(menu, &right);
        }
    }
    return window;
}

// Paints the glass's shadow beneath its button, as the toolbar row does.
class GlassHost : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        ControlBackground::paintOutsides(painter, this);
    }
};

} // namespace

CK_SCENE(drive_menu_icon)
{
    return cardWithMenu(QStringLiteral("Icon"));
}

CK_SCENE(drive_menu_color)
{
    return cardWithMenu(QStringLiteral("Color"));
}

// The add menu open under its button: two volumes, a disk image, and volumes ignored before.
// The "+" button alone, its menu open below it.
static QWidget* addMenuOpen(World* world, AppState& state)
{
    auto* window = new GlassHost;
    world->setParent(window);
    window->setAutoFillBackground(true);
    auto* button = new AddMenu(state, window);
    button->move(23, 10);
    window->resize(78, 52);
    window->show();
    button->items()->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
    return window;
}

CK_SCENE(add_menu_volumes)
{
    auto* world = new World;
    world->watcher.mountedAtStart = {World::volume("B", "Backup", 2'000'000'000'000),
                                     World::volume("T", "Tom & Jerry", 500'107'862'016)};
    MountedVolume image = World::volume("I", "Installer", 5'120'000'000);
    image.isDiskImage = true;
    world->watcher.mountedAtStart.push_back(image);
    world->db->ignoreVolume(World::volume("O", "Old Card", 64'000'000'000));
    AppState& state = world->start();

    return addMenuOpen(world, state);
}

// Names that would turn themselves or their item around: an override before "gnp.exe" (a disk
// image, so words follow the name), a right-to-left label and a label with a line break; a card
// of the first beside the button.
CK_SCENE(add_menu_right_to_left)
{
    auto* world = new World;
    MountedVolume spoof = World::volume("S", "\u202egnp.exe", 5'120'000'000);
    spoof.isDiskImage = true;
    world->watcher.mountedAtStart = {spoof, World::volume("H", "\u05d2\u05d9\u05d1\u05d5\u05d9 2024", 2'000'000'000'000),
                                     World::volume("L", "Top\nBottom", 500'107'862'016)};
    const int64_t id = world->db->addDrive(World::volume("C", "\u202egnp.exe", 1'000'000'000'000), std::nullopt,
                                           std::nullopt);
    AppState& state = world->start();

    auto* window = new GlassHost;
    world->setParent(window);
    window->setAutoFillBackground(true);
    auto* button = new AddMenu(state, window);
    button->move(23, 10);
    auto* card = new DriveCard(1, window);
    card->setDrive(*state.drive(id));
    card->setFixedSize(230, card->heightForWidth(230));
    card->move(340, 10);
    window->resize(590, 300);
    window->show();
    button->items()->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
    return window;
}

// A volume whose name is 250 bytes long beside a short one: its item is shortened in its middle
// and the menu keeps its usual width.
CK_SCENE(add_menu_long_name)
{
    auto* world = new World;
    world->watcher.mountedAtStart = {World::volume("B", "Backup", 2'000'000'000'000),
                                     World::volume("L", "Start" + std::string(242, 'n') + "End", 500'107'862'016)};
    AppState& state = world->start();

    return addMenuOpen(world, state);
}

// The button alone, at rest and hovered.
CK_SCENE(add_menu_button)
{
    auto* world = new World;
    AppState& state = world->start();
    auto* window = new GlassHost;
    world->setParent(window);
    window->setAutoFillBackground(true);
    auto* rest = new AddMenu(state, window);
    rest->move(23, 10);
    auto* hovered = new AddMenu(state, window);
    hovered->move(69, 10);
    window->resize(124, 52);
    window->show();
    QEnterEvent enter(QPointF(15, 15), QPointF(15, 15), hovered->mapToGlobal(QPointF(15, 15)));
    QApplication::sendEvent(hovered, &enter);
    return window;
}

// The sort menu open under its button, beside the add menu: newest changes first.
CK_SCENE(sort_menu_open)
{
    auto* world = new World;
    world->settings->setValue(QStringLiteral("columnsSort"), QStringLiteral("modified"));
    world->settings->setValue(QStringLiteral("columnsSortDescending"), true);
    AppState& state = world->start();
    auto* window = new GlassHost;
    world->setParent(window);
    window->setAutoFillBackground(true);
    auto* button = new ColumnSortMenu(*world->settings, window);
    button->move(23, 10);
    (new AddMenu(state, window))->move(69, 10);
    window->resize(190, 250);
    window->show();
    button->items()->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
    return window;
}
