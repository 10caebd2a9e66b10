#include "platform/WorkerThreads.h"

#include <sys/mman.h>
#include <unistd.h>

struct WorkerThreads::Start {
    WorkerThreads *threads;
    int index;
};

WorkerThreads::WorkerThreads(int count, std::function<void(int)> work) : m_work(std::move(work))
{
    if (count <= 0)
        return;
    const size_t guardBytes = size_t(::sysconf(_SC_PAGESIZE));
    const size_t slotBytes = guardBytes + stackBytes;
    m_stacksBytes = slotBytes * size_t(count);
    void *stacks = ::mmap(nullptr, m_stacksBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    m_stacks = stacks == MAP_FAILED ? nullptr : stacks;
    // A stack that overflows meets the guard page below it, not its neighbour. All are set
    // before the first thread runs: a change of the mappings waits for running threads.
    for (int i = 0; m_stacks && i < count; ++i)
        ::mprotect(static_cast<char *>(m_stacks) + slotBytes * size_t(i), guardBytes, PROT_NONE);
    m_starts.reserve(size_t(count)); // never moves: each thread holds a pointer into it
    m_threads.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        m_starts.push_back({this, i});
        pthread_attr_t attributes;
        if (::pthread_attr_init(&attributes) != 0)
            break;
        if (m_stacks) {
            char *slot = static_cast<char *>(m_stacks) + slotBytes * size_t(i);
            ::pthread_attr_setstack(&attributes, slot + guardBytes, stackBytes);
        }
        pthread_t thread;
        const int failed = ::pthread_create(&thread, &attributes, &WorkerThreads::run, &m_starts.back());
        ::pthread_attr_destroy(&attributes);
        if (failed)
            break; // the system gives no more threads: the ones there do the work
        m_threads.push_back(thread);
    }
}

WorkerThreads::~WorkerThreads()
{
    for (const pthread_t thread : m_threads)
        ::pthread_join(thread, nullptr);
    if (m_stacks)
        ::munmap(m_stacks, m_stacksBytes);
}

void *WorkerThreads::run(void *start)
{
    const auto *s = static_cast<const Start *>(start);
    s->threads->m_work(s->index);
    return nullptr;
}
