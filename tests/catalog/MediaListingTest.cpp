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
    EXPECT_EQ(listing.files().whole(), (std::vector<MediaFile>{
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
    const std::vector<MediaFile> files = listing.files().whole();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "a.jpg");
}

TEST_F(MediaListingTest, AParentCycleEndsThePath)
{
    MediaListing listing({MediaKind::photo}, registry);
    listing.add(1, 2, "A", true, 0, 0, "inode/directory");
    listing.add(2, 1, "B", true, 0, 0, "inode/directory");
    listing.add(3, 1, "x.jpg", false, 1, 0, "image/jpeg");
    const std::vector<MediaFile> files = listing.files().whole();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, "B/A/x.jpg");
}

// A drive of many folders, some listed after the files inside them, files of every kind mixed
// with others: the compact listing gives every media file, with the path the rows spell out, in
// the order of the rows, and the same again when made from that whole list.
TEST_F(MediaListingTest, AListingHeldByFolderAndNameGivesTheWholeListInRowOrder)
{
    MediaListing listing({MediaKind::photo, MediaKind::raw, MediaKind::video}, registry);
    std::vector<MediaFile> expected;
    struct Folder {
        int64_t id;
        std::string path;
    };
    std::vector<Folder> folders{{1, ""}};
    std::vector<std::pair<int64_t, Folder>> lateFolders; // (parent, folder) listed at the end
    listing.add(1, std::nullopt, "Volume", true, 0, 0, "public.volume");
    int64_t nextId = 1000;
    for (int f = 0; f < 60; ++f) {
        const Folder& parent = folders[std::size_t(f / 3)];
        const std::string name = "Shoot " + std::to_string(f);
        const Folder folder{2 + f, parent.path.empty() ? name : parent.path + "/" + name};
        if (f % 4 == 1)
            lateFolders.push_back({parent.id, folder});
        else
            listing.add(folder.id, parent.id, name, true, 0, 0, "inode/directory");
        folders.push_back(folder);
        for (int k = 0; k < 40; ++k) {
            const char* const types[] = {"image/jpeg", "image/x-raw", "video/mp4", "text/plain"};
            const char* const extensions[] = {".jpg", ".raw", ".mp4", ".txt"};
            const int kind = (k + f) % 4;
            const std::string file = "IMG_" + std::to_string(k) + extensions[kind];
            const int64_t size = nextId * 3;
            listing.add(nextId++, folder.id, file, false, size, double(k) + 0.5, types[kind]);
            if (kind < 3) {
                expected.push_back({folder.path + "/" + file, file, size, double(k) + 0.5,
                                    kind == 0 ? MediaKind::photo : kind == 1 ? MediaKind::raw : MediaKind::video});
            }
        }
    }
    for (const auto& [parentId, folder] : lateFolders)
        listing.add(folder.id, parentId, folder.path.substr(folder.path.rfind('/') + 1), true, 0, 0, "inode/directory");

    const MediaFiles files = listing.files();
    ASSERT_EQ(files.size(), expected.size());
    EXPECT_EQ(files.whole(), expected);
    for (const std::size_t i : {std::size_t(0), std::size_t(57), files.size() - 1}) {
        EXPECT_EQ(files.pathAt(i), expected[i].path);
        EXPECT_EQ(files.nameAt(i), expected[i].name);
        EXPECT_EQ(files.sizeAt(i), expected[i].size);
        EXPECT_EQ(files.kindAt(i), expected[i].kind);
    }
    EXPECT_EQ(MediaFiles(expected).whole(), expected);
    // Taken once: the listing is empty afterwards.
    EXPECT_TRUE(listing.files().empty());
}

} // namespace
