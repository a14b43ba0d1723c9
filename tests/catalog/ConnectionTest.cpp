/*
 * Exercises the SQLite wrapper Connection on real files in a temporary folder: opening, the
 * statement cache, binding, reading rows and errors. Statements are cached by their SQL text and
 * must come out of the cache reset and unbound, whatever happened to them before. Failures surface
 * as DBError carrying SQLite's own message, and the connection has to stay usable afterwards. Each
 * test runs on a fixture of its own, so the file name db.sqlite can be used again and starts out
 * missing.
 */
#include "catalog/Connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ConnectionTest : public testing::Test {
protected:
    std::string path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)).toStdString(); }
    // Deletes the folder when the fixture goes, which is after the connections local to a test
    // body have closed.
    QTemporaryDir m_dir;
};

TEST_F(ConnectionTest, OpeningInAMissingFolderFailsWithSQLitesOwnMessage)
{
    try {
        Connection c(path("missing/catalog.sqlite"));
        FAIL() << "opened";
    } catch (const DBError& e) {
        // message() is SQLite's text alone, while errorDescription() and what() put "Database
        // error: " before it.
        EXPECT_EQ(e.message(), "unable to open database file");
        EXPECT_EQ(e.errorDescription(), QStringLiteral("Database error: unable to open database file"));
        EXPECT_STREQ(e.what(), "Database error: unable to open database file");
    }
}

TEST_F(ConnectionTest, CreatesTheFileWhenMissing)
{
    {
        Connection c(path("new.sqlite"));
        c.exec("CREATE TABLE t(x)");
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("new.sqlite"))));
}

TEST_F(ConnectionTest, ACachedStatementIsHandedOutAgainWithItsBindingsCleared)
{
    Connection c(path("db.sqlite"));
    const std::string sql = "SELECT ?";
    sqlite3_stmt* first = c.prepare(sql);
    Connection::bind(first, {SQLValue(5)});
    ASSERT_EQ(sqlite3_step(first), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(first, 0), 5);
    // Left positioned on a row and bound: the next user still starts cleanly.
    sqlite3_stmt* second = c.prepare(sql);
    // Equal pointers show that the cache was used. They also mean that the row read through the
    // first name is gone once the statement is asked for again.
    EXPECT_EQ(first, second);
    EXPECT_EQ(c.cachedStatementCount(), 1u);
    // SQLite reads an unbound parameter as NULL, which scalar gives as absent. Had the earlier
    // binding survived, this would be 5.
    EXPECT_EQ(c.scalar(sql), std::nullopt);
    EXPECT_EQ(c.scalar(sql, {SQLValue(9)}), 9);
}

TEST_F(ConnectionTest, ASyntaxErrorIsThrownAndNotCached)
{
    Connection c(path("db.sqlite"));
    // The second round offers the same text again, so a failed statement remembered from the first
    // would show.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            c.prepare("SELEC 1");
            FAIL() << "prepared";
        } catch (const DBError& e) {
            EXPECT_NE(e.message().find("syntax error"), std::string::npos) << e.message();
        }
        EXPECT_EQ(c.cachedStatementCount(), 0u);
    }
    // Blank text is no error to SQLite, which reports success and hands back a null statement. The
    // wrapper has to turn that into an exception itself.
    EXPECT_THROW(c.prepare("   "), DBError);
}

TEST_F(ConnectionTest, ScalarGivesTheFirstColumnOfTheFirstRow)
{
    Connection c(path("db.sqlite"));
    c.exec("CREATE TABLE t(k INTEGER, v INTEGER); INSERT INTO t VALUES(1, NULL); INSERT INTO t VALUES(2, 7);");
    EXPECT_EQ(c.scalar("SELECT v FROM t WHERE k > 5"), std::nullopt);
    // The first row by k holds NULL, and scalar gives the same answer for it as for no row at all;
    // a caller cannot tell the two apart.
    EXPECT_EQ(c.scalar("SELECT v FROM t ORDER BY k"), std::nullopt);
    EXPECT_EQ(c.scalar("SELECT v FROM t ORDER BY k DESC"), 7);
    EXPECT_EQ(c.scalar("SELECT MAX(k) FROM t WHERE k < ?", {SQLValue(int64_t(100))}), 2);
}

TEST_F(ConnectionTest, ValuesBindAsTheirOwnTypes)
{
    Connection c(path("db.sqlite"));
    c.exec("CREATE TABLE t(v)");
    const std::vector<SQLValue> values = {SQLValue(int64_t(1) << 40), SQLValue(2.5), SQLValue("text"),
                                          SQLValue::blob(QByteArray()), SQLValue(), SQLValue(std::optional<int64_t>())};
    for (const SQLValue& v : values)
        c.run("INSERT INTO t VALUES(?)", {v});

    std::vector<std::string> types;
    c.query("SELECT typeof(v), length(v) FROM t ORDER BY rowid", {}, [&](const Row& row) {
        types.push_back(row.text(0) + ":" + (row.isNull(1) ? "-" : std::to_string(row.int64(1))));
    });
    // For numbers length() counts the characters of the text form: 1 << 40 is 1099511627776, 13
    // digits, and 2.5 has 3 characters. The empty blob must stay a blob of length 0 and not become
    // NULL, and an empty optional binds as NULL.
    EXPECT_EQ(types, (std::vector<std::string>{"integer:13", "real:3", "text:4", "blob:0", "null:-", "null:-"}));
}

