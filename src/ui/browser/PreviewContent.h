#pragma once

#include "ui/browser/QuickLook.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class TypeRegistry;

// What the preview panel shows of a resolved item, decoded away from the GUI thread.
struct PreviewContent {
    // A photo or a stored thumbnail, at most the size asked for.
    QImage image;
    // The image was made smaller to fit: a larger room would show more of it.
    bool reduced = false;
    // The start of a text file, as read.
    std::optional<QString> text;
    // Neither: the panel shows the item's icon (a folder's for a folder).
    bool folder = false;

    // The most of a text file read.
    static constexpr qint64 textLimit = 256 * 1024;

    // Reads the live file through its descriptor (never by its path) or decodes the stored
    // thumbnail; a picture fits inside `area`, the room the panel has for it in device pixels.
    static PreviewContent decode(const QuickLook::Preview& preview, QSize area, const TypeRegistry& types);
    // Makes a picture larger than `area` smaller to fit it, keeping its shape; gives whether it
    // then reaches an edge of the area (a larger one may show more of it).
    static bool fitInto(QImage& image, QSize area);
    // At most `textLimit` bytes from the start of the file as UTF-8 text (bad sequences become the
    // replacement character); none when they hold a NUL or cannot be read.
    static std::optional<QString> readText(int fd);
};
