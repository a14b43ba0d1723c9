// Scenes of the new-drive notice for the screenshot program.

#include "support/FailureBound.h"
#include "ui/shots/PaintedScene.h"
#include "ui/shots/Scene.h"

#include "platform/WindowCompositing.h"
#include "ui/settings/ConnectFlag.h"
#include "ui/settings/FlagCard.h"
#include "ui/settings/FlagPanel.h"
#include "ui/settings/MenuBarView.h"
#include "ui/settings/NoticeCloseButton.h"
#include "ui/kit/TechButton.h"
#include "ui/settings/NewDrivePrompt.h"
#include "volumes/MountedVolume.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <functional>

namespace {

MountedVolume sceneVolume(const std::string& name, int64_t capacity, const char* filesystem,
                          std::optional<DriveKind> kind, std::optional<Manufacturer> maker, IconStyle icon)
{
    MountedVolume volume;
    volume.url = "/media/user/" + name;
    volume.uuid = "scene";
    volume.name = name;
    volume.capacity = capacity;
    volume.filesystem = filesystem;
    volume.detectedKind = kind;
    volume.manufacturer = maker;
    volume.suggestedIcon = icon;
    return volume;
}

// Kept for the program's life: the notice's window belongs to it. Drawn as where the window
// system composites, unless the scene says otherwise.
ConnectFlag* notice(const MountedVolume& volume, bool composites = true)
{
    static ConnectFlag* flag = new ConnectFlag;
    WindowCompositing::override(&composites);
    flag->show(volume, [](ConnectFlag::Choice) {});
    WindowCompositing::override(nullptr);
    return flag;
}

ConnectFlag* notice(const std::string& name)
{
    return notice(sceneVolume(name, 2'000'000'000'000, "exfat", DriveKind::ssd, std::nullopt, IconStyle::auto_));
}

MountedVolume t7()
{
    return sceneVolume("T7 Shield", 2'000'000'000'000, "exfat", DriveKind::ssd, Manufacturer::samsung, IconStyle::t7);
}

} // namespace

CK_SCENE(notice_t7)
{
    return notice(t7())->panel();
}

// A name without a space anywhere: cut in the second line, inside the card.
CK_SCENE(notice_long_name)
{
    return notice(sceneVolume("Archiv_Fotografie_und_Videoprojekte_2019_bis_2024_Sicherung_B", 4'000'000'000'000,
                              "ext4", DriveKind::hdd, Manufacturer::westernDigital, IconStyle::myPassport))
        ->panel();
}

