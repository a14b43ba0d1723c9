#pragma once

#include <QIcon>
#include <QString>

struct Entry;
class TypeRegistry;

// The icon of an archived entry's file type, looked up once per type identifier for the process:
// the icon theme's icon of the MIME type, else its generic icon, else one of our own (folder,
// image, video, audio, text, archive, generic) by what the type conforms to. An identifier that
// nothing knows takes the folder or generic icon and keeps it under its own key. Main thread only.
QIcon fileIcon(const Entry& entry);
// The same over another type registry (for tests); the cache is shared.
QIcon fileIcon(const Entry& entry, const TypeRegistry& registry);

// The identifier an entry's icon is kept under: its type, else the folder or the plain data type.
QString fileIconKey(const Entry& entry);
