#pragma once

#include <QString>

// The preview of archived files.
class QuickLook {
public:
    // The folder of temporary preview files: private to this user, removed at quit.
    static QString previewFolder();
    // Deletes the preview folder with everything in it; nothing happens when it is missing or
    // is not a folder of this user (a link planted there is left alone).
    static void removePreviewFolder();
};
