/*
 * Maps file names to type identifiers, and identifiers to facts about them, on top of Qt's MIME
 * database. A name is first reduced to the part that decides its match, which is the key into one
 * of two caches; on a miss the database is asked, and a name without a match gets a dynamic
 * identifier. The questions about an identifier all read one TypeFacts record, worked out from the
 * type and its ancestors. The name caches share one mutex and the facts have another; neither is
 * held while the database is asked.
 */
#include "platform/MimeTypeRegistry.h"

#include <QMimeDatabase>

#include <algorithm>
#include <array>
#include <mutex>

namespace {

using namespace Qt::StringLiterals;

// A cache that grew past this many names (a drive of backup copies named "x~", say) starts
// over, so memory stays bounded; answers stay right either way.
constexpr size_t maxCachedNames = 50'000;

// The compressed-archive family. Zip counts only as itself: OOXML, ODF, ePub and iWork
// documents are zip files underneath and inherit it, yet they are documents.
constexpr std::array archiveTypes{
    "application/x-tar"_L1,       "application/gzip"_L1,           "application/x-bzip"_L1,
    "application/x-bzip2"_L1,     "application/x-xz"_L1,           "application/zstd"_L1,
    "application/x-7z-compressed"_L1, "application/vnd.rar"_L1,    "application/x-java-archive"_L1,
};

// Compared with a type's whole lineage, so a type that inherits from one of these counts as a disk
// image too.
constexpr std::array diskImageTypes{
    "application/x-raw-disk-image"_L1, "application/x-cd-image"_L1,      "application/x-compressed-iso"_L1,
    "application/x-discjuggler-cd-image"_L1, "application/x-apple-diskimage"_L1, "application/x-vmdk-disk"_L1,
    "application/x-vhd-disk"_L1,       "application/x-vhdx-disk"_L1,     "application/x-vdi-disk"_L1,
    "application/x-qemu-disk"_L1,      "application/x-qed-disk"_L1,      "application/x-ms-wim"_L1,
};

// Containers of sound and pictures that the database files under "application/".
constexpr std::array audiovisualTypes{
    "application/ogg"_L1, "application/x-matroska"_L1, "application/mxf"_L1, "application/vnd.rn-realmedia"_L1,
};

// A hit here also sets compositeContent in readFacts, so these types need no second entry in
// compositeTypes.
constexpr std::array presentationTypes{
    "application/vnd.ms-powerpoint"_L1,
    "application/vnd.openxmlformats-officedocument.presentationml.presentation"_L1,
    "application/vnd.openxmlformats-officedocument.presentationml.slideshow"_L1,
    "application/vnd.openxmlformats-officedocument.presentationml.template"_L1,
    "application/vnd.openxmlformats-officedocument.presentationml.slide"_L1,
    "application/vnd.oasis.opendocument.presentation"_L1,
    "application/vnd.oasis.opendocument.presentation-template"_L1,
    "application/vnd.oasis.opendocument.presentation-flat-xml"_L1,
    "application/vnd.apple.keynote"_L1,
    "application/vnd.sun.xml.impress"_L1,
    "application/vnd.sun.xml.impress.template"_L1,
    "application/vnd.stardivision.impress"_L1,
    "application/x-kpresenter"_L1,
    "application/x-magicpoint"_L1,
};

// Unlike a presentation, a spreadsheet does not count as composite content through this list.
constexpr std::array spreadsheetTypes{
    "application/vnd.ms-excel"_L1,
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_L1,
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template"_L1,
    "application/vnd.oasis.opendocument.spreadsheet"_L1,
    "application/vnd.oasis.opendocument.spreadsheet-template"_L1,
    "application/vnd.oasis.opendocument.spreadsheet-flat-xml"_L1,
    "application/vnd.apple.numbers"_L1,
    "application/vnd.sun.xml.calc"_L1,
    "application/vnd.sun.xml.calc.template"_L1,
    "application/vnd.stardivision.calc"_L1,
    "application/x-gnumeric"_L1,
    "application/x-kspread"_L1,
    "application/vnd.lotus-1-2-3"_L1,
    "application/x-quattropro"_L1,
    "application/x-applix-spreadsheet"_L1,
};

// Documents that mix text, pictures and layout: word processing, page layout, e-books, web
// archives. PDF and presentations belong here as well.
constexpr std::array compositeTypes{
    "application/msword"_L1,
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document"_L1,
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template"_L1,
    "application/vnd.oasis.opendocument.text"_L1,
    "application/vnd.oasis.opendocument.text-template"_L1,
    "application/vnd.oasis.opendocument.text-master"_L1,
    "application/vnd.oasis.opendocument.text-web"_L1,
    "application/vnd.oasis.opendocument.text-flat-xml"_L1,
    "application/vnd.sun.xml.writer"_L1,
    "application/vnd.sun.xml.writer.template"_L1,
    "application/vnd.sun.xml.writer.global"_L1,
    "application/vnd.stardivision.writer"_L1,
    "application/vnd.apple.pages"_L1,
    "application/epub+zip"_L1,
    "application/x-mobipocket-ebook"_L1,
    "application/vnd.ms-xpsdocument"_L1,
    "application/oxps"_L1,
    "application/vnd.wordperfect"_L1,
    "application/x-abiword"_L1,
    "application/x-kword"_L1,
    "application/vnd.lotus-wordpro"_L1,
    "application/rtf"_L1,
    "application/x-mimearchive"_L1,
};

// RAW formats of cameras whose extensions the database does not know; their files get dynamic
// identifiers.
constexpr std::array<std::string_view, 9> rawExtensionsMissingFromDatabase{
    "3fr", "iiq", "srw", "rwl", "erf", "mef", "mos", "gpr", "fff",
};

// Names are compared whole and as spelled. QMimeType::name() gives the canonical name, so an entry
// written as an alias would not match the type itself.
template <size_t N>
bool containsAny(const QStringList& lineage, const std::array<QLatin1StringView, N>& types)
{
    return std::any_of(lineage.begin(), lineage.end(), [&](const QString& name) {
        return std::find(types.begin(), types.end(), name) != types.end();
    });
}

bool hasMediaType(const QStringList& lineage, QLatin1StringView top)
{
    return std::any_of(lineage.begin(), lineage.end(), [&](const QString& name) {
        // The size test keeps the index in range, and the slash keeps `top` from matching a longer
        // word: for "text", "text/plain" passes because character 4 is '/', while "textual/x" does
        // not.
        return name.size() > top.size() && name.startsWith(top) && name[top.size()] == u'/';
    });
}

QStringList allGlobPatterns()
{
    QStringList patterns;
    // The list is returned by value, so it outlives the temporary QMimeDatabase for the length of
    // the loop. Patterns shared by several types are added more than once, which does not change
    // what the index matches.
    for (const QMimeType& type : QMimeDatabase().allMimeTypes())
        patterns += type.globPatterns();
    return patterns;
}

} // namespace

