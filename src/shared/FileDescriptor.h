#pragma once

#include <unistd.h>

/** An open file descriptor, closed when this goes; -1 holds nothing. */
class FileDescriptor
{
public:
    explicit FileDescriptor (int descriptor) : fd (descriptor) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }

    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;

    const int fd;
};
