#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <sys/mount.h>

/** While it lives, a small disk of its own (a memory file system) is mounted at a folder, so that a test
    meets a full or a read-only disk as the kernel reports it. Needs the right to mount (root with
    CAP_SYS_ADMIN); isActive() says whether it got it. Whatever the folder held is hidden meanwhile. */
class SmallDisk
{
public:
    SmallDisk (const juce::File& folder, size_t bytes) : mountPoint (folder)
    {
        const auto options = "size=" + std::to_string (bytes) + ",mode=0777";
        active = mountPoint.createDirectory() &&
                 ::mount ("zan-small-disk", path(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }

    ~SmallDisk()
    {
        if (active)
            ::umount2 (path(), MNT_DETACH);
    }

    bool isActive() const { return active; }

    /** Fills what room is left with a file of its own; true once a write found the disk full. */
    bool fill() const
    {
        const auto filler = mountPoint.getChildFile ("filler").getFullPathName();
        const int fd = ::open (filler.toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        char block[4096] = {};
        bool full = false;

        while (fd >= 0 && !full)
            full = ::write (fd, block, sizeof (block)) < 0 && errno == ENOSPC;

        if (fd >= 0)
            ::close (fd);

        return full;
    }

    /** Makes the disk read-only, as a write-protected card or a disk mounted read-only is. */
    bool makeReadOnly() const
    {
        return ::mount (nullptr, path(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

    SmallDisk (const SmallDisk&) = delete;
    SmallDisk& operator= (const SmallDisk&) = delete;

private:
    const char* path() const { return mountPoint.getFullPathName().toRawUTF8(); }

    juce::File mountPoint;
    bool active = false;
};
