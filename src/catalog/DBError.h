#pragma once

#include <QString>

#include <exception>
#include <string>

// The error of every catalog and thumbnail-store operation, carrying SQLite's message and, when
// SQLite raised it, its primary result code and the database file, so the person can be told
// what is wrong and where.
class DBError : public std::exception {
public:
    explicit DBError(std::string message, int code = 0, std::string file = {}, std::string noun = {});

    const std::string& message() const { return m_message; }
    // SQLite's primary result code (SQLITE_FULL, SQLITE_CORRUPT, …); 0 for our own errors.
    int code() const { return m_code; }
    // The database file the error is about; empty when not known.
    const std::string& file() const { return m_file; }

    // The file's pages cannot be trusted (SQLITE_CORRUPT, SQLITE_NOTADB).
    bool isDamage() const;
    // The disk that holds the file has no room left (SQLITE_FULL).
    bool isFull() const;

    // What the user is shown: "Database error: <message>", or for a damaged, unreadable or
    // read-only file or a full disk a sentence that names the file or its folder.
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_message;
    int m_code = 0;
    std::string m_file;
    std::string m_noun;
    std::string m_what;
};