// The patterns are read once, here, and the cache keys rest on them from then on. The index is
// built even with caching off, when matchedIdentifier does not consult it.
MimeTypeRegistry::MimeTypeRegistry(Caching caching)
    : m_caching(caching)
    , m_globs(allGlobPatterns())
{
}

MimeTypeRegistry::~MimeTypeRegistry() = default;

std::optional<std::string> MimeTypeRegistry::identifierForFileName(std::string_view fileName) const
{
    if (fileName.empty())
        return std::nullopt;
    // Invalid UTF-8 becomes replacement characters in this copy, which serves only for the
    // database lookup; the dynamic identifier below is made from the original bytes.
    if (auto matched = matchedIdentifier(QString::fromUtf8(fileName.data(), qsizetype(fileName.size()))))
        return matched;
    return dynamicIdentifierForFileName(fileName);
}

// An absent answer is cached like any other, so names with an unknown ending do not reach the
// database each time.
std::optional<std::string> MimeTypeRegistry::matchedIdentifier(const QString& name) const
{
    if (m_caching == Caching::off)
        return databaseIdentifier(name);

    const QString lower = name.toLower();
    // With "*.tar.gz" among the patterns, "Backup.tar.gz" gives the key ".tar.gz", shared by every
    // name that is reduced to that ending. The key keeps its case, so ".JPG" and ".jpg" are
    // separate entries.
    const MimeGlobIndex::Key key = m_globs.keyFor(name, lower);
    // A whole name such as ".x" and the ending ".x" of another name have the same text but may
    // have different answers, hence two caches.
    NameCache& cache = key.wholeName ? m_byWholeName : m_bySuffix;
    {
        std::shared_lock lock(m_namesMutex);
        if (auto it = cache.find(key.text); it != cache.end())
            return it->second;
    }
    // No lock is held here, so two threads may miss on the same key and both ask the database.
    // Their answers agree, and try_emplace keeps whichever came first.
    std::optional<std::string> identifier = databaseIdentifier(name);
    std::unique_lock lock(m_namesMutex);
    // The limit applies to each cache separately, and only the full one is emptied. Answers are
    // handed out as copies, so clearing invalidates nothing a caller holds.
    if (cache.size() >= maxCachedNames)
        cache.clear();
    // key.text is only a slice of `name`; the cache needs a string of its own, since the entry
    // outlives the call.
    cache.try_emplace(key.text.toString(), identifier);
    return identifier;
}

std::optional<std::string> MimeTypeRegistry::databaseIdentifier(const QString& name) const
{
    // The database is thread-safe; each use makes its own cheap handle.
    const QList<QMimeType> matches = QMimeDatabase().mimeTypesForFileName(name);
    std::vector<std::string> candidates;
    candidates.reserve(size_t(matches.size()));
    // isDefault marks the catch-all application/octet-stream, which says nothing about the file.
    // As a candidate it would count as a match and keep identifierForFileName from its dynamic
    // identifier.
    for (const QMimeType& type : matches)
        if (!type.isDefault())
            candidates.push_back(type.name().toStdString());
    return preferredCandidate(candidates);
}

bool MimeTypeRegistry::isKnown(std::string_view identifier) const
{
    return facts(identifier).known;
}

