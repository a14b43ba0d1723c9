#pragma once

#include "catalog/IsolatedName.h"

#include <QObject>
#include <QString>

#include <cstring>
#include <exception>
#include <string>

// Why a scan did not give a clean new index.
class ScanError : public std::exception {
public:
    enum class Code {
        // The volume's root folder cannot be opened or listed; the previous index stays live.
        cannotOpen,
        // The drive failed while it was read (gone, dying, or its file system damaged); the
        // previous index stays live.
        readFailed,
        // The new index is live, but the previous one's rows could not be removed.
        previousIndexLeft,
    };

    static ScanError cannotOpen(std::string path)
    {
        // A plain text: it is not looked up in the translations.
        return ScanError(Code::cannotOpen, path,
                         QStringLiteral("Could not read %1.").arg(isolatedName(path)));
    }
    static ScanError readFailed(std::string path, int error)
    {
        return ScanError(Code::readFailed, path,
                         QObject::tr("“%1” could not be read completely (%2). The previous index was kept.")
                             .arg(isolatedName(path), QString::fromLocal8Bit(std::strerror(error))));
    }
    static ScanError previousIndexLeft(const QString& cause)
    {
        return ScanError(Code::previousIndexLeft, {},
                         QStringLiteral("The previous index could not be removed: %1").arg(cause));
    }

    Code code() const { return m_code; }
    const std::string& path() const { return m_path; }

    QString errorDescription() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    ScanError(Code code, std::string path, QString description)
        : m_code(code)
        , m_path(std::move(path))
        , m_description(std::move(description))
        , m_what(m_description.toStdString())
    {
    }

    Code m_code;
    std::string m_path;
    QString m_description;
    std::string m_what;
};
