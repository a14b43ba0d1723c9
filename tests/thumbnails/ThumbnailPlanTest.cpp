/*
 * Checks the plan that compares a store's rows with a list of files and sorts the outcome into
 * up-to-date files, moves, work and deletes. A row at a listed path is compared in place by size,
 * time and px; rows left over are matched to new files by size and whole seconds, and those that
 * find no file are deleted. One table of cases runs against rows in a map and again against the
 * same rows streamed from a store file, with the same plan expected. Separate tests cover the
 * match key, the fate of each stored path and a large store.
 */
#include "thumbnails/ThumbnailPlan.h"
#include "thumbnails/ThumbnailStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace {

using Stored = std::map<std::string, StoredThumbnail>;
using Move = ThumbnailPlan::Move;

// The name is what follows the last slash, or the whole path if there is none, so a case has to
// state only the path.
MediaFile planned(const std::string& path, int64_t size, double mtime)
{
    const std::size_t slash = path.rfind('/');
    return {path, slash == std::string::npos ? path : path.substr(slash + 1), size, mtime, MediaKind::photo};
}

// The default px of 256 is the size most cases ask for, so a row is stale by px only where a case
// asks for another.
StoredThumbnail stored(const std::string& name, int64_t size, double mtime, int px = 256)
{
    return {name, size, mtime, px};
}

// The plan's work list holds indexes into the file list. Turning them into paths keeps the
// expected values readable, and at() throws on an index out of range instead of reading past the
// end.
std::vector<std::string> paths(const std::vector<MediaFile>& files, const std::vector<uint32_t>& work)
{
    std::vector<std::string> out;
    for (const uint32_t i : work)
        out.push_back(files.at(i).path);
    return out;
}

// Times without a whole second: the plan must neither convert them to an integer nor match them to
// each other.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One row of the table: the store's rows by path, the listed files in catalog order and the wanted
// px, then the four parts of the expected plan. The order within moves, work and deletes counts,
// because they are compared as vectors.
struct Case {
    const char* what;
    Stored store;
    std::vector<MediaFile> files;
    int px;
    int64_t upToDate;
    std::vector<Move> moves;
    std::vector<std::string> work;
    std::vector<std::string> deletes;
};

// GoogleTest finds this function by its argument type and prints the description instead of the
// raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

// A store file in a folder of its own, holding `rows` with a small image each.
class StoreFile {
public:
    explicit StoreFile(const Stored& rows)
    {
        std::vector<ThumbnailStore::NewThumbnail> written;
        for (const auto& [path, row] : rows)
            written.push_back(
                {MediaFile{path, row.name, row.size, row.mtime, MediaKind::photo}, row.px, QByteArray("img")});
        // The images are all the same few bytes, since a plan depends on the rows' name, size,
        // time and px and not on the picture.
        store.insert(written);
    }

    // Must stay before the store, whose initialiser takes its path from this folder. Both exist by
    // the time the constructor's body inserts the rows.
    QTemporaryDir dir;
    ThumbnailStore store{dir.filePath(QStringLiteral("drive.thumbs")).toStdString()};
};

// std::isnan is needed because a NaN is unequal even to itself, so a comparison would find none.
bool holdsNaN(const Stored& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const auto& row) { return std::isnan(row.second.mtime); });
}

class ThumbnailPlanCases : public testing::TestWithParam<Case> { };

// The plan is made from rows held in memory, so a failure here lies in the rules of the plan and
// not in reading a file.
TEST_P(ThumbnailPlanCases, Plan)
{
    const Case& c = GetParam();
    const auto plan = ThumbnailPlan::make(c.store, c.files, c.px);
    EXPECT_EQ(plan.upToDate, c.upToDate);
    EXPECT_EQ(plan.moves, c.moves);
    EXPECT_EQ(paths(c.files, plan.work), c.work);
    EXPECT_EQ(plan.deletes, c.deletes);
}

// The cases a store file can hold: SQLite writes a NaN as NULL, which the store's table refuses.
class ThumbnailPlanStoreFileCases : public testing::TestWithParam<Case> { };

