#pragma once

#include <grp.h>
#include <unistd.h>

#include <vector>

/** While it lives, a process running as root acts as the unprivileged user "nobody", whom permissions
    stop as they stop any user; for everyone else it changes nothing. Root's real and saved ids stay, so
    the destructor can take the privileges back. Given a group, "nobody" acts with its own group
    "nogroup" and is a member of that group alone, as a user of a shared studio folder is. */
class UnprivilegedUser
{
public:
    UnprivilegedUser()
    {
        if (::geteuid() == 0)
            dropped = ::seteuid (nobody) == 0;
    }

    explicit UnprivilegedUser (gid_t memberOf)
    {
        if (::geteuid() != 0)
            return;

        savedGroup = ::getegid();
        const int count = ::getgroups (0, nullptr);
        savedGroups.resize ((size_t)(count > 0 ? count : 0));

        if (count < 0 || ::getgroups (count, savedGroups.data()) != count)
            return;

        // The groups first: once the user is not root, they cannot be changed.
        groupsChanged = ::setgroups (1, &memberOf) == 0;
        dropped = groupsChanged && ::setegid (nogroup) == 0 && ::seteuid (nobody) == 0;
    }

    ~UnprivilegedUser()
    {
        if (dropped)
            (void)::seteuid (0);

        if (groupsChanged)
        {
            (void)::setegid (savedGroup);
            (void)::setgroups (savedGroups.size(), savedGroups.data());
        }
    }

    /** False when root could not give up its privileges. */
    bool isActive() const { return ::geteuid() != 0; }

    static constexpr uid_t nobody = 65534;
    static constexpr gid_t nogroup = 65534;

    UnprivilegedUser (const UnprivilegedUser&) = delete;
    UnprivilegedUser& operator= (const UnprivilegedUser&) = delete;

private:
    bool dropped = false;
    bool groupsChanged = false;
    gid_t savedGroup = 0;
    std::vector<gid_t> savedGroups;
};
