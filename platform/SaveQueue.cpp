/*
 * Finishes file saves on one worker thread while callers carry on. save() prepares a job on the
 * calling thread and appends it to m_jobs; work() takes the oldest queued job, writes it and marks
 * it ended; deliverFinished() removes ended jobs from the front and calls their finished
 * functions. m_mutex guards the list, the job states and both flags, and m_changed wakes the
 * worker as well as threads in waitFor().
 */
#include "platform/SaveQueue.h"

#include <QMetaObject>

#include <utility>

// The state only moves forward. While a job is Running the worker uses pending without the lock,
// so other code may change pending only in Queued jobs.
struct SaveQueue::Job {
    enum class State { Queued, Running, Ended };

    ByteFiles::PendingSave pending;
    const void *owner = nullptr;
    Finished finished;
    State state = State::Queued;
    bool written = false;
    QString reason;
};

SaveQueue::SaveQueue() : m_worker([this] { work(); }) {}

SaveQueue::~SaveQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

SaveQueue &SaveQueue::instance()
{
    static SaveQueue queue;
    return queue;
}

bool SaveQueue::save(const QByteArray &path, const QByteArray &bytes, ByteFiles::Identity &identity,
                     QString &reason, const void *owner, Finished finished)
{
    auto job = std::make_shared<Job>();
    job->owner = owner;
    job->finished = std::move(finished);
    std::unique_lock<std::mutex> lock(m_mutex);
    // A save of the same file still on its way changes what the name stands for before this one
    // ends: the worker compares it then.
    const bool compareNow = !targetPending(ByteFiles::saveTarget(path));
    lock.unlock();
    // On failure nothing is queued and finished is not called; the caller has the result at once.
    if (!ByteFiles::beginSave(path, bytes, reason, identity, compareNow, job->pending))
        return false;
    lock.lock();
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void SaveQueue::waitFor(const void *owner)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A held save counts as unfinished, so this waits until the hold is lifted.
        m_changed.wait(lock, [this, owner] { return !hasUnfinished(owner); });
    }
    // Reports here without waiting for the event loop, and may also run finished functions of
    // other owners.
    deliverFinished();
}

bool SaveQueue::hasUnfinished(const void *owner) const
{
    for (const auto &job : m_jobs) {
        if (job->state != Job::State::Ended && (!owner || job->owner == owner))
            return true;
    }
    return false;
}

bool SaveQueue::targetPending(const QByteArray &target) const
{
    for (const auto &job : m_jobs) {
        if (job->state != Job::State::Ended && job->pending.target() == target)
            return true;
    }
    return false;
}

void SaveQueue::setHeld(bool held)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = held;
    }
    m_changed.notify_all();
}

void SaveQueue::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        std::shared_ptr<Job> next;
        for (const auto &job : m_jobs) {
            if (job->state == Job::State::Queued && !m_held) {
                next = job;
                break;
            }
        }
        if (!next) {
            // Reached only when there is no job to take, so saves that are not held are still
            // written before the thread ends.
            if (m_stopping) // held saves are dropped: their old files stay
                return;
            m_changed.wait(lock);
            continue;
        }
        next->state = Job::State::Running;
        lock.unlock();
        QString reason;
        const bool written = ByteFiles::finishSave(next->pending, reason);
        lock.lock();
        next->written = written;
        next->reason = reason;
        next->state = Job::State::Ended;
        if (!written)
            takeOverExpectation(*next);
        m_changed.notify_all();
        QMetaObject::invokeMethod(
            this, [this] { deliverFinished(); }, Qt::QueuedConnection);
    }
}

/// The saves queued behind a failed one of the same file expected to find its new file there;
/// the old one stayed, so that is what they must find.
void SaveQueue::takeOverExpectation(const Job &failed)
{
    // Needs m_mutex held. If A is on disk and the save from A to B fails, a queued save from B to
    // C now expects A; one from C to D stays as it is unless C fails too.
    for (const auto &job : m_jobs) {
        if (job->state == Job::State::Queued && job->pending.target() == failed.pending.target() &&
            job->pending.expected() == failed.pending.written())
            job->pending.setExpected(failed.pending.expected());
    }
}

void SaveQueue::deliverFinished()
{
    std::deque<std::shared_ptr<Job>> ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Jobs leave the list before their functions run, so the queued call that follows a
        // waitFor() does not report them twice.
        while (!m_jobs.empty() && m_jobs.front()->state == Job::State::Ended) {
            ended.push_back(std::move(m_jobs.front()));
            m_jobs.pop_front();
        }
    }
    // Outside the lock: a finished function may begin another save.
    for (const auto &job : ended) {
        if (job->finished)
            job->finished(job->written, job->reason, job->pending.expected());
    }
}
