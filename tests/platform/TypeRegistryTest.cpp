/*
 * Pins down what type lookup answers: from a file name to an identifier, from an identifier to its
 * description, extension and broad types, and from a file mode to an inode type. An identifier is
 * a MIME name or, for an extension the database lacks, "dyn.ext." and that extension in lower
 * case. Most tests ask MimeTypeRegistry and so depend on the installed MIME database; the choice
 * among candidates uses a fake registry with invented types. Two tests compare a caching registry
 * with an uncached one, in different orders and from several threads.
 */
#include "platform/MimeTypeRegistry.h"
#include "platform/TypeRegistry.h"

#include "support/FakeTypeRegistry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <thread>

namespace {

using Base = TypeRegistry::BaseType;

// The tests ask about each of these for every identifier, so a type that conforms to too much
// fails as well. A new BaseType has to be added here by hand, or it goes unchecked.
constexpr Base allBases[] = {
    Base::image,     Base::movie, Base::video, Base::audio,        Base::audiovisualContent, Base::archive,
    Base::diskImage, Base::text,  Base::pdf,   Base::presentation, Base::spreadsheet,        Base::compositeContent,
};

struct NameCase {
    std::string name;
    // nullopt where the name gives no type at all.
    std::optional<std::string> identifier;
};

// Answers of Debian 12's shared-mime-info 2.2.
TEST(TypeRegistry, IdentifiesFilesByTheirWholeName)
{
    const std::optional<std::string> none;
    // The longest match decides: a.tar.gz is a compressed tar but b.gz plain gzip, and
    // CMakeLists.txt is CMake source although .txt alone is plain text. Case is ignored for
    // IMG_0001.JPG, yet x.C is C++ and x.c is C. In "clip.\xff" the invalid byte becomes U+FFFD,
    // whose UTF-8 form is ef bf bd.
    const NameCase cases[] = {
        {"IMG_0001.JPG", "image/jpeg"},
        {"a.b.c.jpeg", "image/jpeg"},
        {"a.tar.gz", "application/x-compressed-tar"},
        {"a.TAR.GZ", "application/x-compressed-tar"},
        {"b.gz", "application/gzip"},
        {"CMakeLists.txt", "text/x-cmake"},
        {"notes.txt", "text/plain"},
        {"Makefile", "text/x-makefile"},
        {"README", "text/x-readme"},
        {"README.md", "text/markdown"},
        {"x.C", "text/x-c++src"},
        {"x.c", "text/x-csrc"},
        {"archive.ZIP", "application/zip"},
        {"Doc.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"Résumé.PDF", "application/pdf"},
        {"photo.jpg~", "application/x-trash"},
        // Several candidates: a video, audio or image one wins, else the first.
        {"x.ts", "video/mp2t"},
        {"00001.MTS", "video/mp2t"},
        {"song.ogg", "audio/ogg"},
        {"disk.vhd", "application/x-vhd-disk"},
        // Extensions the database lacks.
        {"clip.R3D", "dyn.ext.r3d"},
        {"A001.braw", "dyn.ext.braw"},
        {"IMG.3FR", "dyn.ext.3fr"},
        {"scan.IIQ", "dyn.ext.iiq"},
        // Names that are not UTF-8 are matched as the database reads them.
        {"\xff\xfe.jpg", "image/jpeg"},
        {"clip.\xff", "dyn.ext.\xef\xbf\xbd"},
        // No extension and no match: no type.
        {"noext", none},
        {".hidden", none},
        {"name.", none},
        {"", none},
    };
    const MimeTypeRegistry registry;
    for (const NameCase& c : cases)
        EXPECT_EQ(registry.identifierForFileName(c.name), c.identifier) << c.name;
}

struct FactsCase {
    std::string identifier;
    QString description;
    // Without its leading dot, and possibly in two parts, such as "tar.gz".
    std::optional<std::string> preferredExtension;
    // The complete set: a base type left out here must be denied, not just unmentioned.
    std::set<Base> bases;
    // Raw is a fact of its own beside the bases: a JPEG and a CR2 both have only Base::image, and
    // this flag alone tells them apart.
    bool raw = false;
};

TEST(TypeRegistry, DescribesTypesAndTheBroadTypesTheyBelongTo)
{
    const std::optional<std::string> none;
    const std::string docx = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    const std::string pptx = "application/vnd.openxmlformats-officedocument.presentationml.presentation";
    const std::string xlsx = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    // A movie is also video and audiovisual content. The MXF row below has only the last of these,
    // so it does not use this set.
    const std::set<Base> movie{Base::movie, Base::video, Base::audiovisualContent};
    const std::set<Base> audio{Base::audio, Base::audiovisualContent};
    // Word documents and presentations are composite content, but spreadsheets are not. Being
    // dynamic does not rule out a broad type: dyn.ext.3fr is a raw image, while dyn.ext.r3d
    // belongs to none.
    const FactsCase cases[] = {
        {"image/jpeg", "JPEG image", "jpg", {Base::image}},
        {"image/heif", "HEIF image", "heic", {Base::image}},
        {"image/x-canon-cr2", "Canon CR2 raw image", "cr2", {Base::image}, true},
        {"image/x-adobe-dng", "Adobe DNG negative", "dng", {Base::image}, true},
        {"video/mp4", "MPEG-4 video", "mp4", movie},
        {"video/quicktime", "QuickTime video", "qt", movie},
        {"video/mp2t", "MPEG-2 transport stream", "m2t", movie},
        {"application/mxf", "MXF video", "mxf", {Base::audiovisualContent}},
        {"audio/mpeg", "MP3 audio", "mp3", audio},
        {"audio/x-wav", "WAV audio", "wav", audio},
        {"application/zip", "Zip archive", "zip", {Base::archive}},
        {"application/x-compressed-tar", "Tar archive (gzip-compressed)", "tar.gz", {Base::archive}},
        {"application/x-7z-compressed", "7-zip archive", "7z", {Base::archive}},
        {"application/vnd.rar", "RAR archive", "rar", {Base::archive}},
        {"application/zstd", "Zstandard archive", "zst", {Base::archive}},
        {"application/x-java-archive", "Java archive", "jar", {Base::archive}},
        // Documents built on zip are documents, not archives.
        {docx, "Word 2007 document", "docx", {Base::compositeContent}},
        {"application/vnd.oasis.opendocument.text", "ODT document", "odt", {Base::compositeContent}},
        {"application/epub+zip", "electronic book document", "epub", {Base::compositeContent}},
        {"application/vnd.apple.pages", "Apple Pages document", "pages", {Base::compositeContent}},
        {pptx, "PowerPoint 2007 presentation", "pptx", {Base::presentation, Base::compositeContent}},
        {"application/vnd.apple.keynote", "Apple Keynote 5 presentation", "key",
         {Base::presentation, Base::compositeContent}},
        {xlsx, "Excel 2007 spreadsheet", "xlsx", {Base::spreadsheet}},
        {"application/vnd.apple.numbers", "Apple Numbers spreadsheet", "numbers", {Base::spreadsheet}},
        {"application/x-cd-image", "raw CD image", "iso", {Base::diskImage}},
        {"application/x-apple-diskimage", "Apple disk image", "dmg", {Base::diskImage}},
        {"application/pdf", "PDF document", "pdf", {Base::pdf, Base::compositeContent}},
        {"text/plain", "plain text document", "txt", {Base::text}},
        {"text/x-cmake", "CMake source code", "cmake", {Base::text}},
        {"application/json", "JSON document", "json", {Base::text}},
        {"inode/directory", "folder", none, {}},
        {"public.volume", "Volume", none, {}},
        {"dyn.ext.r3d", "R3D file", "r3d", {}},
        {"dyn.ext.3fr", "3FR file", "3fr", {Base::image}, true},
        {"dyn.ext.srw", "SRW file", "srw", {Base::image}, true},
    };
    const MimeTypeRegistry registry;
    for (const FactsCase& c : cases) {
        // Names the row in every failure below, as most of these checks do not print the
        // identifier themselves.
        SCOPED_TRACE(c.identifier);
        EXPECT_TRUE(registry.isKnown(c.identifier));
        EXPECT_EQ(registry.description(c.identifier), c.description);
        EXPECT_EQ(registry.preferredExtension(c.identifier), c.preferredExtension);
        // Asks both ways. For docx, compositeContent must be true and archive false, although the
        // format is built on zip.
        for (Base base : allBases)
            EXPECT_EQ(registry.conformsTo(c.identifier, base), c.bases.contains(base)) << int(base);
        EXPECT_EQ(registry.isRawImage(c.identifier), c.raw);
    }
}

TEST(TypeRegistry, IdentifiersThatNameNoTypeAreUnknown)
{
    const MimeTypeRegistry registry;
    // Near misses of identifiers that do exist: "dyn.ext." has the prefix but no extension, and
    // public.jpeg is unknown although public.volume is known. Each gets empty answers rather than
    // an error or a made-up description.
    for (const std::string identifier : {"", "foo/bar", "dyn.ext.", "dyn.age80c", "public.jpeg"}) {
        SCOPED_TRACE(identifier);
        EXPECT_FALSE(registry.isKnown(identifier));
        EXPECT_TRUE(registry.description(identifier).isEmpty());
        EXPECT_EQ(registry.preferredExtension(identifier), std::nullopt);
        for (Base base : allBases)
            EXPECT_FALSE(registry.conformsTo(identifier, base));
    }
}

TEST(TypeRegistry, SpecialFilesHaveTheirInodeTypes)
{
    // The permission bits vary from line to line and must not matter; the file type bits of the
    // mode decide.
    EXPECT_EQ(TypeRegistry::identifierForSpecialFile(S_IFDIR | 0755), "inode/directory");
    EXPECT_EQ(TypeRegistry::identifierForSpecialFile(S_IFLNK | 0777), "inode/symlink");
    EXPECT_EQ(TypeRegistry::identifierForSpecialFile(S_IFBLK | 0660), "inode/blockdevice");
    EXPECT_EQ(TypeRegistry::identifierForSpecialFile(S_IFCHR | 0660), "inode/chardevice");
    EXPECT_EQ(TypeRegistry::identifierForSpecialFile(S_IFIFO | 0644), "inode/fifo");
    EXPECT_EQ(TypeRegistry::identifierForSpecialFile(S_IFSOCK | 0755), "inode/socket");
    // A regular file has no inode type, which leaves its type to be found from its name.
    EXPECT_EQ(TypeRegistry::identifierForSpecialFile(S_IFREG | 0644), std::nullopt);
    const MimeTypeRegistry registry;
    // The identifiers handed out above must also be known to the registry. inode/directory is
    // missing here because the table of facts covers it.
    for (const char* special : {"inode/blockdevice", "inode/chardevice", "inode/fifo", "inode/socket", "inode/symlink"})
        EXPECT_TRUE(registry.isKnown(special)) << special;
}

// Names where a cache keyed by the last extension alone would answer wrongly.
const std::vector<std::string> trickyNames = {
    "a.tar.gz",  "b.gz",        "x.tar.GZ",   "CMakeLists.txt", "other.txt",  "Makefile",   "makefile.am",
    "IMG_0001.JPG", "img.jpg",  "clip.R3D",   "x.ts",           "x.TS",       "README",     "README.md",
    "readme.txt", ".hidden",    "x.hidden",   "archive.ZIP",    "Doc.docx",   "noext",      "a.b.c.jpeg",
    "x.C",       "x.c",         "core",       "Core",           "ls.1",       "x.0",        "libz.so.1",
    "photo.jpg~", "ChangeLog",  "ChangeLog.old", "001.vdr",     "01.vdr",     "name.",      "\xff.jpg",
};

TEST(TypeRegistry, CachedAnswersEqualTheDatabasesInAnyOrder)
{
    // The reference: it keeps no answers, so the order of the questions cannot affect it.
    const MimeTypeRegistry uncached(MimeTypeRegistry::Caching::off);
    for (int pass = 0; pass < 2; ++pass) {
        // A new registry for each pass, so that both orders start with an empty cache. Forwards,
        // a.tar.gz is asked before b.gz, backwards after it; a cache keyed by "gz" would give the
        // second name the answer of the first.
        const MimeTypeRegistry cached;
        std::vector<std::string> names = trickyNames;
        if (pass == 1)
            std::reverse(names.begin(), names.end());
        // The first round fills the cache and the second asks again for names it has already seen.
        for (int round = 0; round < 2; ++round)
            for (const std::string& name : names)
                EXPECT_EQ(cached.identifierForFileName(name), uncached.identifierForFileName(name)) << name;
    }
}

TEST(TypeRegistry, GivesTheSameAnswersFromSeveralThreads)
{
    const MimeTypeRegistry uncached(MimeTypeRegistry::Caching::off);
    std::vector<std::optional<std::string>> expected;
    // Worked out before any thread starts, so the threads only read `expected` and need no lock
    // for it.
    for (const std::string& name : trickyNames)
        expected.push_back(uncached.identifierForFileName(name));

    // One registry for all threads, with its cache still empty: they fill it and read it at the
    // same time.
    const MimeTypeRegistry cached;
    // One counter for each thread, and its size sets the number of threads. Each thread writes
    // only its own element, so the counters need no lock either.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < mismatches.size(); ++t) {
        // t is copied because the loop changes it while threads run. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (size_t i = 0; i < trickyNames.size(); ++i) {
                    // Each thread starts one name further on and wraps round, so that different
                    // names are looked up at once. Of the 35 names, thread 3 takes 3 to 34 and
                    // then 0 to 2.
                    const size_t n = (i + t) % trickyNames.size();
                    if (cached.identifierForFileName(trickyNames[n]) != expected[n])
                        ++mismatches[t];
                    // Names without a type have no identifier to describe and are skipped.
                    if (expected[n] && cached.description(*expected[n]).isEmpty())
                        ++mismatches[t];
                }
            }
        });
    }
    // The counters may be read only after every thread has ended.
    for (std::thread& thread : threads)
        thread.join();
    for (int m : mismatches)
        EXPECT_EQ(m, 0);
}

