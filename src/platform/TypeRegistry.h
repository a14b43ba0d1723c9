#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What the system knows of content types: the identifier of a file found from its name, and
// what an identifier means (its description, preferred extension and the broad types it
// belongs to). Identifiers are MIME type names ("image/jpeg"); an extension the registry does
// not know gets the dynamic identifier "dyn.ext." followed by the lower-case extension.
// Every member is safe to call from several threads at once.
class TypeRegistry {
public:
    // The broad types that the file categories and the scanner ask about.
    enum class BaseType {
        image,
        movie,
        video,
        audio,
        audiovisualContent,
        archive,
        diskImage,
        text,
        pdf,
        presentation,
        spreadsheet,
        compositeContent,
    };

    static constexpr std::string_view folderIdentifier = "inode/directory";
    static constexpr std::string_view symbolicLinkIdentifier = "inode/symlink";
    // The root entry of a drive; not a type of the database, known to every registry.
    static constexpr std::string_view volumeIdentifier = "public.volume";
    static constexpr std::string_view dynamicExtensionPrefix = "dyn.ext.";
    // The database's answer when it knows nothing better; never stored as a file's type.
    static constexpr std::string_view defaultIdentifier = "application/octet-stream";

    // The registry over the shared-mime-info database, with its caches; lives for the process.
    static TypeRegistry& shared();

    virtual ~TypeRegistry() = default;

    // The type of a regular file from its whole name (bytes, possibly not UTF-8); contents are
    // never read. None when neither the registry nor an extension names a type.
    virtual std::optional<std::string> identifierForFileName(std::string_view fileName) const = 0;

    // Whether the identifier names a type: one of the registry, a dynamic one or the volume.
    virtual bool isKnown(std::string_view identifier) const = 0;
    // The type's localised description; empty when it has none.
    virtual QString description(std::string_view identifier) const = 0;
    virtual std::optional<std::string> preferredExtension(std::string_view identifier) const = 0;
    virtual bool conformsTo(std::string_view identifier, BaseType base) const = 0;
    // Camera RAW images, which need their own decoder.
    virtual bool isRawImage(std::string_view identifier) const = 0;

    // The type of anything that is not a regular file, from its stat mode: folders, links,
    // devices, pipes and sockets. None for a regular file.
    static std::optional<std::string> identifierForSpecialFile(uint32_t statMode);

    // The extension part of a dynamic identifier; none for any other identifier.
    static std::optional<std::string_view> dynamicExtension(std::string_view identifier);

    // The dynamic identifier for the extension of a file name: the text after its last dot.
    // None without one; a leading dot starts a hidden name, not an extension.
    static std::optional<std::string> dynamicIdentifierForFileName(std::string_view fileName);

    // One type for a name the registry matched to several: a video, audio or image candidate
    // wins (".ts" is an MPEG transport stream on a camera card, not a translation file), else
    // the first. The default type never wins.
    std::optional<std::string> preferredCandidate(std::span<const std::string> candidates) const;
};
