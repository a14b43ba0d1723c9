#pragma once

#include "catalog/DBError.h"
#include "catalog/SQLValue.h"

#include <sqlite3.h>

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A statement positioned on a result row. Texts are read as the bytes stored.
class Row {
public:
    explicit Row(sqlite3_stmt* statement)
        : m_statement(statement)
    {
    }

    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    int64_t int64(int column) const { return sqlite3_column_int64(m_statement, column); }
    double real(int column) const { return sqlite3_column_double(m_statement, column); }
    // A NULL reads as the empty text.
    std::string text(int column) const;
    // The same bytes without a copy, valid until the statement moves on; empty for a NULL.
    std::string_view textView(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(m_statement, column))) : std::string_view();
    }
    QByteArray blob(int column) const;

    std::optional<int64_t> optionalInt64(int column) const;
    std::optional<double> optionalReal(int column) const;
    std::optional<std::string> optionalText(int column) const;

    sqlite3_stmt* statement() const { return m_statement; }

private:
    sqlite3_stmt* m_statement;
};

// One SQLite database handle with its cache of prepared statements, keyed by the exact SQL text.
// Not thread-safe: its owner runs every use on one thread at a time (a serial queue or a lock).
// A cached statement is shared by all users of its text, so a caller finishes with a statement
// before the same text is prepared again.
class Connection {
public:
    static constexpr int defaultFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // How long a statement waits for another connection's lock (a backup tool or the sqlite3
    // shell reading the file, another process's write) before it fails as "database is locked".
    static constexpr int busyTimeoutMs = 5000;

    // Opens (and creates when missing) the database at `path`; throws DBError.
    explicit Connection(const std::string& path, int flags = defaultFlags);
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a script of one or more statements; rows it produces are discarded.
    void exec(const std::string& sql);

    // A statement ready for binding: reset and with every parameter NULL.
    sqlite3_stmt* prepare(const std::string& sql);

    // Binds values to parameters 1, 2, … in order; extra values are ignored.
    static void bind(sqlite3_stmt* statement, const std::vector<SQLValue>& values);

    // The first column of the first row, absent for no row or a NULL.
    std::optional<int64_t> scalar(const std::string& sql, const std::vector<SQLValue>& values = {});

    // Runs a statement that changes rows: one step, then reset.
    void run(const std::string& sql, const std::vector<SQLValue>& values = {});

    // Calls `onRow` for every result row. The statement is reset afterwards, also when a step
    // fails or `onRow` throws.
    template <typename F>
    void query(const std::string& sql, const std::vector<SQLValue>& values, F&& onRow)
    {
        sqlite3_stmt* statement = prepare(sql);
        bind(statement, values);
        ResetOnExit reset{statement};
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            onRow(Row(statement));
        if (rc != SQLITE_DONE)
            throw failure();
    }

    int64_t changes() const { return sqlite3_changes64(m_handle); }
    int64_t lastInsertRowId() const { return sqlite3_last_insert_rowid(m_handle); }
    sqlite3* handle() const { return m_handle; }
    // Whether SQLite opened the file for reading only (a read-only file or mount).
    bool isReadOnly() const { return sqlite3_db_readonly(m_handle, "main") == 1; }
    // How errors name the file: "database file" unless its owner says what it is.
    void describeFileAs(std::string noun) { m_noun = std::move(noun); }
    const std::string& path() const { return m_path; }

    // Called with the first and every later error that says the file is damaged (SQLITE_CORRUPT,
    // SQLITE_NOTADB), from whichever statement met it, before the error is thrown.
    using DamageHandler = std::function<void(const DBError&)>;
    void onDamage(DamageHandler handler) { m_onDamage = std::move(handler); }
    // Called before every statement that may write (a statement SQLite does not know to be
    // read-only, and every script but a rollback); it may wait, or throw to refuse the write.
    using WriteGate = std::function<void()>;
    void guardWrites(WriteGate gate) { m_writeGate = std::move(gate); }

    std::size_t cachedStatementCount() const { return m_cache.size(); }
    bool isCached(const std::string& sql) const { return m_cache.contains(sql); }
    // The handle's last error, with its code and this connection's file (damage reported on the
    // way); also for callers that step this connection's statements themselves.
    DBError failure(std::string message = {}) const;

private:

    struct ResetOnExit {
        sqlite3_stmt* statement;
        ~ResetOnExit() { sqlite3_reset(statement); }
    };

    sqlite3* m_handle = nullptr;
    std::string m_path;
    std::string m_noun;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
    DamageHandler m_onDamage;
    WriteGate m_writeGate;
};
