/*
 * Turns login start on and off by writing or deleting one desktop entry, and judges the state from
 * that file alone. Switching on fills the program's quoted path into the template and hands the
 * text to an atomic write; switching off unlinks the file. Reading it back looks for the two keys
 * by which an existing entry can still be disabled. Failures come back as the system's error text,
 * and an empty optional means success.
 */
#include "platform/AutostartEntry.h"

#include "platform/UserFolders.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes `text` to `path` whole or not at all: into a new file beside it, then renamed over it.
std::optional<QString> writeAtomically(const std::string& path, const QByteArray& text)
{
    // The temporary file lies in the same folder because a rename is atomic only within one file
    // system.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return reason(errno);
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The errno is kept before close and unlink can overwrite it; a write of zero bytes
            // sets none, so it is reported as EIO.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temporary.c_str());
            return reason(error);
        }
        written += n;
    }
    // Readable by the desktop as any other entry, not owner-only as mkstemp makes it.
    ::fchmod(fd, 0644);
    // The order matters: the data is flushed before the rename gives it the final name, so a crash
    // does not leave a truncated entry there.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return reason(error);
    }
    return std::nullopt;
}

} // namespace

AutostartEntry::AutostartEntry(QString program, QByteArray entry)
        : m_program(std::move(program)), m_entry(std::move(entry))
{
}

std::string AutostartEntry::file()
{
    return xdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/autostart/cairnkeeper.desktop";
}

QByteArray AutostartEntry::defaultEntry()
{
    QFile resource(QStringLiteral(":/autostart/cairnkeeper.desktop"));
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

bool AutostartEntry::isEnabled() const
{
    std::ifstream entry(file(), std::ios::binary);
    if (!entry)
        return false;
    const QByteArray text =
        QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(entry), std::istreambuf_iterator<char>()));
    // Only keys of the main group count: a Hidden=true under a later group, such as an action's,
    // does not switch the entry off.
    bool inEntryGroup = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inEntryGroup = line == "[Desktop Entry]";
            continue;
        }
        // A commented line such as "#Hidden=true" passes this test, but its key is then "#Hidden",
        // which matches nothing below.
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
    const std::string path = file();
    if (!on) {
        // A file that is already missing counts as success, since the entry is off either way.
        if (::unlink(path.c_str()) == 0 || errno == ENOENT)
            return std::nullopt;
        return reason(errno);
    }

    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());

    QByteArray text;
    for (const QByteArray& line : m_entry.split('\n')) {
        // Trimmed for the comparison only, so a placeholder line with stray spaces or a carriage
        // return is still replaced.
        if (line.trimmed() == "Exec=@EXEC@")
            text += "Exec=" + execValue(m_program).toUtf8();
        else
            text += line;
        // Splitting a template that ends in a line break gives a last empty piece, so "a\n"
        // becomes "a\n\n" here and is cut back to "a\n" below.
        text += '\n';
    }
    // One trailing line break, however the template ended.
    while (text.endsWith("\n\n"))
        text.chop(1);

    return writeAtomically(path, text);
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
            // For /opt/a$b this gives "/opt/a\\$b": reading the string value leaves \$, and
            // unquoting leaves $.
            value += QStringLiteral("\\\\") + c;
            break;
        case '\\':
            // One backslash becomes four: the string value halves them to two, and the quotes
            // halve those to one.
            value += QStringLiteral("\\\\\\\\");
            break;
        case '%':
            value += QStringLiteral("%%");
            break;
        case '\n':
            // A raw line break would end the Exec line early. One backslash is enough, as the
            // string value alone decodes it.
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
