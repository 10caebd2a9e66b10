#pragma once

#include <QByteArrayList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class InstanceMessageFrame;
class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;
class QLockFile;
class QWidget;

// Keeps one running instance of the program per user and program file, and lets a later start
// hand its command line to the running one instead of opening a second main window.
//
// The running instance holds a lock file and listens on a local socket that only this user can
// reach; both live in the user's runtime folder and are named from a hash of the key. The key is
// the user id and the canonical path of the executable, or the value of OVIX_INSTANCE_KEY when
// that is set (tests use it so that runs side by side stay apart). A lock left by a killed
// instance is taken over (its process is gone), and its socket file is removed before listening.
//
// Lives on the GUI thread: construct it after the QApplication and call every function there.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    /// Nothing is locked or opened until sendMessage is called.
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Offers the message to the running instance and waits at most timeoutMs (blocking the
    /// calling thread). True only when that instance received the whole message and acknowledged
    /// it. False when no instance runs: this process then becomes the instance that later starts
    /// reach. False also when the running one did not acknowledge in time, or when this process
    /// already is the running instance.
    bool sendMessage(const QString &message, int timeoutMs);
    /// The same with a start's arguments, carried byte for byte (see InstanceMessageFrame).
    bool sendArguments(const QByteArrayList &arguments, int timeoutMs);

    /// True once this process holds the lock, i.e. is the instance later starts reach.
    bool isPrimary() const;

    /// Stops being the running instance (the program's main window is gone): the server stops
    /// listening, its socket file goes and the lock is released at once, so that the next start
    /// becomes the running instance itself instead of handing over to this process. Safe from a
    /// slot of messageReceived or argumentsReceived; a later start that was still being read is
    /// dropped unacknowledged. Nothing happens when this process is not the running instance.
    void release();

    /// The window to restore from the minimised state, raise and activate. With
    /// activateOnMessage this happens on each received message or argument list, after the
    /// slots connected to messageReceived or argumentsReceived before this call have run. The
    /// window is not owned.
    void setActivationWindow(QWidget *window, bool activateOnMessage = true);
    QWidget *activationWindow() const;

    /// Key, socket path and lock file path of this process (also used by tests).
    QString key() const { return m_key; }
    static QString keyFromEnvironment();
    static QString socketPathForKey(const QString &key);
    static QString lockFilePathForKey(const QString &key);

public slots:
    /// Restores, raises and activates the activation window, if any.
    void activateWindow();

signals:
    /// A later start's message arrived; emitted on the GUI thread after it was acknowledged.
    void messageReceived(const QString &message);
    /// A later start's arguments arrived, each decoded as a file name (QFile::decodeName);
    /// emitted on the GUI thread after they were acknowledged.
    void argumentsReceived(const QStringList &arguments);

private:
    enum class Delivery { Acknowledged, NoServer, NotAcknowledged };

    bool sendFrame(const QByteArray &frame, int timeoutMs);
    bool becomePrimary();
    Delivery deliver(const QByteArray &frame, const QDeadlineTimer &deadline) const;
    void acceptConnections();
    void receive(QLocalSocket *socket, InstanceMessageFrame &frame);

    QString m_key;
    QString m_socketPath;
    QString m_lockFilePath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr; ///< exists while this process is the running instance
    QPointer<QWidget> m_window;
    QMetaObject::Connection m_activation;
    QMetaObject::Connection m_argumentsActivation;
};
