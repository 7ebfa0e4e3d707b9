#pragma once

#include <csignal>
#include <sys/resource.h>

/** While it lives, any file this process writes is cut off after `maxBytes`, the way a full disk cuts a
    write short. Works for root too, where a read-only folder would not stop a write. */
class DiskFullSimulation
{
public:
    explicit DiskFullSimulation (rlim_t maxBytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN); // report EFBIG instead of ending the process
        getrlimit (RLIMIT_FSIZE, &previousLimit);
        rlimit limited = previousLimit;
        limited.rlim_cur = maxBytes;
        active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~DiskFullSimulation()
    {
        setrlimit (RLIMIT_FSIZE, &previousLimit);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool isActive() const { return active; }

    DiskFullSimulation (const DiskFullSimulation&) = delete;
    DiskFullSimulation& operator= (const DiskFullSimulation&) = delete;

private:
    rlimit previousLimit{};
    void (*previousHandler) (int) = SIG_DFL;
    bool active = false;
};
