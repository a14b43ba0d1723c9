/*
 * Checks how a file name is reduced to the part that decides which MIME patterns match it, so that
 * names with equal keys can share an answer. The index is built from a list of glob patterns and
 * then asked for the key of a name. A name caught by a pattern that is more than a plain suffix is
 * its own key, and other names are keyed by a suffix or by nothing.
 */
#include "platform/MimeGlobIndex.h"

#include <QMimeDatabase>

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* name;
    bool wholeName;
    const char* text;
};

void expectKeys(const MimeGlobIndex& index, std::initializer_list<KeyCase> cases)
{
    for (const KeyCase& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString lower = name.toLower();
        // The index is given both spellings, yet the key's text keeps the case of the original, as
        // with .JPG.
        const MimeGlobIndex::Key key = index.keyFor(name, lower);
        EXPECT_EQ(key.wholeName, c.wholeName) << c.name;
        EXPECT_EQ(key.text.toString(), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(MimeGlobIndex, KeysNamesByThePartThatDecidesTheirMatch)
{
    const MimeGlobIndex index(QStringList{"*.gz", "*.tar.gz", "*.jpg", "*.C", "*.c", "makefile", "readme*", "*~",
                                          "*.[1-9]", "[0-9][0-9][0-9].vdr", "*.anim[1-9j]", "*.so.[0-9]*"});
    // Both .gz and .tar.gz fit the first name and the longer one wins, while a.b.c.jpg gives .jpg
    // because no pattern is .c.jpg. The name ls.1 fits the bracket pattern and is kept whole; ls.0
    // falls outside its range and gets its last suffix, though no pattern lists that one.
    expectKeys(index, {
                          {"a.tar.gz", false, ".tar.gz"},
                          {"b.gz", false, ".gz"},
                          {"a.b.tar.GZ", false, ".tar.GZ"},
                          {"IMG_0001.JPG", false, ".JPG"},
                          {"a.b.c.jpg", false, ".jpg"},
                          {"x.C", false, ".C"},
                          {"x.c", false, ".c"},
                          {".jpg", false, ".jpg"},
                          {"Makefile", true, "Makefile"},
                          {"README", true, "README"},
                          {"readme.jpg", true, "readme.jpg"},
                          {"photo.jpg~", true, "photo.jpg~"},
                          {"ls.1", true, "ls.1"},
                          {"ls.0", false, ".0"},
                          {"001.vdr", true, "001.vdr"},
                          {"01.vdr", false, ".vdr"},
                          {"x.anim7", true, "x.anim7"},
                          {"x.animj", true, "x.animj"},
                          {"x.animk", false, ".animk"},
                          {"libz.so.1.2", true, "libz.so.1.2"},
                          {"clip.R3D", false, ".R3D"},
                          {"noext", false, ""},
                      });
}

TEST(MimeGlobIndex, BracketSetsNegateAndKeepAnUnclosedBracketLiteral)
{
    const MimeGlobIndex index(QStringList{"x[!0-9]", "[]]y", "z["});
    // A closing bracket right after the opening one belongs to the set, so the second pattern
    // matches a bracket followed by y.
    expectKeys(index, {
                          {"xa", true, "xa"},
                          {"x5", false, ""},
                          {"]y", true, "]y"},
                          {"z[", true, "z["},
                          {"za", false, ""},
                      });
}

TEST(MimeGlobIndex, TheInstalledDatabaseKeysItsOwnSpecialNames)
{
    // Patterns come from the machine's own database, so the cases below are limited to common
    // names.
    QStringList patterns;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes())
        patterns += type.globPatterns();
    const MimeGlobIndex index(patterns);
    expectKeys(index, {
                          {"CMakeLists.txt", true, "CMakeLists.txt"},
                          {"Makefile", true, "Makefile"},
                          {"notes.txt", false, ".txt"},
                          {"backup.tar.gz", false, ".tar.gz"},
                          {"IMG_0001.JPG", false, ".JPG"},
                      });
}

} // namespace
