#pragma once

#include <QString>

// File-name order as a file manager shows it, the same in every locale: letters compared without
// case, runs of digits compared as numbers ("disk 2" before "Disk 10").
int naturalCompare(const QString& a, const QString& b);

#include <string>

// A key per name for sorting many names: keys compare (as std::u32string) exactly as
// naturalCompare compares their names, except where two runs of digits of different scripts
// meet at the same place, which the key orders by script rather than by value.
std::u32string naturalSortKey(const QString& name);
