/*
 * Holds the part of type lookup that needs no database: mapping stat modes and file names to
 * identifiers, and choosing among candidates, where the subclass answers through conformsTo.
 * shared() hands out one MimeTypeRegistry under its base type.
 */
#include "platform/TypeRegistry.h"

#include "platform/MimeTypeRegistry.h"

#include <sys/stat.h>

TypeRegistry& TypeRegistry::shared()
{
    static MimeTypeRegistry instance;
    return instance;
}

std::optional<std::string> TypeRegistry::identifierForSpecialFile(uint32_t statMode)
{
    if (S_ISDIR(statMode))
        return std::string(folderIdentifier);
    if (S_ISLNK(statMode))
        return std::string(symbolicLinkIdentifier);
    if (S_ISBLK(statMode))
        return "inode/blockdevice";
    if (S_ISCHR(statMode))
        return "inode/chardevice";
    if (S_ISFIFO(statMode))
        return "inode/fifo";
    if (S_ISSOCK(statMode))
        return "inode/socket";
    return std::nullopt;
}

std::optional<std::string_view> TypeRegistry::dynamicExtension(std::string_view identifier)
{
    // The bare prefix names no extension, so it is not taken as a dynamic identifier.
    if (!identifier.starts_with(dynamicExtensionPrefix) || identifier.size() == dynamicExtensionPrefix.size())
        return std::nullopt;
    return identifier.substr(dynamicExtensionPrefix.size());
}

std::optional<std::string> TypeRegistry::dynamicIdentifierForFileName(std::string_view fileName)
{
    const size_t dot = fileName.rfind('.');
    // "clip.XYZ" goes on to give "dyn.ext.xyz" and "a.tar.gz" gives "dyn.ext.gz"; "README",
    // ".profile" and "name." give none.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == fileName.size())
        return std::nullopt;
    const std::string_view extension = fileName.substr(dot + 1);
    // Identifiers are text; bytes that are not UTF-8 become replacement characters.
    return std::string(dynamicExtensionPrefix)
        + QString::fromUtf8(extension.data(), qsizetype(extension.size())).toLower().toStdString();
}

std::optional<std::string> TypeRegistry::preferredCandidate(std::span<const std::string> candidates) const
{
    const std::string* first = nullptr;
    for (const std::string& c : candidates) {
        if (c == defaultIdentifier)
            continue;
        // The first media candidate wins even when others stand before it, so `first` is only the
        // fallback once the whole list is seen.
        if (conformsTo(c, BaseType::video) || conformsTo(c, BaseType::audio) || conformsTo(c, BaseType::image))
            return c;
        if (!first)
            first = &c;
    }
    // Reached with null when the list is empty or holds nothing but the default type.
    if (!first)
        return std::nullopt;
    return *first;
}
