#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

/** Another program running beside the test for as long as this object lives: it works in one folder and
    holds another open, as a file manager, a shell or a host with a session loaded does. /proc shows both
    folders among its links, and so does every other program on a busy machine. */
class ProgramAtWork
{
public:
    ProgramAtWork (const juce::File& workingFolder, const juce::File& openFolder)
    {
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init (&actions);
        ::posix_spawn_file_actions_addchdir_np (&actions, workingFolder.getFullPathName().toRawUTF8());
        ::posix_spawn_file_actions_addopen (&actions, heldDescriptor, openFolder.getFullPathName().toRawUTF8(),
                                            O_RDONLY | O_DIRECTORY, 0);
        char program[] = "sleep", duration[] = "infinity";
        char* arguments[] = { program, duration, nullptr };
        const int error = ::posix_spawnp (&pid, program, &actions, nullptr, arguments, environ);
        ::posix_spawn_file_actions_destroy (&actions);

        // The spawn returns once the program runs, in its folder and with the other one open.
        if (error != 0)
        {
            pid = 0;
            ADD_FAILURE() << "no program: " << std::strerror (error);
        }
    }

    ~ProgramAtWork()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    /** The program's own folder in /proc. */
    juce::File processFolder() const { return juce::File ("/proc/" + juce::String (pid)); }

private:
    static constexpr int heldDescriptor = 3;
    pid_t pid = 0;

    JUCE_DECLARE_NON_COPYABLE (ProgramAtWork)
};
