// Scenes of the new-drive notice for the screenshot program.

#include "ui/shots/Scene.h"

#include "ui/settings/ConnectFlag.h"
#include "volumes/MountedVolume.h"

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
