#pragma once

#include <string>

// Whether a folder can take the files the program writes into it: it is a folder (or does not
// exist yet and can be made inside the nearest folder that does), and it can be written. A regular
// file, a path under one, a read-only mount or a folder without write permission cannot. Reads
// the file system, so never on the GUI thread: the folder may lie on a sleeping drive.
namespace WritableFolder {

enum class Problem {
    none,
    notAFolder,
    cannotBeWritten,
};

Problem problem(const std::string& path);

} // namespace WritableFolder
