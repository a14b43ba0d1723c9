#pragma once

#include <QString>

// File-name order as a file manager shows it, the same in every locale: letters compared without
// case, runs of digits compared as numbers ("disk 2" before "Disk 10").
int naturalCompare(const QString& a, const QString& b);
