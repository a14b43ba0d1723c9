#pragma once

#include <QString>
#include <QStringList>

// The About dialog: the application's name, icon and version, and credits for the software it
// is built on.
namespace AboutPanel {

// Brings the application forward and shows the dialog (the one already open, if any).
void show();

// One line per library the program links, with the licence of the build it runs with.
QStringList credits();

} // namespace AboutPanel
