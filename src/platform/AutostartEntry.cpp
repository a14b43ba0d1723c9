#include "platform/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

AutostartEntry::AutostartEntry(QString program, QByteArray entry)
        : m_program(std::move(program)), m_entry(std::move(entry))
{
}

QString AutostartEntry::file()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory specification ignores a relative path.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/cairnkeeper.desktop");
}

QByteArray AutostartEntry::defaultEntry()
{
    QFile resource(QStringLiteral(":/autostart/cairnkeeper.desktop"));
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

bool AutostartEntry::isEnabled() const
{
    QFile entry(file());
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    bool inEntryGroup = false;
    for (const QByteArray& raw : entry.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inEntryGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inEntryGroup || equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return true;
}

std::optional<QString> AutostartEntry::setEnabled(bool on) const
{
    const QString path = file();
    if (!on) {
        QFile entry(path);
        if (!QFileInfo::exists(path) || entry.remove())
            return std::nullopt;
        return entry.errorString();
    }

    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(QFileInfo(path).path()).toStdString(), error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());

    QByteArray text;
    for (const QByteArray& line : m_entry.split('\n')) {
        if (line.trimmed() == "Exec=@EXEC@")
            text += "Exec=" + execValue(m_program).toUtf8();
        else
            text += line;
        text += '\n';
    }
    // One trailing line break, however the template ended.
    while (text.endsWith("\n\n"))
        text.chop(1);

    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly) || entry.write(text) != text.size() || !entry.commit())
        return entry.errorString();
    return std::nullopt;
}

QString AutostartEntry::execValue(const QString& program)
{
    QString value = QStringLiteral("\"");
    for (const QChar c : program) {
        switch (c.unicode()) {
        // Reserved inside quotes: a backslash before it, and that backslash doubled as the
        // string value is read first.
        case '"':
        case '`':
        case '$':
            value += QStringLiteral("\\\\") + c;
            break;
        case '\\':
            value += QStringLiteral("\\\\\\\\");
            break;
        case '%':
            value += QStringLiteral("%%");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        default:
            value += c;
        }
    }
    return value + QLatin1Char('"');
}