TEST_P(ThumbnailPlanStoreFileCases, PlanStreamedFromAStoreFile)
{
    const Case& c = GetParam();
    StoreFile file(c.store);
    // The file must first give back exactly the rows of the case, names that are not UTF-8 and
    // infinite times included. Otherwise a wrong plan below could come from the store rather than
    // from the planning.
    ASSERT_EQ(file.store.all(), c.store);
    const auto plan = ThumbnailPlan::make(file.store, c.files, c.px);
    EXPECT_EQ(plan.upToDate, c.upToDate);
    EXPECT_EQ(plan.moves, c.moves);
    EXPECT_EQ(paths(c.files, plan.work), c.work);
    EXPECT_EQ(plan.deletes, c.deletes);
}

// Each entry gives, in order, description, stored rows, listed files, px, number up to date,
// moves, work and deletes. A moved file whose px still fits counts as up to date; if the px has
// changed, the row moves and the file is in the work list too, as with A/m.jpg when 512 is asked
// for.
std::vector<Case> planCases()
{
    // Two measures of time are at work. In place, a difference below one second is accepted: 10.9
    // and 11.1 are 0.2 apart, so a.jpg stays. For a move the whole seconds must be equal: 10 and
    // 11 are not, so A/m.jpg is deleted and B/m.jpg is made anew. The other way round, 90.75 and
    // 90.2 both give 90 and match. If several rows fit, the one with the file's own name is taken,
    // else the first path in byte order.
    return {
        Case{"an empty store makes every file",
             {},
             {planned("a.jpg", 1, 10), planned("b.jpg", 2, 20)},
             256,
             0,
             {},
             {"a.jpg", "b.jpg"},
             {}},
        Case{"no files deletes every row, sorted",
             {{"b.jpg", stored("b.jpg", 1, 1)}, {"a.jpg", stored("a.jpg", 1, 1)}, {"C/c.jpg", stored("c.jpg", 2, 2)}},
             {},
             256,
             0,
             {},
             {},
             {"C/c.jpg", "a.jpg", "b.jpg"}},
        Case{"under a second of difference, same size and px: up to date",
             {{"a.jpg", stored("a.jpg", 5, 100.0)}},
             {planned("a.jpg", 5, 100.999)},
             256,
             1,
             {},
             {},
             {}},
        Case{"exactly one second is stale",
             {{"a.jpg", stored("a.jpg", 5, 100.0)}},
             {planned("a.jpg", 5, 101.0)},
             256,
             0,
             {},
             {"a.jpg"},
             {}},
        Case{"another size is stale",
             {{"a.jpg", stored("a.jpg", 5, 100.0)}},
             {planned("a.jpg", 6, 100.0)},
             256,
             0,
             {},
             {"a.jpg"},
             {}},
        Case{"a new thumbnail size makes everything stale, moved files too",
             {{"a.jpg", stored("a.jpg", 5, 100)}, {"A/m.jpg", stored("m.jpg", 7, 70)}},
             {planned("a.jpg", 5, 100), planned("B/m.jpg", 7, 70)},
             512,
             0,
             {{"A/m.jpg", "B/m.jpg"}},
             {"a.jpg", "B/m.jpg"},
             {}},
        Case{"a file moved to another folder keeps its thumbnail",
             {{"A/x.jpg", stored("x.jpg", 512, 90.75)}},
             {planned("B/x.jpg", 512, 90.2)},
             256,
             1,
             {{"A/x.jpg", "B/x.jpg"}},
             {},
             {}},
        Case{"a renamed file keeps its thumbnail",
             {{"A/x.jpg", stored("x.jpg", 512, 90)}},
             {planned("A/renamed.jpg", 512, 90)},
             256,
             1,
             {{"A/x.jpg", "A/renamed.jpg"}},
             {},
             {}},
        Case{"among candidates the same name wins; the other is deleted",
             {{"A/x.jpg", stored("x.jpg", 9, 9)}, {"A/y.jpg", stored("y.jpg", 9, 9)}},
             {planned("B/y.jpg", 9, 9)},
             256,
             1,
             {{"A/y.jpg", "B/y.jpg"}},
             {},
             {"A/x.jpg"}},
        Case{"without a same name the first path in byte order is taken",
             {{"Z/q.jpg", stored("q.jpg", 9, 9)}, {"A/p.jpg", stored("p.jpg", 9, 9)}},
             {planned("B/r.jpg", 9, 9)},
             256,
             1,
             {{"A/p.jpg", "B/r.jpg"}},
             {},
             {"Z/q.jpg"}},
        Case{"two new files, one orphan: the first in catalog order moves",
             {{"A/x.jpg", stored("x.jpg", 9, 9)}},
             {planned("B/1.jpg", 9, 9), planned("B/2.jpg", 9, 9)},
             256,
             1,
             {{"A/x.jpg", "B/1.jpg"}},
             {"B/2.jpg"},
             {}},
        Case{"whole seconds differ: 10.9 and 11.1 are kept in place but not matched when moved",
             {{"a.jpg", stored("a.jpg", 3, 10.9)}, {"A/m.jpg", stored("m.jpg", 4, 10.9)}},
             {planned("a.jpg", 3, 11.1), planned("B/m.jpg", 4, 11.1)},
             256,
             1,
             {},
             {"B/m.jpg"},
             {"A/m.jpg"}},
        Case{"the work list holds changed files first, then new ones",
             {{"b.jpg", stored("b.jpg", 1, 1)}},
             {planned("a.jpg", 2, 2), planned("b.jpg", 9, 1), planned("c.jpg", 3, 3)},
             256,
             0,
             {},
             {"b.jpg", "a.jpg", "c.jpg"},
             {}},
        Case{"negative times truncate toward zero",
             {{"A/x.jpg", stored("x.jpg", 1, -5.7)}},
             {planned("B/x.jpg", 1, -5.2)},
             256,
             1,
             {{"A/x.jpg", "B/x.jpg"}},
             {},
             {}},
        Case{"names compare as bytes",
             {{"A/\xc3\xa4.jpg", stored("\xc3\xa4.jpg", 1, 1)}, {"A/a\xcc\x88.jpg", stored("a\xcc\x88.jpg", 1, 1)}},
             {planned("B/\xc3\xa4.jpg", 1, 1)},
             256,
             1,
             {{"A/\xc3\xa4.jpg", "B/\xc3\xa4.jpg"}},
             {},
             {"A/a\xcc\x88.jpg"}},
        Case{"deletes sort as bytes",
             {{"\xff.jpg", stored("x", 1, 1)}, {"b.jpg", stored("b", 1, 1)}, {"B.jpg", stored("B", 1, 1)}},
             {},
             256,
             0,
             {},
             {},
             {"B.jpg", "b.jpg", "\xff.jpg"}},
        Case{"a NaN time is never a move",
             {{"A/x.jpg", stored("x.jpg", 1, nan)}},
             {planned("B/x.jpg", 1, nan)},
             256,
             0,
             {},
             {"B/x.jpg"},
             {"A/x.jpg"}},
        Case{"an infinite time is never a move",
             {{"A/x.jpg", stored("x.jpg", 1, inf)}, {"A/y.jpg", stored("y.jpg", 1, -inf)}},
             {planned("B/x.jpg", 1, inf), planned("B/y.jpg", 1, -inf)},
             256,
             0,
             {},
             {"B/x.jpg", "B/y.jpg"},
             {"A/x.jpg", "A/y.jpg"}},
        Case{"a time beyond 64 bits is never a move",
             {{"A/x.jpg", stored("x.jpg", 1, 1e19)}},
             {planned("B/x.jpg", 1, 1e19)},
             256,
             0,
             {},
             {"B/x.jpg"},
             {"A/x.jpg"}},
        Case{"a store with every file: nothing to do",
             {{"a.jpg", stored("a.jpg", 1, 10)},
              {"A/b.jpg", stored("b.jpg", 2, 20)},
              {"A/B/c.jpg", stored("c.jpg", 3, 30)}},
             {planned("A/B/c.jpg", 3, 30), planned("a.jpg", 1, 10.5), planned("A/b.jpg", 2, 20)},
             256,
             3,
             {},
             {},
             {}},
        Case{
            "a removed file is deleted; the others stay",
            {{"a.jpg", stored("a.jpg", 1, 10)}, {"A/b.jpg", stored("b.jpg", 2, 20)}, {"c.jpg", stored("c.jpg", 3, 30)}},
            {planned("a.jpg", 1, 10), planned("c.jpg", 3, 30)},
            256,
            2,
            {},
            {},
            {"A/b.jpg"}},
        Case{"new, changed, moved, renamed and removed files together",
             {{"keep.jpg", stored("keep.jpg", 1, 1)},
              {"changed.jpg", stored("changed.jpg", 2, 2)},
              {"A/moved.jpg", stored("moved.jpg", 3, 3)},
              {"A/old name.jpg", stored("old name.jpg", 4, 4)},
              {"A/removed.jpg", stored("removed.jpg", 5, 5)}},
             {planned("new.jpg", 6, 6), planned("B/moved.jpg", 3, 3), planned("changed.jpg", 2, 9),
              planned("A/new name.jpg", 4, 4), planned("keep.jpg", 1, 1)},
             256,
             3,
             {{"A/moved.jpg", "B/moved.jpg"}, {"A/old name.jpg", "A/new name.jpg"}},
             {"changed.jpg", "new.jpg"},
             {"A/removed.jpg"}},
        Case{"names that are not UTF-8 stay, move and go as bytes",
             {{"\xff\xfe/a\x80.jpg", stored("a\x80.jpg", 1, 1)},
              {"D/\xe9t\xe9.jpg", stored("\xe9t\xe9.jpg", 2, 2)},
              {"D/\xe9t\xe8.jpg", stored("\xe9t\xe8.jpg", 2, 2)},
              {"D/gone\xc0.jpg", stored("gone\xc0.jpg", 3, 3)}},
             {planned("\xff\xfe/a\x80.jpg", 1, 1), planned("E/\xe9t\xe9.jpg", 2, 2),
              planned("\xff\xfe/b\x80.jpg", 7, 7)},
             256,
             2,
             {{"D/\xe9t\xe9.jpg", "E/\xe9t\xe9.jpg"}},
             {"\xff\xfe/b\x80.jpg"},
             {"D/gone\xc0.jpg", "D/\xe9t\xe8.jpg"}},
        Case{"a path listed twice: both files are compared with its row",
             {{"a.jpg", stored("a.jpg", 5, 100)}},
             {planned("a.jpg", 5, 100), planned("b.jpg", 1, 1), planned("a.jpg", 6, 100)},
             256,
             1,
             {},
             {"a.jpg", "b.jpg"},
             {}},
        Case{"a NaN time in place is stale",
             {{"a.jpg", stored("a.jpg", 1, nan)}},
             {planned("a.jpg", 1, nan)},
             256,
             0,
             {},
             {"a.jpg"},
             {}}};
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each one once,
// so two descriptions must differ in more than punctuation. "exactly one second is stale" becomes
// exactly_one_second_is_stale.
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    std::string name;
    // The cast is needed because isalnum is undefined for negative values, which a plain char
    // above 127 can have.
    for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

std::vector<Case> casesAStoreFileCanHold()
{
    std::vector<Case> cases = planCases();
    // Only the stored rows decide. A NaN in the listed files alone would not matter, as those are
    // never written to the store.
    std::erase_if(cases, [](const Case& c) { return holdsNaN(c.store); });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailPlanCases, testing::ValuesIn(planCases()), caseName);
// The same prefix is fine for both suites because the fixture's name tells them apart. A case
// added to planCases() is run by both, unless its store holds a NaN.
INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailPlanStoreFileCases, testing::ValuesIn(casesAStoreFileCanHold()), caseName);

