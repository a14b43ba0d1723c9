#include "app/SingleInstance.h"

#include "platform/CatalogLock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

const QByteArray showRequest = "show\n";
const QByteArray confirmation = "ok\n";
// A peer that says more than a request is not one of us.
constexpr qint64 longestRequest = 64;

} // namespace

QString SingleInstance::socketPath(const std::string& folder)
{
    QString canonical = QFileInfo(QString::fromStdString(folder)).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QFileInfo(QString::fromStdString(folder)).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    // The runtime folder is the user's own (0700), so no other user can reach or plant the socket.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/cairnkeeper-")
           + QString::fromLatin1(hash) + QStringLiteral(".socket");
}

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& folder, int* error)
{
    std::unique_ptr<CatalogLock> lock = CatalogLock::acquire(folder, error);
    if (!lock)
        return nullptr;
    return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(lock), socketPath(folder)));
}

SingleInstance::SingleInstance(std::unique_ptr<CatalogLock> lock, const QString& path)
    : m_lock(std::move(lock))
{
    // Holding the lock, any socket left at the path is a crashed instance's.
    QLocalServer::removeServer(path);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    // Without the socket, second starts cannot reach us and report so; this instance works on.
    m_server.listen(path);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

void SingleInstance::accept()
{
    while (QLocalSocket* peer = m_server.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        // A peer that connects and says nothing is dropped soon, so none can pile up.
        QTimer::singleShot(m_peerTimeoutMs, peer, [peer] { peer->abort(); });
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (peer->bytesAvailable() > longestRequest) {
                peer->abort();
                return;
            }
            if (!peer->canReadLine())
                return;
            if (peer->readLine(longestRequest + 1) == showRequest) {
                emit showRequested();
                peer->write(confirmation);
                peer->flush();
            }
            peer->disconnectFromServer();
        });
    }
}

bool SingleInstance::askToShow(const std::string& folder, int timeoutMs)
{
    const QString path = socketPath(folder);
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
            // The instance may have taken the lock but not yet be listening.
            QThread::msleep(50);
            continue;
        }
        socket.write(showRequest);
        if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
        QByteArray answer;
        while (!answer.endsWith('\n') && answer.size() <= longestRequest) {
            if (!socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
                return false;
            answer += socket.readAll();
        }
        return answer == confirmation;
    }
    return false;
}