TEST_F(ConnectionTest, TextsTravelAsTheStoredBytes)
{
    Connection c(path("db.sqlite"));
    c.exec("CREATE TABLE t(v TEXT)");
    // Latin-1 "café" and a lone continuation byte: not UTF-8, yet kept byte for byte.
    const std::string names[] = {"caf\xe9", "a\x80z", "Fotos \xc3\xa9t\xc3\xa9"};
    for (const std::string& n : names)
        c.run("INSERT INTO t VALUES(?)", {SQLValue(n)});
    std::vector<std::string> read;
    c.query("SELECT v FROM t ORDER BY rowid", {}, [&](const Row& row) { read.push_back(row.text(0)); });
    EXPECT_EQ(read, std::vector<std::string>(std::begin(names), std::end(names)));
    // The lookup covers the way in as well: the bound text has to match the stored bytes exactly
    // to be found.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM t WHERE v=?", {SQLValue(names[0])}), 1);
}

TEST_F(ConnectionTest, NullTextsReadEmptyOrAbsent)
{
    Connection c(path("db.sqlite"));
    c.query("SELECT NULL, NULL, 'x'", {}, [](const Row& row) {
        // text() gives an empty string for NULL, so a reader that must tell the two apart needs
        // optionalText().
        EXPECT_EQ(row.text(0), "");
        EXPECT_EQ(row.optionalText(1), std::nullopt);
        EXPECT_EQ(row.optionalText(2), "x");
        EXPECT_EQ(row.optionalInt64(0), std::nullopt);
        EXPECT_EQ(row.optionalReal(0), std::nullopt);
    });
}

TEST_F(ConnectionTest, AFailedStepThrowsAndLeavesTheStatementUsable)
{
    Connection c(path("db.sqlite"));
    c.exec("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT NOT NULL)");
    c.run("INSERT INTO t VALUES(?, ?)", {SQLValue(1), SQLValue("a")});
    try {
        c.run("INSERT INTO t VALUES(?, ?)", {SQLValue(1), SQLValue("b")});
        FAIL() << "inserted a duplicate key";
    } catch (const DBError& e) {
        EXPECT_NE(e.message().find("UNIQUE constraint failed"), std::string::npos) << e.message();
    }
    // The same SQL text as the one that just failed, now with a free key. SQLite takes no new
    // bindings on a statement that has run and was not reset, so the failure above must have reset
    // it.
    c.run("INSERT INTO t VALUES(?, ?)", {SQLValue(2), SQLValue("b")});
    EXPECT_EQ(c.changes(), 1);
    EXPECT_EQ(c.lastInsertRowId(), 2);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM t"), 2);
}

TEST_F(ConnectionTest, AThrowingRowReaderStillResetsTheStatement)
{
    Connection c(path("db.sqlite"));
    // Two rows, so that a throw on the first leaves the statement in the middle of its result.
    c.exec("CREATE TABLE t(v); INSERT INTO t VALUES(1); INSERT INTO t VALUES(2);");
    EXPECT_THROW(c.query("SELECT v FROM t", {}, [](const Row&) { throw std::runtime_error("reader"); }),
                 std::runtime_error);
    // An unreset reader would keep the table's read lock and block this write.
    c.exec("DROP TABLE t");
}

// exec puts no transaction around a script: the first CREATE has taken effect by itself when the
// second fails, and the third is not reached. A caller who needs all or nothing has to open a
// transaction.
TEST_F(ConnectionTest, AFailedScriptKeepsTheStatementsBeforeTheFailingOne)
{
    Connection c(path("db.sqlite"));
    try {
        c.exec("CREATE TABLE a(x); CREATE TABLE a(x); CREATE TABLE b(x);");
        FAIL() << "ran";
    } catch (const DBError& e) {
        EXPECT_EQ(e.message(), "table a already exists");
    }
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='a'"), 1);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='b'"), 0);
}

TEST_F(ConnectionTest, ReleasingTheConnectionClosesItAtOnce)
{
    const std::string file = path("db.sqlite");
    {
        Connection c(file);
        c.exec("PRAGMA journal_mode=WAL; CREATE TABLE t(v); INSERT INTO t VALUES(1);");
        c.scalar("SELECT v FROM t");
        // Prepared but never stepped. SQLite cannot fully close a handle while statements on it
        // are left, so this one has to be finalized too.
        c.prepare("SELECT COUNT(*) FROM t");
    }
    // The last connection to close removes the WAL file; a zombie handle would keep it.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file + "-wal")));
}

} // namespace
