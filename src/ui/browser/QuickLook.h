#pragma once

#include <QString>

class QWidget;

// The preview of archived files.
class QuickLook {
public:
    // The folder of temporary preview files: private to this user, removed at quit.
    static QString previewFolder();
    // Deletes the preview folder with everything in it; nothing happens when it is missing or
    // is not a folder of this user (a link planted there is left alone).
    static void removePreviewFolder();

    // The preview panel window, once one has been made; held weakly, so a closed and deleted
    // panel reads as none.
    static QWidget* panel();
    static void setPanel(QWidget* panel);
    // The panel exists and is shown.
    static bool isPanelVisible();
    // Hides the panel when it is shown; nothing otherwise.
    static void closePanel();
};
