#pragma once

#include <unistd.h>

/** While it lives, a process running as root acts as the unprivileged user "nobody", whom permissions
    stop as they stop any user; for everyone else it changes nothing. Root's real and saved ids stay, so
    the destructor can take the privileges back. */
class UnprivilegedUser
{
public:
    UnprivilegedUser()
    {
        if (::geteuid() == 0)
            dropped = ::seteuid (nobody) == 0;
    }

    ~UnprivilegedUser()
    {
        if (dropped)
            (void)::seteuid (0);
    }

    /** False when root could not give up its privileges. */
    bool isActive() const { return ::geteuid() != 0; }

    UnprivilegedUser (const UnprivilegedUser&) = delete;
    UnprivilegedUser& operator= (const UnprivilegedUser&) = delete;

private:
    static constexpr uid_t nobody = 65534;
    bool dropped = false;
};