TEST(TypeRegistry, TheSharedRegistryReadsTheDatabase)
{
    EXPECT_EQ(TypeRegistry::shared().identifierForFileName("IMG_0001.JPG"), "image/jpeg");
    // Each call returns the same object, not an equal one.
    EXPECT_EQ(&TypeRegistry::shared(), &TypeRegistry::shared());
}

// Types the database lacks, to show the choice among several candidates.
TEST(TypeRegistry, AmongSeveralCandidatesMediaWinsAndTheDefaultTypeNever)
{
    // All identifiers here begin with "application/" or "text/", so the MIME prefix cannot give a
    // media type away; the broad types passed to add() are what sets them apart.
    FakeTypeRegistry registry;
    registry.add({"text/x-subtitle-list", "subtitle list", "lst", {Base::text}});
    registry.add({"application/x-camera-clip", "camera clip", "CLP", {Base::movie, Base::video}});
    registry.add({"application/x-sound-clip", "sound clip", "snd", {Base::audio}});
    registry.add({"application/x-still", "still", "stl", {Base::image}});
    registry.add({"application/x-notes", "notes", "nts", {Base::text}});
    using List = std::vector<std::string>;
    struct Case {
        List candidates;
        std::optional<std::string> expected;
    };
    // A media type wins even from a later place. Between two media types the earlier one wins: the
    // still comes before the camera clip and is chosen. application/octet-stream is passed over
    // wherever it stands, so alone it gives nullopt, just like an empty list.
    const Case cases[] = {
        {{"text/x-subtitle-list", "application/x-camera-clip"}, "application/x-camera-clip"},
        {{"application/x-notes", "application/x-sound-clip"}, "application/x-sound-clip"},
        {{"application/x-notes", "application/x-still", "application/x-camera-clip"}, "application/x-still"},
        {{"application/x-notes", "text/x-subtitle-list"}, "application/x-notes"},
        {{"application/octet-stream", "application/x-notes"}, "application/x-notes"},
        {{"application/octet-stream"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.preferredCandidate(c.candidates), c.expected);
}

TEST(TypeRegistry, DynamicIdentifiersTakeTheLastExtensionInLowerCase)
{
    const std::optional<std::string> none;
    // Only the part after the last dot counts: a.b.XYZ gives xyz. Lower case reaches beyond ASCII,
    // turning Ä into ä. A dot at the very start or end of the name makes no extension.
    const NameCase cases[] = {
        {"clip.R3D", "dyn.ext.r3d"}, {"a.b.XYZ", "dyn.ext.xyz"}, {"Ω.ÄBC", "dyn.ext.äbc"},
        {"noext", none},            {".hidden", none},          {"name.", none},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(TypeRegistry::dynamicIdentifierForFileName(c.name), c.identifier) << c.name;
    // The way back from identifier to extension. The bare prefix yields nullopt rather than an
    // empty extension, in line with isKnown() rejecting it above.
    EXPECT_EQ(TypeRegistry::dynamicExtension("dyn.ext.r3d"), "r3d");
    EXPECT_EQ(TypeRegistry::dynamicExtension("dyn.ext."), std::nullopt);
    EXPECT_EQ(TypeRegistry::dynamicExtension("image/jpeg"), std::nullopt);
}

} // namespace
