/*
 * Runs SQL through cached statements and turns SQLite's error codes into thrown DBErrors. run and
 * query take a statement from prepare, fill it with bind, step it and reset it for the next user
 * of the same text; scalar goes through query, while exec bypasses the cache. Errors met on an
 * open handle pass through failure, which reports damage before the caller throws.
 */
#include "catalog/Connection.h"

std::string Row::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!bytes)
        return {};
    // The length is asked for after the text, because converting a value to text can change its
    // byte count.
    return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

QByteArray Row::blob(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    const int length = sqlite3_column_bytes(m_statement, column);
    // SQLite gives a null pointer for a zero-length blob as well, so an empty blob and a NULL both
    // come back as a null array; isNull tells them apart.
    return bytes ? QByteArray(bytes, length) : QByteArray();
}

std::optional<int64_t> Row::optionalInt64(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return int64(column);
}

std::optional<double> Row::optionalReal(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return real(column);
}

std::optional<std::string> Row::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

Connection::Connection(const std::string& path, int flags)
    : m_path(path)
{
    const int rc = sqlite3_open_v2(path.c_str(), &m_handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the handle, so the error is built before the handle is closed.
        // The handle is null when SQLite could not allocate one, and then only rc is left to
        // report.
        DBError error = m_handle ? failure() : DBError("cannot open " + path, rc & 0xff, path);
        // The destructor does not run for a throwing constructor.
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        throw error;
    }
    sqlite3_busy_timeout(m_handle, busyTimeoutMs);
}

DBError Connection::failure(std::string message) const
{
    if (message.empty())
        message = sqlite3_errmsg(m_handle);
    // The mask keeps the primary code of an extended one: 267 & 0xff is 11, SQLITE_CORRUPT. This
    // reads the handle's latest error, so callers come here before another call on the handle can
    // replace it.
    DBError error(std::move(message), sqlite3_errcode(m_handle) & 0xff, m_path, m_noun);
    if (m_onDamage && error.isDamage())
        m_onDamage(error);
    return error;
}

Connection::~Connection()
{
    // Statements first, so the handle closes at once rather than becoming a zombie.
    for (auto& [sql, statement] : m_cache)
        sqlite3_finalize(statement);
    m_cache.clear();
    sqlite3_close_v2(m_handle);
}

void Connection::exec(const std::string& sql)
{
    // A rollback only ever puts back what was there.
    if (m_writeGate && sql != "ROLLBACK")
        m_writeGate();
    char* error = nullptr;
    const int rc = sqlite3_exec(m_handle, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(m_handle);
        sqlite3_free(error);
        throw failure(std::move(message));
    }
}

sqlite3_stmt* Connection::prepare(const std::string& sql)
{
    if (auto it = m_cache.find(sql); it != m_cache.end()) {
        // SQLite refuses new bindings on a statement in mid-run, so the reset comes first.
        // Clearing then keeps a value from the previous use out of a parameter the caller leaves
        // unbound.
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        if (m_writeGate && !sqlite3_stmt_readonly(it->second))
            m_writeGate();
        return it->second;
    }
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle, sql.c_str(), -1, &statement, nullptr);
    if (rc != SQLITE_OK || !statement) {
        // A text holding no statement succeeds with no statement; SQLite's message then says
        // "not an error", which is all there is to say.
        DBError error = failure();
        sqlite3_finalize(statement);
        throw error;
    }
    // Cached before the gate is asked: if the gate throws, the cache already owns the statement
    // and the destructor finalizes it.
    m_cache.emplace(sql, statement);
    if (m_writeGate && !sqlite3_stmt_readonly(statement))
        m_writeGate();
    return statement;
}

void Connection::bind(sqlite3_stmt* statement, const std::vector<SQLValue>& values)
{
    int index = 1;
    for (const SQLValue& value : values) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int64_t>)
                    sqlite3_bind_int64(statement, index, v);
                else if constexpr (std::is_same_v<T, double>)
                    sqlite3_bind_double(statement, index, v);
                else if constexpr (std::is_same_v<T, std::string>)
                    sqlite3_bind_text(statement, index, v.c_str(), -1, SQLITE_TRANSIENT);
                else if constexpr (std::is_same_v<T, QByteArray>)
                    // A non-null pointer even for no bytes: an empty blob is a blob, not NULL.
                    sqlite3_bind_blob(statement, index, v.isNull() ? "" : v.constData(), int(v.size()),
                                      SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(statement, index);
            },
            value.storage());
        ++index;
    }
}

std::optional<int64_t> Connection::scalar(const std::string& sql, const std::vector<SQLValue>& values)
{
    // The outer optional says whether a row was seen, the inner one holds its value. With rows
    // NULL and 7 the result is absent, not 7.
    std::optional<std::optional<int64_t>> first;
    query(sql, values, [&](const Row& row) {
        if (!first)
            first = row.optionalInt64(0);
    });
    return first ? *first : std::nullopt;
}

void Connection::run(const std::string& sql, const std::vector<SQLValue>& values)
{
    sqlite3_stmt* statement = prepare(sql);
    bind(statement, values);
    const int rc = sqlite3_step(statement);
    // A row is success too, for a statement that returns one; the reset below drops any further
    // rows and ends the statement.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        DBError error = failure();
        sqlite3_reset(statement);
        throw error;
    }
    sqlite3_reset(statement);
}
