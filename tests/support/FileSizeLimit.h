#pragma once

#include <sys/resource.h>

// Lowers the process's file size limit for the life of the object, so that a write past it
// fails (with SIGXFSZ ignored) even for root, who writes into read-only folders. Tests use it
// to make a file write fail part way. Restores the old limit and signal handling on destruction.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};
