/*
 * Swaps the limit and the signal's handler in the constructor and puts them back in the
 * destructor.
 */
#include "support/FileSizeLimit.h"

#include <csignal>

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    if (getrlimit(RLIMIT_FSIZE, &m_old) != 0)
        return;
    rlimit lowered = m_old;
    // Only the soft limit drops, so raising it again needs no privilege.
    lowered.rlim_cur = bytes;
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_active)
        setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler ? m_oldHandler : SIG_DFL);
}
