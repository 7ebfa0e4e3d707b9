#include "presets/TracedChild.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
/** A write made straight from this code, past the C library, as a sanitizer's runtime makes its own (its
    memory probe through a pipe, its reports): the result, or -errno. */
long writeFromOwnCode (int fd, const char* data, size_t size)
{
#if defined(__x86_64__)
    long result = 0;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"((long)SYS_write), "D"((long)fd), "S"(data), "d"(size)
                 : "rcx", "r11", "memory");
    return result;
#else
    (void)fd;
    (void)data;
    (void)size;
    return -ENOSYS;
#endif
}
} // namespace

TEST (TracedChild, StepsInOnlyAtTheCallsThatTheProgramMakesThroughTheCLibrary)
{
    ASSERT_TRUE (TracedChild::isAvailable());

    // Every call is told to fail: the program's write does, while those made from other code, before and
    // after it, go ahead uncounted.
    const auto outcome = TracedChild::run (
        []
        {
            int ends[2];
            if (::pipe2 (ends, O_NONBLOCK) != 0)
                return std::string ("no pipe");

            const auto before = writeFromOwnCode (ends[1], "probe", 5);
            errno = 0;
            const auto program = ::write (ends[1], "program", 7);
            const int programError = errno;
            const auto after = writeFromOwnCode (ends[1], "probe", 5);

            char received[32] = {};
            const auto got = ::read (ends[0], received, sizeof (received) - 1);
            return std::to_string (before) + " " + std::to_string (program) + " " + std::strerror (programError) + " " +
                   std::to_string (after) + " " + std::string (received, got > 0 ? (size_t)got : 0);
        },
        [] (int, long) { return TracedChild::Step::fail (ENOSPC); });

    ASSERT_TRUE (outcome.finished);
    EXPECT_EQ (outcome.fileCalls, 1);
    EXPECT_EQ (outcome.report, "5 -1 " + std::string (std::strerror (ENOSPC)) + " 5 probeprobe");
}
