#pragma once

#include "catalog/Date.h"

#include <QString>

struct Drive;

// The one-line status of a drive's card or row: "Connected · Last scan 3 hours ago · 12,345 files",
// or "Offline · not scanned yet" before the first scan. The date is told relative to `now`.
QString driveStatusLine(const Drive& drive, bool connected, Date now);

// The line as a card wraps it: each ordinary space after a digit becomes a no-break space, so a
// count, or the "—" of an unknown one, never parts from the word it counts ("3,846 files", "1
// minute ago") at a line's end.
QString keepCountsWithWords(QString line);
