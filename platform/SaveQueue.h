#pragma once

#include "platform/ByteFiles.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Saves whose slow half runs off the GUI thread. A save writes its new file beside the old one
// at once (a full disk or a refusal is known before the call returns); the flush to disk and the
// rename over the old file follow on one worker thread, in the order the saves began, so a second
// save of a file waits for the first. A stalled disk then holds the worker, not the windows.
// Construct, save and wait on the GUI thread; the finished functions run there too.
class SaveQueue : public QObject
{
    Q_OBJECT

public:
    /// How a save ended: written, or why not; for a save that failed, identity is the file its
    /// name stands for still (what the saver knew before it began).
    using Finished =
        std::function<void(bool written, const QString &reason, const ByteFiles::Identity &identity)>;

    SaveQueue();
    /// Lets every save begun reach its end first.
    ~SaveQueue() override;

    static SaveQueue &instance();

    /// Begins saving bytes as path (see ByteFiles::beginSave; identity: in, the file path must
    /// still stand for, when known; out, the new file). False with the reason when it failed at
    /// once; then finished never runs. owner groups the saves that waitFor waits for (the
    /// document saved); it is never dereferenced.
    bool save(const QByteArray &path, const QByteArray &bytes, ByteFiles::Identity &identity, QString &reason,
              const void *owner, Finished finished);

    /// Waits until every save of owner (of every owner, for null) has ended, and runs the
    /// finished functions of the saves that ended.
    void waitFor(const void *owner = nullptr);

    /// While held, the worker begins no save: a disk that does not answer, for the tests.
    void setHeld(bool held);

private:
    struct Job;

    void work();
    bool hasUnfinished(const void *owner) const;
    bool targetPending(const QByteArray &target) const;
    void takeOverExpectation(const Job &failed);
    void deliverFinished();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Job>> m_jobs; ///< begun and not yet delivered, in order
    bool m_stopping = false;
    bool m_held = false;
    std::thread m_worker;
};
