#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

class CatalogLock;

// One running instance per catalog folder. The first start holds the folder's lock and listens
// on a local socket named after the folder (in the user's private runtime folder); a second
// start asks it to show its main window and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Becomes the instance of `folder` (which must exist); null when another process holds it.
    static std::unique_ptr<SingleInstance> claim(const std::string& folder, int* error = nullptr);
    ~SingleInstance() override;

    // From a second start: asks the instance of `folder` to show its main window. Whether it
    // confirmed within the time given (it may still be starting, so connecting is retried).
    static bool askToShow(const std::string& folder, int timeoutMs);

    // The socket of a catalog folder's instance.
    static QString socketPath(const std::string& folder);

    // How long a peer may take to say what it wants.
    static constexpr int peerTimeoutMs = 2000;
    void setPeerTimeout(int ms) { m_peerTimeoutMs = ms; }

signals:
    void showRequested();

private:
    SingleInstance(std::unique_ptr<CatalogLock> lock, const QString& path);
    void accept();

    std::unique_ptr<CatalogLock> m_lock;
    QLocalServer m_server;
    int m_peerTimeoutMs = peerTimeoutMs;
};