QString MimeTypeRegistry::description(std::string_view identifier) const
{
    return facts(identifier).description;
}

std::optional<std::string> MimeTypeRegistry::preferredExtension(std::string_view identifier) const
{
    return facts(identifier).preferredExtension;
}

bool MimeTypeRegistry::conformsTo(std::string_view identifier, BaseType base) const
{
    // The enumerator's numeric value is the bit position, the same one that readFacts sets.
    return facts(identifier).bases.test(size_t(base));
}

bool MimeTypeRegistry::isRawImage(std::string_view identifier) const
{
    return facts(identifier).raw;
}

// Returns a copy, made while the lock is still held, so callers never refer into m_facts.
MimeTypeRegistry::TypeFacts MimeTypeRegistry::facts(std::string_view identifier) const
{
    // Dynamic identifiers are one per extension, without bound on a drive of numbered names,
    // and cheap to work out: only the database's own types are kept.
    if (dynamicExtension(identifier))
        return readFacts(identifier);
    {
        std::shared_lock lock(m_factsMutex);
        if (auto it = m_facts.find(identifier); it != m_facts.end())
            return it->second;
    }
    // Worked out without a lock, as for names. An identifier the database lacks is kept as well,
    // so its failed lookup is not repeated.
    TypeFacts facts = readFacts(identifier);
    std::unique_lock lock(m_factsMutex);
    // When another thread has inserted the identifier meanwhile, its entry stays and is the one
    // returned.
    return m_facts.try_emplace(std::string(identifier), std::move(facts)).first->second;
}

// Takes no lock and touches no cache. Volume and dynamic identifiers are settled first and return
// early, so only the rest are looked up in the database.
MimeTypeRegistry::TypeFacts MimeTypeRegistry::readFacts(std::string_view identifier)
{
    TypeFacts facts;
    if (identifier == volumeIdentifier) {
        facts.known = true;
        facts.description = QStringLiteral("Volume");
        return facts;
    }
    // An extension "3fr" gives the description "3FR file", raw set and the image bit set; "xyz"
    // gives "XYZ file" with neither.
    if (const std::optional<std::string_view> extension = dynamicExtension(identifier)) {
        facts.known = true;
        const QString text = QString::fromUtf8(extension->data(), qsizetype(extension->size()));
        // What a type the system does not know is called: its extension, as a file of that kind.
        facts.description = text.toUpper() + QStringLiteral(" file");
        facts.preferredExtension = std::string(*extension);
        const auto& raws = rawExtensionsMissingFromDatabase;
        // The list is lower-case and compared exactly, so only a lower-case extension is
        // recognised.
        facts.raw = std::find(raws.begin(), raws.end(), *extension) != raws.end();
        facts.bases.set(size_t(BaseType::image), facts.raw);
        return facts;
    }

    // Qt resolves aliases here, so type.name() may differ from `identifier`; the tests below use
    // the resolved name.
    const QMimeType type =
        QMimeDatabase().mimeTypeForName(QString::fromUtf8(identifier.data(), qsizetype(identifier.size())));
    if (!type.isValid())
        return facts;
    facts.known = true;
    facts.description = type.comment();
    // A type without a suffix leaves the extension absent rather than holding an empty string.
    if (const QString suffix = type.preferredSuffix(); !suffix.isEmpty())
        facts.preferredExtension = suffix.toStdString();

    // The type and everything it inherits from.
    const QStringList lineage = QStringList{type.name()} + type.allAncestors();
    // The media types do not exclude each other: image/svg+xml is an image by its own name and
    // text through its ancestor text/plain.
    const bool video = hasMediaType(lineage, "video"_L1);
    const bool audio = hasMediaType(lineage, "audio"_L1);
    const bool pdf = lineage.contains("application/pdf"_L1);
    const bool presentation = containsAny(lineage, presentationTypes);
    // Camera formats known to the database, such as image/x-canon-cr2, inherit from this type.
    facts.raw = lineage.contains("image/x-dcraw"_L1);

    // Zip is compared with the type's own name, not its lineage: application/epub+zip inherits
    // application/zip, yet its archive bit stays off while compositeTypes turns compositeContent
    // on. The movie and video bits always get the same value.
    auto set = [&](BaseType base, bool value) { facts.bases.set(size_t(base), value); };
    set(BaseType::image, hasMediaType(lineage, "image"_L1));
    set(BaseType::movie, video);
    set(BaseType::video, video);
    set(BaseType::audio, audio);
    set(BaseType::audiovisualContent, video || audio || containsAny(lineage, audiovisualTypes));
    set(BaseType::archive, type.name() == "application/zip"_L1 || containsAny(lineage, archiveTypes));
    set(BaseType::diskImage, containsAny(lineage, diskImageTypes));
    set(BaseType::text, hasMediaType(lineage, "text"_L1));
    set(BaseType::pdf, pdf);
    set(BaseType::presentation, presentation);
    set(BaseType::spreadsheet, containsAny(lineage, spreadsheetTypes));
    set(BaseType::compositeContent, pdf || presentation || containsAny(lineage, compositeTypes));
    return facts;
}
