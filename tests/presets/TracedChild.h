#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <gnu/libc-version.h>
#include <link.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

/** Runs a piece of the program in a child process and steps in at each of its system calls that changes a
    file (creates, writes, truncates, renames, removes, or changes an owner or permissions): the call goes
    ahead, the child is killed just before it, held before it while the test looks, or the call fails with a
    chosen error instead of running. This is how a save interrupted by a crashing host, or failing on a full
    disk or a quota, is reproduced on the program's own code, unchanged.

    Only the calls that the program makes through the C library count. A sanitizer's runtime makes system
    calls of its own from its own code, whenever it needs to: it probes whether memory is readable by
    writing it into a pipe (and stops the process when that write fails in any other way than on the
    memory), and writes its reports to stderr. Counted, they would shift the numbering from one run to the
    next and receive the errors meant for the program. */
class TracedChild
{
public:
    /** What happens at one call. */
    struct Step
    {
        enum class Kind
        {
            proceed,
            kill, ///< SIGKILL just before the call: what a crashing host leaves
            hold, ///< stopped before the call while `whileHeld` runs, then the call goes ahead
            fail  ///< the call does not run and returns `error`
        } kind = Kind::proceed;
        int error = 0;

        static Step proceed() { return {}; }
        static Step kill() { return { Kind::kill, 0 }; }
        static Step hold() { return { Kind::hold, 0 }; }
        static Step fail (int error) { return { Kind::fail, error }; }
    };

    /** How the run ended. */
    struct Outcome
    {
        bool finished = false; ///< the piece ran to its end
        int fileCalls = 0;     ///< the calls that change a file, up to the end or the kill
        std::string report;    ///< what the piece returned, when it finished
    };

    /** Whether the test can trace a child and make its calls fail here. */
    static bool isAvailable()
    {
#if defined(__x86_64__)
        return true;
#else
        return false;
#endif
    }

    /** Runs `piece` in a child. `plan` is asked at each call that changes a file, numbered from 1, with the
        call's system call number. The piece's result comes back in the outcome. */
    static Outcome run (const std::function<std::string()>& piece,
                        const std::function<Step (int call, long number)>& plan,
                        const std::function<void()>& whileHeld = {})
    {
        Outcome outcome;
        const auto library = cLibraryCode();

        if (library.empty())
        {
            ADD_FAILURE() << "the C library's code was not found";
            return outcome;
        }

        int pipeEnds[2];

        if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
        {
            ADD_FAILURE() << "no pipe";
            return outcome;
        }

        const pid_t child = ::fork();

        if (child == 0)
        {
            ::close (pipeEnds[0]);
            ::ptrace (PTRACE_TRACEME, 0, nullptr, nullptr);
            ::raise (SIGSTOP); // the tracer takes over here
            const auto report = piece();
            ::raise (SIGSTOP); // the end of the piece: the tracer lets go, so the report is not traced
            for (size_t sent = 0; sent < report.size();)
            {
                const auto n = ::write (pipeEnds[1], report.data() + sent, report.size() - sent);
                if (n <= 0)
                    break;
                sent += (size_t)n;
            }
            ::_exit (0);
        }

        ::close (pipeEnds[1]);

        if (child < 0)
        {
            ::close (pipeEnds[0]);
            ADD_FAILURE() << "no child";
            return outcome;
        }

        trace (child, library, plan, whileHeld, outcome);

        char buffer[4096];
        for (ssize_t n; (n = ::read (pipeEnds[0], buffer, sizeof (buffer))) > 0;)
            outcome.report.append (buffer, (size_t)n);

        ::close (pipeEnds[0]);
        return outcome;
    }

private:
    /** Address ranges of code: [first, last). */
    using CodeRanges = std::vector<std::pair<std::uintptr_t, std::uintptr_t>>;

    /** Where the C library's code lies. The child is a copy of this process, so it lies there too. */
    static CodeRanges cLibraryCode()
    {
        struct Search
        {
            std::uintptr_t inside; // an address in the C library's code
            CodeRanges ranges;
        } search{ reinterpret_cast<std::uintptr_t> (&::gnu_get_libc_version), {} };

        ::dl_iterate_phdr (
            [] (dl_phdr_info* object, size_t, void* data)
            {
                auto& found = *static_cast<Search*> (data);
                CodeRanges code;
                bool holdsIt = false;

                for (int i = 0; i < object->dlpi_phnum; ++i)
                {
                    const auto& segment = object->dlpi_phdr[i];

                    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0)
                        continue;

                    const auto first = (std::uintptr_t) (object->dlpi_addr + segment.p_vaddr);
                    const auto last = first + (std::uintptr_t)segment.p_memsz;
                    code.emplace_back (first, last);
                    holdsIt = holdsIt || (found.inside >= first && found.inside < last);
                }

                if (!holdsIt)
                    return 0;

                found.ranges = std::move (code);
                return 1;
            },
            &search);

