// Scenes of the new-drive notice for the screenshot program.

#include "ui/shots/Scene.h"

#include "ui/settings/ConnectFlag.h"
#include "ui/settings/NewDrivePrompt.h"
#include "volumes/MountedVolume.h"

#include <QDialog>
#include <QLabel>

#include <functional>

namespace {

// Kept for the program's life: the notice's panel belongs to it.
ConnectFlag* notice(const std::string& name)
{
    static ConnectFlag* flag = new ConnectFlag;
    MountedVolume volume;
    volume.url = "/media/user/" + name;
    volume.uuid = "scene";
    volume.name = name;
    volume.capacity = 2'000'000'000'000;
    volume.filesystem = "exfat";
    volume.detectedKind = DriveKind::ssd;
    flag->show(volume, [](ConnectFlag::Choice) {});
    return flag;
}

} // namespace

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
