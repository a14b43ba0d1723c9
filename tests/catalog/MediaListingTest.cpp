#include "catalog/MediaListing.h"
#include "support/FakeTypeRegistry.h"

#include <gtest/gtest.h>

namespace {

using Base = TypeRegistry::BaseType;

class MediaListingTest : public testing::Test {
protected:
    void SetUp() override
    {
        registry.add({"image/jpeg", "JPEG image", "jpg", {Base::image}});
        // A RAW format that also counts as an image: RAW wins.
        registry.add({"image/x-raw", "RAW image", "raw", {Base::image}, true});
        registry.add({"video/mp4", "MPEG-4 video", "mp4", {Base::video, Base::movie}});
        registry.add({"text/plain", "Text", "txt", {Base::text}});
        // RAW by the registry's own word although the type knows no image base.
        registry.add({"dyn.ext.3fr", "", "3fr", {}, true});
    }

    FakeTypeRegistry registry;
};

TEST_F(MediaListingTest, KindsOfIdentifiers)
{
    const std::pair<const char*, std::optional<MediaKind>> cases[] = {
        {"image/jpeg", MediaKind::photo},   {"image/x-raw", MediaKind::raw}, {"dyn.ext.3fr", MediaKind::raw},
        {"video/mp4", MediaKind::video},    {"text/plain", std::nullopt},    {"", std::nullopt},
        {"no/such-type", std::nullopt},     {"dyn.ext.xyz", std::nullopt},
    };
    for (const auto& [identifier, kind] : cases)
        EXPECT_EQ(MediaListing::kindOf(identifier, registry), kind) << identifier;
}

TEST_F(MediaListingTest, PathsBelowTheRootInRowOrderWhateverOrderTheFoldersCome)
{
    MediaListing listing({MediaKind::photo, MediaKind::raw, MediaKind::video}, registry);
    // The file comes before its folders; a file in the root has its name as path.
    listing.add(5, 3, "x.jpg", false, 10, 100.5, "image/jpeg");
    listing.add(1, std::nullopt, "Volume", true, 0, 0, "public.volume");
    listing.add(6, 1, "top.mp4", false, 20, 0, "video/mp4");
    listing.add(3, 2, "B", true, 0, 0, "inode/directory");
    listing.add(2, 1, "A", true, 0, 0, "inode/directory");
    listing.add(7, 2, "notes.txt", false, 1, 0, "text/plain");
    listing.add(8, 3, "y.raw", false, 30, 0, "image/x-raw");
    listing.add(9, 2, "untyped", false, 1, 0, "");
    // A parent the rows do not hold ends the path as the root does.
    listing.add(10, 99, "lost.jpg", false, 1, 0, "image/jpeg");
    EXPECT_EQ(listing.files(), (std::vector<MediaFile>{
                                   {"A/B/x.jpg", "x.jpg", 10, 100.5, MediaKind::photo},
                                   {"top.mp4", "top.mp4", 20, 0, MediaKind::video},
                                   {"A/B/y.raw", "y.raw", 30, 0, MediaKind::raw},
                                   {"lost.jpg", "lost.jpg", 1, 0, MediaKind::photo},
                               }));
}

TEST_F(MediaListingTest, ARawImageIsNeverListedAsAPhoto)
{
    MediaListing listing({MediaKind::photo}, registry);
    listing.add(1, std::nullopt, "Volume", true, 0, 0, "public.volume");
    listing.add(2, 1, "a.raw", false, 1, 0, "image/x-raw");
    listing.add(3, 1, "a.jpg", false, 1, 0, "image/jpeg");
    // A file row without a parent is no file of the volume.
    listing.add(4, std::nullopt, "b.jpg", false, 1, 0, "image/jpeg");
    const std::vector<MediaFile> files = listing.files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "a.jpg");
}

TEST_F(MediaListingTest, AParentCycleEndsThePath)
{
    MediaListing listing({MediaKind::photo}, registry);
    listing.add(1, 2, "A", true, 0, 0, "inode/directory");
    listing.add(2, 1, "B", true, 0, 0, "inode/directory");
    listing.add(3, 1, "x.jpg", false, 1, 0, "image/jpeg");
    const std::vector<MediaFile> files = listing.files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, "B/A/x.jpg");
}

} // namespace