        return search.ranges;
    }

    static bool isIn (const CodeRanges& ranges, std::uint64_t address)
    {
        for (const auto& [first, last] : ranges)
            if (address >= first && address < last)
                return true;

        return false;
    }

    static bool changesAFile (long number, const std::uint64_t* args)
    {
        switch (number)
        {
        case SYS_write:
        case SYS_pwrite64:
        case SYS_writev:
        case SYS_pwritev:
        case SYS_pwritev2:
        case SYS_ftruncate:
        case SYS_truncate:
        case SYS_fallocate:
        case SYS_unlinkat:
        case SYS_renameat:
        case SYS_renameat2:
        case SYS_mkdirat:
        case SYS_fchmod:
        case SYS_fchmodat:
        case SYS_fchown:
        case SYS_fchownat:
        case SYS_linkat:
        case SYS_symlinkat:
#if defined(SYS_unlink)
        case SYS_unlink:
        case SYS_rmdir:
        case SYS_rename:
        case SYS_mkdir:
        case SYS_chmod:
        case SYS_chown:
        case SYS_lchown:
        case SYS_link:
        case SYS_symlink:
        case SYS_creat:
#endif
            return true;
        case SYS_openat:
            return (args[2] & (O_CREAT | O_TRUNC)) != 0;
#if defined(SYS_open)
        case SYS_open:
            return (args[1] & (O_CREAT | O_TRUNC)) != 0;
#endif
        default:
            return false;
        }
    }

    /** Replaces the system call about to run by nothing, and later its result by -error. */
    static bool skipCall (pid_t child)
    {
#if defined(__x86_64__)
        user_regs_struct regs{};
        if (::ptrace (PTRACE_GETREGS, child, nullptr, &regs) != 0)
            return false;
        regs.orig_rax = (unsigned long long)-1;
        return ::ptrace (PTRACE_SETREGS, child, nullptr, &regs) == 0;
#else
        (void)child;
        return false;
#endif
    }

    static bool setResult (pid_t child, int error)
    {
#if defined(__x86_64__)
        user_regs_struct regs{};
        if (::ptrace (PTRACE_GETREGS, child, nullptr, &regs) != 0)
            return false;
        regs.rax = (unsigned long long)(-(long long)error);
        return ::ptrace (PTRACE_SETREGS, child, nullptr, &regs) == 0;
#else
        (void)child;
        (void)error;
        return false;
#endif
    }

    static void trace (pid_t child, const CodeRanges& library, const std::function<Step (int, long)>& plan,
                       const std::function<void()>& whileHeld, Outcome& outcome)
    {
        int status = 0;

        if (::waitpid (child, &status, 0) != child || !WIFSTOPPED (status))
        {
            ADD_FAILURE() << "the child did not stop for the tracer";
            return;
        }

        ::ptrace (PTRACE_SETOPTIONS, child, nullptr, (void*)(long)(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
        int pendingError = 0;
        int signalToPass = 0;

        for (;;)
        {
            ::ptrace (PTRACE_SYSCALL, child, nullptr, (void*)(long)signalToPass);
            signalToPass = 0;

            if (::waitpid (child, &status, 0) != child)
            {
                ADD_FAILURE() << "lost the child";
                return;
            }

            if (WIFEXITED (status) || WIFSIGNALED (status))
            {
                ADD_FAILURE() << "the child ended on its own before the end of the piece";
                return;
            }

            const int signal = WSTOPSIG (status);

            if (signal == SIGSTOP)
            {
                // The end of the piece: let it send its report and exit untraced.
                ::ptrace (PTRACE_DETACH, child, nullptr, nullptr);
                ::waitpid (child, &status, 0);
                outcome.finished = true;
                return;
            }

            if (signal != (SIGTRAP | 0x80))
            {
                signalToPass = signal;
                continue;
            }

            __ptrace_syscall_info info{};

            if (::ptrace (PTRACE_GET_SYSCALL_INFO, child, (void*)sizeof (info), &info) <= 0)
            {
                ADD_FAILURE() << "no system call information";
                ::kill (child, SIGKILL);
                ::waitpid (child, &status, 0);
                return;
            }

            if (info.op == PTRACE_SYSCALL_INFO_EXIT)
            {
                if (pendingError != 0)
                    setResult (child, pendingError);
                pendingError = 0;
                continue;
            }

            if (info.op != PTRACE_SYSCALL_INFO_ENTRY || !isIn (library, info.instruction_pointer) ||
                !changesAFile ((long)info.entry.nr, info.entry.args))
                continue;

            const auto step = plan (++outcome.fileCalls, (long)info.entry.nr);

            switch (step.kind)
            {
            case Step::Kind::proceed:
                break;
            case Step::Kind::kill:
                ::kill (child, SIGKILL);
                ::waitpid (child, &status, 0);
                return;
            case Step::Kind::hold:
                if (whileHeld)
                    whileHeld();
                break;
            case Step::Kind::fail:
                if (skipCall (child))
                    pendingError = step.error;
                else
                    ADD_FAILURE() << "could not make the call fail";
                break;
            }
        }
    }
};
