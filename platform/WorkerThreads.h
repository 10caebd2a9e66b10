#pragma once

#include <functional>
#include <vector>

#include <pthread.h>

// Threads that run one function each, started in a burst: their stacks are mapped at once,
// each with a guard page below it, before the first thread starts. Each thread of the usual
// kind maps its own stack as it is created, and on a busy virtual machine those mappings
// wait behind the page faults of the threads already running, which starts the last worker
// long after the first. The stacks are smaller than the usual 8 MiB: the workers run flat
// code, not deep recursions.
class WorkerThreads
{
public:
    static constexpr size_t stackBytes = 1024 * 1024;

    /// Starts count threads running work(i), i from 0; fewer when the system gives no more
    /// (started() says how many).
    WorkerThreads(int count, std::function<void(int)> work);
    /// Waits for every thread to end.
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads &) = delete;
    WorkerThreads &operator=(const WorkerThreads &) = delete;

    int started() const { return int(m_threads.size()); }

private:
    struct Start;
    static void *run(void *start);

    std::function<void(int)> m_work;
    std::vector<Start> m_starts;
    std::vector<pthread_t> m_threads;
    void *m_stacks = nullptr;
    size_t m_stacksBytes = 0;
};
