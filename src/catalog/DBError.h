#pragma once

#include <QString>

#include <exception>
#include <string>

// The error of every catalog and thumbnail-store operation, carrying SQLite's message.
class DBError : public std::exception {
public:
    explicit DBError(std::string message)
        : m_message(std::move(message))
        , m_description("Database error: " + m_message)
    {
    }

    const std::string& message() const { return m_message; }
    // What the user is shown: "Database error: <message>".
    QString errorDescription() const { return QString::fromStdString(m_description); }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    std::string m_message;
    std::string m_description;
};