TEST(ThumbnailPlan, OrphanKeysAreSizeAndWholeSecondsTruncatedTowardZero)
{
    EXPECT_EQ(ThumbnailPlan::orphanKey(512, 90.75), "512|90");
    // Truncation drops the fraction on either side of zero, so -0.5 gives 0, without a minus sign.
    EXPECT_EQ(ThumbnailPlan::orphanKey(0, -0.5), "0|0");
    // -2^63 is the lowest 64-bit integer and still has a key, while 2^63 is one past the highest.
    // Converting such a value, a NaN or an infinity to an integer is undefined in C++, so these
    // have no key and can never match.
    EXPECT_EQ(ThumbnailPlan::orphanKey(1, -9223372036854775808.0), "1|-9223372036854775808");
    EXPECT_EQ(ThumbnailPlan::orphanKey(1, 9223372036854775808.0), std::nullopt);
    EXPECT_EQ(ThumbnailPlan::orphanKey(1, nan), std::nullopt);
    EXPECT_EQ(ThumbnailPlan::orphanKey(1, -inf), std::nullopt);
}

TEST(ThumbnailPlan, EveryStoredPathEndsUpInExactlyOnePlace)
{
    Stored store;
    std::vector<MediaFile> files;
    for (int i = 0; i < 60; ++i) {
        const std::string name = std::to_string(i) + ".jpg";
        // Size and time repeat every 35 files, so rows compete for the same key. 2 and 37 both
        // have size 2 and time 2: B/37.jpg could take either row, takes A/37.jpg by name, and
        // A/2.jpg is left to be deleted.
        store.emplace("A/" + name, stored(name, i % 7, i % 5));
        // A third of the files stays in A, a third is listed under B, and the last third is not
        // listed at all.
        if (i % 3 == 0)
            files.push_back(planned("A/" + name, i % 7, i % 5));
        else if (i % 3 == 1)
            files.push_back(planned("B/" + name, i % 7, i % 5));
    }
    const auto plan = ThumbnailPlan::make(store, files, 256);
    std::map<std::string, int> seen;
    // A row can stay at a listed path, be the source of a move or be deleted. Each of the three
    // adds one to the count of its path.
    for (const MediaFile& f : files) {
        if (store.contains(f.path))
            ++seen[f.path];
    }
    for (const Move& m : plan.moves)
        ++seen[m.from];
    for (const std::string& d : plan.deletes)
        ++seen[d];
    // Equal sizes show that no stored path was forgotten, and the counts of 1 below that none was
    // used twice, such as moved and deleted at once.
    EXPECT_EQ(seen.size(), store.size());
    for (const auto& [path, count] : seen)
        EXPECT_EQ(count, 1) << path;
}

