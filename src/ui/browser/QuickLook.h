#pragma once

#include <QString>
#include <QUrl>

#include <optional>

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

    // What the panel shows: a file or folder and its title, both fixed when the item is made.
    struct Item {
        std::optional<QUrl> previewItemURL;
        std::optional<QString> previewItemTitle;
        friend bool operator==(const Item&, const Item&) = default;
    };
    // The item last shown; none until one is.
    static const std::optional<Item>& item();
    // Closes a shown panel (the item is not looked at); else, without an item, beeps; else shows
    // the item. Until the panel is built, showing only keeps the item.
    static void toggle(const std::optional<Item>& item);
    // Only while the panel is shown: closes it without an item, else shows the item when its URL
    // differs from the one shown.
    static void update(const std::optional<Item>& item);
};
