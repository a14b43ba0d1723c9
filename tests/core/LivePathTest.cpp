/*
 * Pins how a list of names becomes a path. The names are joined with slashes, and a single unfit
 * one refuses the whole list instead of being dropped. The same rule holds below a mount point and
 * in the text for copying.
 */
#include "core/LivePath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(LivePathTest, OnlyPlainNamesMakeAPath)
{
    // The `s` suffix keeps the NUL inside "a\0b"; a plain literal would be cut to "a" and pass as
    // a good name.
    const struct Case {
        std::vector<std::string> components;
        std::optional<std::string> relative;
    } cases[] = {
        {{"DCIM", "a.jpg"}, "DCIM/a.jpg"s},
        {{"a.jpg"}, "a.jpg"s}, // directly in the root
        {{}, ""s}, // the root itself
        {{"DCIM", ""}, std::nullopt},
        {{".", "a.jpg"}, std::nullopt},
        {{"..", "etc", "passwd"}, std::nullopt},
        {{"a/b"}, std::nullopt},
        {{"a\0b"s}, std::nullopt},
        {{"DCIM", "\xFF\xFE.jpg"}, "DCIM/\xFF\xFE.jpg"s}, // not UTF-8: bytes unchanged
        {{"...", ".hidden"}, ".../.hidden"s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LivePath::relative(c.components), c.relative) << ::testing::PrintToString(c.components);
        // An empty list gives the mount point itself, without a slash at its end.
        const std::optional<std::string> live = LivePath::under("/run/media/u/Card 1", c.components);
        if (!c.relative)
            EXPECT_FALSE(live);
        else
            EXPECT_EQ(live, c.relative->empty() ? "/run/media/u/Card 1"s : "/run/media/u/Card 1/" + *c.relative);
    }
}

TEST(LivePathTest, CopyTextIsBelowTheMountPointOrWhereTheDesktopWouldMountIt)
{
    const std::vector<std::string> file{"DCIM", "a.jpg"};
    EXPECT_EQ(LivePath::copyText("/run/media/u/Card 1"s, "u", "Card", file), "/run/media/u/Card 1/DCIM/a.jpg"s);
    EXPECT_EQ(LivePath::copyText(std::nullopt, "u", "Card", file), "/media/u/Card/DCIM/a.jpg"s);
    EXPECT_EQ(LivePath::copyText(std::nullopt, "u", "Card", {"a.jpg"}), "/media/u/Card/a.jpg"s);
    // The volume's name is checked like any other component, since ".." here would lead out of the
    // user's media folder.
    EXPECT_FALSE(LivePath::copyText(std::nullopt, "u", "..", file));
    EXPECT_FALSE(LivePath::copyText(std::nullopt, "u", "Card", {"DCIM", ".."}));
    EXPECT_FALSE(LivePath::loginName().empty());
}

} // namespace
