#pragma once

#include <csignal>
#include <sys/resource.h>

// Lets no file of this process grow past `bytes` while it lives: writes beyond the limit fail with
// EFBIG, part-way through if need be, as on a full disk. Needs no privileges.
class WriteLimit
{
public:
    explicit WriteLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~WriteLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    WriteLimit(const WriteLimit &) = delete;
    WriteLimit &operator=(const WriteLimit &) = delete;

    bool isActive() const { return active; }

private:
    rlimit saved {};
    void (*previousHandler)(int) = nullptr;
    bool active = false;
};
