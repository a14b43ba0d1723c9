/*
 * Turns an entry into an icon in two steps: the entry gives a string key, and the key gives an
 * icon through a process-wide cache. On a miss the icon theme is asked first, then the bundled
 * drawings by type conformance. The cache and the look-up call each other, so a key that falls
 * back to another one shares that one's icon.
 */
#include "ui/kit/FileIcon.h"

#include "catalog/Entry.h"
#include "platform/TypeRegistry.h"

#include <QCoreApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QThread>

namespace {

using Base = TypeRegistry::BaseType;

QHash<QString, QIcon>& iconCache()
{
    static QHash<QString, QIcon> icons;
    return icons;
}

QIcon bundled(const char* name)
{
    // A second cache, by drawing name: types that end at the same drawing share one QIcon.
    static QHash<QString, QIcon> icons;
    const QString key = QString::fromLatin1(name);
    auto found = icons.find(key);
    if (found == icons.end())
        found = icons.insert(key, QIcon(QStringLiteral(":/fileicons/%1.svg").arg(key)));
    return *found;
}

QIcon themed(const QString& name)
{
    // A null icon tells the caller to go on to its next choice.
    if (name.isEmpty() || !QIcon::hasThemeIcon(name))
        return {};
    return QIcon::fromTheme(name);
}

// Our own icon for a type, by what it conforms to.
QIcon bundledFor(const std::string& identifier, const TypeRegistry& registry)
{
    if (identifier == TypeRegistry::folderIdentifier)
        return bundled("folder");
    // The first match wins, so the order decides for a type that conforms to several of these
    // bases.
    if (registry.conformsTo(identifier, Base::image))
        return bundled("image");
    if (registry.conformsTo(identifier, Base::movie) || registry.conformsTo(identifier, Base::video))
        return bundled("video");
    if (registry.conformsTo(identifier, Base::audio))
        return bundled("audio");
    if (registry.conformsTo(identifier, Base::archive))
        return bundled("archive");
    if (registry.conformsTo(identifier, Base::text))
        return bundled("text");
    return bundled("generic");
}

QIcon lookUp(const QString& key, bool isDir, const TypeRegistry& registry);

QIcon cached(const QString& key, bool isDir, const TypeRegistry& registry)
{
    if (const auto found = iconCache().constFind(key); found != iconCache().constEnd())
        return *found;
    // lookUp can come back here and insert a fallback, which may move the hash's contents, so no
    // iterator is held across this call.
    const QIcon icon = lookUp(key, isDir, registry);
    iconCache().insert(key, icon);
    return icon;
}

QIcon lookUp(const QString& key, bool isDir, const TypeRegistry& registry)
{
    const std::string identifier = key.toStdString();
    if (identifier == TypeRegistry::volumeIdentifier) {
        const QIcon drive = themed(QStringLiteral("drive-harddisk"));
        // A theme without a drive icon leaves volumes with the folder's icon, taken from the cache
        // under the folder's key.
        return drive.isNull() ? cached(QString::fromLatin1(TypeRegistry::folderIdentifier), true, registry) : drive;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForName(key);
    if (type.isValid()) {
        if (QIcon icon = themed(type.iconName()); !icon.isNull())
            return icon;
        if (QIcon icon = themed(type.genericIconName()); !icon.isNull())
            return icon;
    }
    // Either source is enough: a valid MIME type that the theme has no icon for, or a type that
    // the registry knows.
    if (type.isValid() || registry.isKnown(identifier))
        return bundledFor(identifier, registry);
    // Nothing knows the type: the folder or the plain file, as the entry is.
    const std::string_view fallback = isDir ? TypeRegistry::folderIdentifier : TypeRegistry::defaultIdentifier;
    return cached(QString::fromLatin1(fallback.data(), qsizetype(fallback.size())), isDir, registry);
}

} // namespace

QString fileIconKey(const Entry& entry)
{
    // An empty type counts as none; otherwise all such entries, folders too, would share the empty
    // key.
    if (entry.uti && !entry.uti->empty())
        return QString::fromStdString(*entry.uti);
    const std::string_view key = entry.isDir ? TypeRegistry::folderIdentifier : TypeRegistry::defaultIdentifier;
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

QIcon fileIcon(const Entry& entry, const TypeRegistry& registry)
{
    // The caches have no lock. The assertion checks the thread in debug builds.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    return cached(fileIconKey(entry), entry.isDir, registry);
}

QIcon fileIcon(const Entry& entry)
{
    return fileIcon(entry, TypeRegistry::shared());
}
