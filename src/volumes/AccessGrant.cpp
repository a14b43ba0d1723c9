/*
 * Makes, stores and checks grants, which tie a folder's path to the device number it had. make
 * takes the number from stat, encode and decode carry the record through compact JSON, and resolve
 * runs stat again to compare. Failures come back as an empty optional.
 */
#include "volumes/AccessGrant.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder and yields the device of
// its target.
std::optional<dev_t> folderDevice(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return st.st_dev;
}

// Paths and volume names are bytes; percent-encoding keeps them exact inside JSON text.
QString bytesToText(const std::string& bytes)
{
    return QString::fromLatin1(QByteArray::fromStdString(bytes).toPercentEncoding());
}

// Undoes bytesToText: "A B" is stored as "A%20B" and read back as "A B".
std::optional<std::string> textToBytes(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return QByteArray::fromPercentEncoding(value.toString().toLatin1()).toStdString();
}

} // namespace

std::optional<AccessGrant> AccessGrant::make(const std::string& path, std::string volumeId)
{
    const auto device = folderDevice(path);
    if (!device)
        return std::nullopt;
    return AccessGrant{path, static_cast<uint64_t>(*device), std::move(volumeId)};
}

QByteArray AccessGrant::encode() const
{
    const QJsonObject object{
        {QStringLiteral("path"), bytesToText(path)},
        {QStringLiteral("device"), QString::number(device)},
        {QStringLiteral("volume"), bytesToText(volumeId)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<AccessGrant> AccessGrant::decode(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto path = textToBytes(object.value(QStringLiteral("path")));
    const auto volumeId = textToBytes(object.value(QStringLiteral("volume")));
    bool ok = false;
    const uint64_t device = object.value(QStringLiteral("device")).toString().toULongLong(&ok);
    // A missing or non-numeric device leaves ok false. An empty volume id passes, since folder
    // grants have one, but its field must be present.
    if (!path || path->empty() || !volumeId || !ok)
        return std::nullopt;
    return AccessGrant{*path, device, *volumeId};
}

std::optional<AccessGrant::Resolved> AccessGrant::resolve() const
{
    const auto current = folderDevice(path);
    if (!current)
        return std::nullopt;
    // A grant made on device 5 whose path now lies on device 7 resolves to the same path, marked
    // stale. The volume id is not compared here; that is left to the caller.
    return Resolved{path, static_cast<uint64_t>(*current) != device};
}