// Enough files that paths share slots of the listing's index and its probes run long.
TEST(ThumbnailPlan, AStoreFileOfManyFilesIsPlannedRowByRow)
{
    Stored rows;
    std::vector<MediaFile> files;
    std::vector<Move> moves;
    std::vector<std::string> deletes;
    for (int i = 0; i < 20000; ++i) {
        // Appended rather than "F" + …: GCC 12 at -O3 warns of an overlap that cannot happen.
        const std::string name = std::string("IMG_").append(std::to_string(i)).append(".jpg");
        const std::string folder = std::string("F").append(std::to_string(i % 97)).append("/");
        // Each size is used once, so a moved file can match only its own row. The map orders the
        // rows by path, F0/ before F1/ before F10/, while the files are listed by number, so the
        // two sides arrive in different orders.
        rows.emplace(folder + name, stored(name, 1000 + i, 5000 + i));
        if (i % 10 == 3) {
            files.push_back(planned("moved/" + folder + name, 1000 + i, 5000 + i));
            // Moves are expected in the order of the file list, so these are not sorted, unlike
            // the deletes further down. For i = 3 the move is F3/IMG_3.jpg to moved/F3/IMG_3.jpg.
            moves.push_back({folder + name, "moved/" + folder + name});
        } else if (i % 10 == 7) {
            deletes.push_back(folder + name);
        } else {
            files.push_back(planned(folder + name, 1000 + i, 5000 + i));
        }
    }
    // Its size of 1 is below the 1000 at which the stored sizes begin, so no leftover row can
    // match it and it has to be made.
    files.push_back(planned("new.jpg", 1, 1));
    std::sort(deletes.begin(), deletes.end());
    StoreFile file(rows);
    const auto plan = ThumbnailPlan::make(file.store, files, 256);
    // Of every ten files eight stay in place, one moves and one is deleted: 16000 that stayed and
    // 2000 that moved are up to date.
    EXPECT_EQ(plan.upToDate, 18000);
    EXPECT_EQ(plan.moves, moves);
    EXPECT_EQ(paths(files, plan.work), std::vector<std::string>{"new.jpg"});
    EXPECT_EQ(plan.deletes, deletes);
}

} // namespace
