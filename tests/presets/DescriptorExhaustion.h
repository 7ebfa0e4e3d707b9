#pragma once

#include <sys/resource.h>
#include <unistd.h>

/** While it lives, this process cannot open another file: the soft descriptor limit is lowered to the
    lowest free descriptor. A write that cannot even create its file then fails as in a read-only folder,
    for root too, whom permissions do not stop. */
class DescriptorExhaustion
{
public:
    DescriptorExhaustion()
    {
        getrlimit (RLIMIT_NOFILE, &previousLimit);
        const int lowestFree = ::dup (0);
        if (lowestFree < 0)
            return;
        ::close (lowestFree);
        rlimit limited = previousLimit;
        limited.rlim_cur = (rlim_t)lowestFree;
        active = setrlimit (RLIMIT_NOFILE, &limited) == 0;
    }

    ~DescriptorExhaustion() { setrlimit (RLIMIT_NOFILE, &previousLimit); }

    bool isActive() const { return active; }

    DescriptorExhaustion (const DescriptorExhaustion&) = delete;
    DescriptorExhaustion& operator= (const DescriptorExhaustion&) = delete;

private:
    rlimit previousLimit{};
    bool active = false;
};
