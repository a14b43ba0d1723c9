/*
 * Checks the way from a file's type identifier to one of six categories, and from rows per type to
 * totals per category. FileCategory::classify is tried with the shared registry and with a fake
 * one, whose made-up types set a type's extension against its base types.
 * FileTypeTotal::byCategory then folds rows of identifier, count and size into a list that keeps
 * its length and order even without input.
 */
#include "catalog/FileCategory.h"
#include "catalog/FileTypeTotal.h"
#include "platform/TypeRegistry.h"
#include "support/FakeTypeRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(FileCategory, ClassifiesTheTypesOfTheSystemsDatabase)
{
    const TypeRegistry& registry = TypeRegistry::shared();
    // Identifiers starting with dyn.ext. carry just a file extension, and that alone decides: r3d
    // gives videos, 3fr images, and the unknown xyz other. Empty and malformed identifiers end in
    // other too and are no error.
    const std::pair<const char*, FileCategory> cases[] = {
        {"", FileCategory::other},
        {"image/jpeg", FileCategory::images},
        {"video/mp4", FileCategory::videos},
        {"video/quicktime", FileCategory::videos},
        {"audio/mpeg", FileCategory::audio},
        {"application/zip", FileCategory::archives},
        {"application/x-7z-compressed", FileCategory::archives},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", FileCategory::documents},
        {"application/vnd.oasis.opendocument.spreadsheet", FileCategory::documents},
        {"application/x-cd-image", FileCategory::archives},
        {"application/pdf", FileCategory::documents},
        {"text/plain", FileCategory::documents},
        {"inode/directory", FileCategory::other},
        {"image/x-nikon-nef", FileCategory::images},
        {"dyn.ext.r3d", FileCategory::videos},
        {"dyn.ext.braw", FileCategory::videos},
        {"dyn.ext.3fr", FileCategory::images},
        {"dyn.ext.xyz", FileCategory::other},
        {"not a type", FileCategory::other},
    };
    for (const auto& [identifier, expected] : cases)
        EXPECT_EQ(FileCategory::classify(identifier, registry), expected) << identifier;
}

TEST(FileCategory, ExtensionSetsComeFirstAndIgnoreCase)
{
    using Base = TypeRegistry::BaseType;
    FakeTypeRegistry registry;
    // No base type is given, so videos can come only from the extension, matched although it is
    // written in capitals.
    registry.add({"com.red.r3d", "RED clip", "R3D", {}, false});
    // Extension and base type disagree here: mxf speaks for video, the base for an image. The
    // result is videos, so the extension is asked first.
    registry.add({"public.image-in-video-dress", "Clip", "mxf", {Base::image}, false});
    // Both bases fit this type, so audio has to be tested before the wider audiovisual content, or
    // songs would count as videos.
    registry.add({"public.song", "Song", std::nullopt, {Base::audio, Base::audiovisualContent}, false});
    registry.add({"public.bare", "Bare", std::nullopt, {}, false});
    EXPECT_EQ(FileCategory::classify("com.red.r3d", registry), FileCategory::videos);
    EXPECT_EQ(FileCategory::classify("public.image-in-video-dress", registry), FileCategory::videos);
    EXPECT_EQ(FileCategory::classify("public.song", registry), FileCategory::audio);
    EXPECT_EQ(FileCategory::classify("public.bare", registry), FileCategory::other);
}

TEST(FileTypeTotal, FoldsRowsIntoSixCategoriesInOrder)
{
    // No rows still give six entries, all zero and in the order of allCases(), so callers can
    // index the list by position.
    const std::vector<FileTypeTotal> none = FileTypeTotal::byCategory({});
    ASSERT_EQ(none.size(), 6u);
    for (std::size_t i = 0; i < none.size(); ++i)
        EXPECT_EQ(none[i], (FileTypeTotal{FileCategory::allCases()[i], 0, 0}));

    const std::vector<FileTypeTotal> totals =
        FileTypeTotal::byCategory({{"image/jpeg", 2, 10}, {"image/png", 3, 5}, {"", 1, 7}, {"video/mp4", 1, 100}});
    // The two image types add up to one entry: 2 + 3 = 5 files and 10 + 5 = 15 bytes.
    EXPECT_EQ(totals[0], (FileTypeTotal{FileCategory::images, 5, 15}));
    EXPECT_EQ(totals[1], (FileTypeTotal{FileCategory::videos, 1, 100}));
    EXPECT_EQ(totals[5], (FileTypeTotal{FileCategory::other, 1, 7}));
    EXPECT_EQ(totals[2].count + totals[3].count + totals[4].count, 0);
}

} // namespace
