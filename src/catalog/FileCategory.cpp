/*
 * Assigns a type identifier to one of the file categories and adds up per-type rows into one total
 * per category. A known type is first tried by its preferred extension against three fixed sets,
 * then by conformance to base types in a fixed order; the first match wins, and what matches
 * nothing is `other`. The totals classify each row this way and use the category's enum value as
 * the index of its sum. Overloads without a registry use the shared one.
 */
#include "catalog/FileCategory.h"

#include "catalog/FileTypeTotal.h"
#include "catalog/Saturating.h"
#include "platform/TypeRegistry.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <unordered_set>

namespace {

using ExtensionSet = std::unordered_set<std::string_view>;

// Built once, on first use from any thread.
const ExtensionSet& videoExtensions()
{
    // Entries are lower case and without a dot, as classify looks them up. The views point at
    // string literals, which live as long as the program.
    static const ExtensionSet set{"mxf", "mts", "m2ts", "r3d", "nev", "braw", "crm", "mkv",
                                  "avi", "mpg", "mpeg", "webm", "insv", "lrv", "360", "vob"};
    return set;
}

const ExtensionSet& imageExtensions()
{
    static const ExtensionSet set{"cr2", "cr3", "crw", "arw", "srf", "sr2", "nef", "nrw", "raf", "dng", "rw2",
                                  "orf", "pef", "x3f", "3fr", "iiq", "heic", "heif", "webp", "psd", "psb"};
    return set;
}

const ExtensionSet& audioExtensions()
{
    static const ExtensionSet set{"wav", "aif", "aiff", "flac", "mp3", "m4a", "ogg", "bwf", "caf"};
    return set;
}

} // namespace

FileCategory FileCategory::classify(std::string_view identifier)
{
    return classify(identifier, TypeRegistry::shared());
}

FileCategory FileCategory::classify(std::string_view identifier, const TypeRegistry& registry)
{
    // Files without a type, and types the registry does not know, end here before any extension or
    // conformance is asked for.
    if (identifier.empty() || !registry.isKnown(identifier))
        return other;

    if (std::optional<std::string> extension = registry.preferredExtension(identifier)) {
        // The sets compare bytes exactly, so "CR2" must become "cr2" to be found. The lambda takes
        // an unsigned char because std::tolower is undefined for negative values.
        std::transform(extension->begin(), extension->end(), extension->begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (videoExtensions().contains(*extension))
            return videos;
        if (imageExtensions().contains(*extension))
            return images;
        if (audioExtensions().contains(*extension))
            return audio;
    }

    using Base = TypeRegistry::BaseType;
    // Order matters where a type conforms to several bases: one that is both audio and audiovisual
    // content is audio only because that rule stands first.
    static constexpr std::array<std::pair<Base, FileCategoryCase>, 12> rules{{
        {Base::image, images},
        {Base::movie, videos},
        {Base::video, videos},
        {Base::audio, audio},
        {Base::audiovisualContent, videos},
        {Base::archive, archives},
        {Base::diskImage, archives},
        {Base::text, documents},
        {Base::pdf, documents},
        {Base::presentation, documents},
        {Base::spreadsheet, documents},
        {Base::compositeContent, documents},
    }};
    for (const auto& [base, category] : rules) {
        if (registry.conformsTo(identifier, base))
            return category;
    }
    return other;
}

std::vector<FileTypeTotal> FileTypeTotal::byCategory(const std::vector<TypeRow>& rows)
{
    return byCategory(rows, TypeRegistry::shared());
}

std::vector<FileTypeTotal> FileTypeTotal::byCategory(const std::vector<TypeRow>& rows, const TypeRegistry& registry)
{
    std::vector<FileTypeTotal> totals;
    // Starting from all categories keeps those without files in the result, with zeros.
    for (FileCategory category : FileCategory::allCases())
        totals.push_back({category, 0, 0});
    for (const TypeRow& row : rows) {
        // The index relies on allCases giving the categories in enum order: videos has the value
        // 1, so its rows must land in totals[1].
        FileTypeTotal& total = totals[static_cast<std::size_t>(FileCategory::classify(row.identifier, registry).value())];
        total.count = Saturating::add(total.count, row.count);
        total.bytes = Saturating::add(total.bytes, row.bytes);
    }
    return totals;
}

QString FileCategory::displayName() const
{
    switch (value()) {
    case images: return QCoreApplication::translate("FileCategory", "Photos & Images");
    case videos: return QCoreApplication::translate("FileCategory", "Videos");
    case audio: return QCoreApplication::translate("FileCategory", "Audio");
    case documents: return QCoreApplication::translate("FileCategory", "Documents");
    case archives: return QCoreApplication::translate("FileCategory", "Archives");
    case other: return QCoreApplication::translate("FileCategory", "Other Files");
    }
    return {};
}
