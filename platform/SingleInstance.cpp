#include "platform/SingleInstance.h"

#include "platform/InstanceMessageFrame.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace
{
/// Pause between attempts while the running instance is between taking the lock and listening.
constexpr int retryPauseMs = 50;
/// A connection that has not delivered a whole message by then is dropped.
constexpr int receiveTimeoutMs = 10000;

QString runtimeFolder()
{
    // The user's own folder (mode 0700), so no other user can take or squat on the names.
    // Looked up once: without XDG_RUNTIME_DIR the lookup warns each time.
    static const QString folder = [] {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        return runtime.isEmpty() ? QDir::tempPath() : runtime;
    }();
    return folder;
}

QString baseNameForKey(const QString &key)
{
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("ovix-") + QString::fromLatin1(hash.left(16));
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}
} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent), m_key(keyFromEnvironment()), m_socketPath(socketPathForKey(m_key)),
      m_lockFilePath(lockFilePathForKey(m_key)), m_lock(std::make_unique<QLockFile>(m_lockFilePath))
{
    // Only a lock whose process is gone is stale; a live instance keeps its lock however old.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // Closing removes the socket file before the lock is released; the open connections go
    // with the server while this object is still whole.
    delete m_server;
}

QString SingleInstance::keyFromEnvironment()
{
    const QString overridden = qEnvironmentVariable("OVIX_INSTANCE_KEY");
    if (!overridden.isEmpty())
        return overridden;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return QString::number(::getuid()) + QLatin1Char(':') + program;
}

QString SingleInstance::socketPathForKey(const QString &key)
{
    return QDir(runtimeFolder()).filePath(baseNameForKey(key) + QStringLiteral(".socket"));
}

QString SingleInstance::lockFilePathForKey(const QString &key)
{
    return QDir(runtimeFolder()).filePath(baseNameForKey(key) + QStringLiteral(".lock"));
}

bool SingleInstance::isPrimary() const
{
    return m_lock->isLocked();
}

void SingleInstance::release()
{
    if (m_server) {
        // Closing stops listening and removes the socket file now; the server and the
        // connections it took (its children) go once the signal that may have called this,
        // one of theirs, has returned.
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    if (m_lock->isLocked())
        m_lock->unlock();
}

bool SingleInstance::sendMessage(const QString &message, int timeoutMs)
{
    return sendFrame(InstanceMessageFrame::encode(message), timeoutMs);
}

bool SingleInstance::sendArguments(const QByteArrayList &arguments, int timeoutMs)
{
    return sendFrame(InstanceMessageFrame::encodeArguments(arguments), timeoutMs);
}

bool SingleInstance::sendFrame(const QByteArray &frame, int timeoutMs)
{
    if (isPrimary())
        return false;
    const QDeadlineTimer deadline(qMax(timeoutMs, 0));
    for (;;) {
        if (becomePrimary())
            return false;
        if (m_lock->error() != QLockFile::LockFailedError) {
            // The lock file cannot be made at all: nobody can be reached, run on our own.
            qWarning("SingleInstance: cannot use the lock file %s", qPrintable(m_lockFilePath));
            return false;
        }
        if (frame.isEmpty()) {
            qWarning("SingleInstance: message too long to hand over");
            return false;
        }
        switch (deliver(frame, deadline)) {
        case Delivery::Acknowledged:
            return true;
        case Delivery::NotAcknowledged:
            return false; // it may have arrived: never offer it twice
        case Delivery::NoServer:
            break;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(ulong(qMin(retryPauseMs, remainingMs(deadline))));
    }
}

bool SingleInstance::becomePrimary()
{
    if (!m_lock->tryLock(0))
        return false;
    // A killed instance leaves its socket file behind; we own the lock, so it is not in use.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    if (!m_server->listen(m_socketPath))
        qWarning("SingleInstance: later starts cannot reach this one: %s",
                 qPrintable(m_server->errorString()));
    return true;
}

// Blocking client, on the thread that called sendMessage.
SingleInstance::Delivery SingleInstance::deliver(const QByteArray &frame,
                                                 const QDeadlineTimer &deadline) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(remainingMs(deadline)))
        return Delivery::NoServer;
    if (socket.write(frame) != frame.size())
        return Delivery::NotAcknowledged;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(deadline)))
            return Delivery::NotAcknowledged;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(remainingMs(deadline)))
            return Delivery::NotAcknowledged;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == InstanceMessageFrame::acknowledgement
               ? Delivery::Acknowledged
               : Delivery::NotAcknowledged;
}

// GUI thread, from the server's event.
void SingleInstance::acceptConnections()
{
    // A slot of the signals emitted below may release the instance: then no further connection is taken.
    while (QLocalSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        auto frame = std::make_shared<InstanceMessageFrame>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, frame] { receive(socket, *frame); });
        QTimer::singleShot(receiveTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        receive(socket, *frame);
    }
}

// GUI thread.
void SingleInstance::receive(QLocalSocket *socket, InstanceMessageFrame &frame)
{
    if (frame.state() != InstanceMessageFrame::State::Incomplete)
        return;
    if (!m_server || socket->parent() != m_server) {
        // Taken before the instance was released: nothing is acknowledged any more, so the
        // later start runs as the instance itself.
        socket->abort();
        return;
    }
    switch (frame.readFrom(*socket)) {
    case InstanceMessageFrame::State::Incomplete:
        return;
    case InstanceMessageFrame::State::Malformed:
        socket->abort();
        socket->deleteLater();
        return;
    case InstanceMessageFrame::State::Complete:
        break;
    }
    socket->write(&InstanceMessageFrame::acknowledgement, 1);
    socket->flush();
    socket->disconnectFromServer(); // after the acknowledgement has gone out
    // The slots may run a nested event loop (a dialog); this connection is finished by now.
    if (!frame.carriesArguments()) {
        emit messageReceived(frame.message());
        return;
    }
    QStringList arguments;
    for (const QByteArray &argument : frame.arguments())
        arguments << QFile::decodeName(argument);
    emit argumentsReceived(arguments);
}

void SingleInstance::setActivationWindow(QWidget *window, bool activateOnMessage)
{
    m_window = window;
    disconnect(m_activation);
    disconnect(m_argumentsActivation);
    if (!activateOnMessage)
        return;
    m_activation = connect(this, &SingleInstance::messageReceived, this, &SingleInstance::activateWindow);
    m_argumentsActivation =
        connect(this, &SingleInstance::argumentsReceived, this, &SingleInstance::activateWindow);
}

QWidget *SingleInstance::activationWindow() const
{
    return m_window;
}

void SingleInstance::activateWindow()
{
    if (!m_window)
        return;
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->activateWindow();
}
