/*
 * Words a database error for the person from SQLite's message, its result code and the file's
 * path. The constructor composes the text once for what(), while errorDescription() builds it anew
 * on each call. Sentences that name a file or folder need a non-empty path; everything else gets
 * the general one.
 */
#include "catalog/DBError.h"

#include "catalog/IsolatedName.h"

#include <sqlite3.h>

#include <filesystem>

DBError::DBError(std::string message, int code, std::string file, std::string noun)
    : m_message(std::move(message))
    , m_code(code)
    , m_file(std::move(file))
    , m_noun(noun.empty() ? "database file" : std::move(noun))
{
    // Must follow the other members, which it reads; what() then only hands out a pointer.
    m_what = errorDescription().toStdString();
}

bool DBError::isDamage() const
{
    // Matches primary codes only: an extended one such as SQLITE_CORRUPT_VTAB (267) would not
    // count.
    return m_code == SQLITE_CORRUPT || m_code == SQLITE_NOTADB;
}

bool DBError::isFull() const
{
    return m_code == SQLITE_FULL;
}

QString DBError::errorDescription() const
{
    const QString sqliteSays = QString::fromUtf8(m_message.data(), qsizetype(m_message.size()));
    // One arg() call fills all three places together, so a "%3" inside a file name is left alone.
    if (!m_file.empty() && isDamage())
        return QStringLiteral("The %1 “%2” is damaged (%3). Restore it from a backup, or quit Cairnkeeper and move "
                              "it aside to start afresh.")
            .arg(QString::fromStdString(m_noun), isolatedName(m_file), sqliteSays);
    if (!m_file.empty() && isFull()) {
        const std::string folder = std::filesystem::path(m_file).parent_path().string();
        return QStringLiteral("The disk that holds the %1 is full (%2): free some space in “%3”.")
            .arg(QString::fromStdString(m_noun), sqliteSays, isolatedName(folder));
    }
    // SQLite's own "unable to open database file" stays as it is; the catalog's explained cases
    // come as a refused permission.
    if (!m_file.empty() && m_code == SQLITE_PERM)
        return QStringLiteral("The %1 “%2” cannot be read: %3.")
            .arg(QString::fromStdString(m_noun), isolatedName(m_file), sqliteSays);
    if (!m_file.empty() && m_code == SQLITE_READONLY)
        return QStringLiteral("The %1 “%2” cannot be written: %3.")
            .arg(QString::fromStdString(m_noun), isolatedName(m_file), sqliteSays);
    return QStringLiteral("Database error: ") + sqliteSays;
}
