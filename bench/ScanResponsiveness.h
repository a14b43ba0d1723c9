#pragma once

#include "catalog/DriveKind.h"

#include <optional>
#include <string>

// How late the window's event loop runs while the coordinator scans `tree` into
// a catalog in `catalogFolder` and handles the scan's end: a timer ticking
// every 10 ms on the main thread, with reads of the drives and groups in the
// window's stead when no window is up; prints the worst and typical lateness. The drive has `kind` (none: as detected for a volume that
// tells nothing). With `window`, the main window with its sidebar and task list is up meanwhile,
// and the tray's menu follows (the application must then be a QApplication).
int runResponsiveness(const std::string& tree, const std::string& catalogFolder, std::optional<DriveKind> kind,
                      bool window);
