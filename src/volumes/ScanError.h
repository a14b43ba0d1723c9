#pragma once

#include <QString>

#include <exception>
#include <string>

// Why a scan could not read a volume. The previous index of the drive stays live.
class ScanError : public std::exception {
public:
    enum class Code {
        // The volume's root folder cannot be opened or listed.
        cannotOpen,
    };

    static ScanError cannotOpen(std::string path) { return ScanError(Code::cannotOpen, std::move(path)); }

    Code code() const { return m_code; }
    const std::string& path() const { return m_path; }

    // "Could not read <path>." A plain text: it is not looked up in the translations.
    QString errorDescription() const
    {
        return QStringLiteral("Could not read ") + QString::fromUtf8(m_path.data(), qsizetype(m_path.size()))
            + QStringLiteral(".");
    }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    ScanError(Code code, std::string path)
        : m_code(code)
        , m_path(std::move(path))
        , m_what("Could not read " + m_path + ".")
    {
    }

    Code m_code;
    std::string m_path;
    std::string m_what;
};
