#pragma once

#include <string>

// The user's folders as the bytes the system gives: a path that is not valid UTF-8 would come
// back from a QString as another folder.

// $HOME, else the account's entry; "/" when neither is known.
std::string homeFolder();
// An XDG base folder: `variable` when it holds an absolute path (the base directory
// specification ignores a relative one), else `belowHome` in the home folder; no slash at the end.
std::string xdgBaseFolder(const char* variable, const char* belowHome);