CK_SCENE(notice_sd_card)
{
    return notice(sceneVolume("EOS_DIGITAL", 128'000'000'000, "vfat", std::nullopt, Manufacturer::sandisk, IconStyle::sd))
        ->panel();
}

CK_SCENE(notice_close_hovered)
{
    FlagPanel* panel = notice(t7())->panel();
    NoticeCloseButton* close = panel->card()->closeButton();
    const QPointF middle = QRectF(close->rect()).center();
    QEnterEvent enter(middle, close->mapTo(panel, middle), close->mapToGlobal(middle));
    QCoreApplication::sendEvent(close, &enter);
    return panel;
}

CK_SCENE(notice_add_focused)
{
    // Clicked into, then Tab pressed: the ring shows.
    FlagPanel* panel = notice(t7())->panel();
    panel->activateWindow();
    if (!QTest::qWaitForWindowActive(panel, failureBoundMs))
        qWarning("the notice was not activated");
    panel->card()->addButton()->setFocus(Qt::TabFocusReason);
    return panel;
}

// Where nothing composites: the card alone, opaque, edged, without a shadow.
CK_SCENE(notice_opaque)
{
    return notice(t7(), false)->panel();
}

// A label with a line break, a byte that is no UTF-8 and a right-to-left override: the question
// around it must read in order.
CK_SCENE(notice_hostile_label)
{
    return notice("Bad\nL\xff\u202eRTL")->panel();
}

namespace {

// A question as its runner would show it: drawn once, kept as a picture for the program's life.
QWidget* pictureOf(const std::function<void(const NewDrivePrompt::Runner&)>& ask)
{
    auto* picture = new QLabel;
    ask([picture](QDialog& dialog) {
        dialog.adjustSize();
        const QPixmap drawn = dialog.grab();
        picture->setPixmap(drawn);
        picture->setFixedSize(drawn.deviceIndependentSize().toSize());
        return int(QDialog::Rejected);
    });
    return picture;
}

// The details question with its Icon pop-up open, the list drawn where it stands over the alert.
QWidget* detailsWithIconsOpen()
{
    auto* picture = new QLabel;
    NewDrivePrompt::askDetails(t7(), false, [picture](QDialog& dialog) {
        dialog.show();
        QCoreApplication::processEvents();
        auto* icon = dialog.findChild<QComboBox*>(QStringLiteral("icon"));
        icon->showPopup();
        QCoreApplication::processEvents();
        QWidget* list = icon->view()->window();
        const QRect alert = dialog.frameGeometry();
        const QRect whole = alert.united(list->frameGeometry());
        QPixmap drawn(whole.size() * dialog.devicePixelRatio());
        drawn.setDevicePixelRatio(dialog.devicePixelRatio());
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.drawPixmap(alert.topLeft() - whole.topLeft(), dialog.grab());
        painter.drawPixmap(list->geometry().topLeft() - whole.topLeft(), list->grab());
        painter.end();
        icon->hidePopup();
        picture->setPixmap(drawn);
        picture->setFixedSize(whole.size());
        return int(QDialog::Rejected);
    });
    return picture;
}

MountedVolume cardVolume()
{
    MountedVolume volume;
    volume.url = "/media/user/EOS_DIGITAL";
    volume.uuid = "scene";
    volume.name = "EOS_DIGITAL";
    volume.capacity = 128'000'000'000;
    volume.detectedKind = DriveKind::ssd;
    volume.manufacturer = Manufacturer::sandisk;
    volume.suggestedIcon = IconStyle::sd;
    return volume;
}

} // namespace

CK_SCENE(prompt_details_with_date)
{
    return pictureOf([](const NewDrivePrompt::Runner& run) { NewDrivePrompt::askDetails(cardVolume(), true, run); });
}

CK_SCENE(prompt_time_machine)
{
    return pictureOf([](const NewDrivePrompt::Runner& run) { NewDrivePrompt::timeMachineNotice(QStringLiteral("Backup"), run); });
}

CK_SCENE(prompt_details_icons_open)
{
    return detailsWithIconsOpen();
}

CK_SCENE(prompt_purchase_date)
{
    return pictureOf([](const NewDrivePrompt::Runner& run) { NewDrivePrompt::askPurchaseDate(t7(), run); });
}

namespace {

// A desktop whose panel (at the top or at the bottom) reserves no strip, so the tray icon lies in
// the available area: the notice placed for it keeps clear of the icon it points at. Drawn where
// nothing composites: the card alone, opaque.
QWidget* noticeOnDesktop(bool bottom)
{
    const QSize desktop(900, 300);
    constexpr int panelHeight = 28;
    const QRect panel = bottom ? QRect(0, desktop.height() - panelHeight, desktop.width(), panelHeight)
                               : QRect(0, 0, desktop.width(), panelHeight);
    const QRect icon(600, panel.top() + 4, 20, 20);
    auto* scene = new PaintedScene(desktop, [panel, icon](QPainter& painter, Appearance look) {
        const bool dark = look == Appearance::dark;
        painter.fillRect(painter.viewport(), dark ? QColor(0x30, 0x3A, 0x48) : QColor(0x9F, 0xB6, 0xCD));
        painter.fillRect(panel, dark ? QColor(0x18, 0x18, 0x1A) : QColor(0xEE, 0xEE, 0xF0));
        painter.setPen(dark ? QColor(0x3B, 0x3B, 0x3F) : QColor(0xC8, 0xC8, 0xCC));
        painter.drawLine(panel.bottomLeft(), panel.bottomRight());
        MenuBarView::icon().paint(&painter, icon);
    });
    auto* card = new FlagCard(t7(), scene);
    card->setOpaque(true);
    card->resize(card->sizeHint());
    card->move(ConnectFlag::position(icon, card->size(), {}, QRect(QPoint(0, 0), desktop)));
    scene->show();
    return scene;
}

} // namespace

// The tray at the top, reserving nothing: the card just below the icon.
CK_SCENE(notice_under_tray_top)
{
    return noticeOnDesktop(false);
}

// The tray at the bottom, reserving nothing: the card just above the icon.
CK_SCENE(notice_under_tray_bottom)
{
    return noticeOnDesktop(true);
}
