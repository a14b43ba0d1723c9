#include "thumbnails/FreedesktopThumbnails.h"

#include "thumbnails/DecodeBudget.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <array>
#include <cstdlib>

namespace FreedesktopThumbnails {

namespace {

// The characters GLib leaves unescaped in the path of a file URI.
bool keptInPath(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '=':
    case '@':
    case '_':
    case '~':
        return true;
    default:
        return false;
    }
}

} // namespace

std::string cacheFolder()
{
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::string(cache) + "/thumbnails";
    return QFile::encodeName(QDir::homePath()).toStdString() + "/.cache/thumbnails";
}

std::string fileUri(const std::string& absolutePath)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char ch : absolutePath) {
        const auto c = static_cast<unsigned char>(ch);
        if (keptInPath(c)) {
            uri += ch;
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

QImage lookup(const std::string& absolutePath, int64_t mtimeSeconds, int px, const std::string& cacheFolder)
{
    const std::string uri = fileUri(absolutePath);
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex() + ".png");
    struct Folder {
        const char* name;
        int size;
    };
    static constexpr std::array<Folder, 4> folders{
        {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}}};
    // The smallest that is big enough first, then the others from the largest down.
    std::vector<Folder> order;
    for (const Folder& f : folders) {
        if (f.size >= px)
            order.push_back(f);
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (it->size < px)
            order.push_back(*it);
    }
    const QString base = QFile::decodeName(QByteArray::fromStdString(cacheFolder));
    for (const Folder& f : order) {
        // The exact file: given a name, the reader would also try it with every image suffix
        // appended when it is missing, most of the time, as most files have no entry.
        QFile file(base + QLatin1Char('/') + QLatin1String(f.name) + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QImageReader reader(&file, "png");
        reader.setAllocationLimit(DecodeBudget::allocationLimitMb);
        // The keys hold "::", which the reader's own text lookup splits wrongly: the image's
        // texts are read as they are.
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        bool ok = false;
        const qint64 mtime = image.text(QStringLiteral("Thumb::MTime")).toLongLong(&ok);
        if (ok && mtime == mtimeSeconds && image.text(QStringLiteral("Thumb::URI")).toStdString() == uri)
            return image;
    }
    return {};
}

} // namespace FreedesktopThumbnails
