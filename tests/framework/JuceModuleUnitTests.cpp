// Runs every unit test of the framework that this runner was linked with, against the copy of the framework
// that the build compiles (a patched one where modules/patches holds patches for a module).
//
//   zan_<module>_unit_tests [random seed]
//
// The seed defaults to a fixed one, so that a failure repeats; the framework's tests draw their random text
// and numbers from it, and the log names it. The runner fails when any check fails, or when none ran.
//
// The tests write into the home and temporary folders; they get fresh ones, so that runs side by side (the
// plain and the sanitizer builds) never share a file. They expect an ordinary user, whom a read-only file
// stops: run as root, the runner becomes the unprivileged user "nobody" first.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <iostream>

#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{
constexpr juce::int64 defaultRandomSeed = 0x5eed;
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

class ConsoleRunner : public juce::UnitTestRunner
{
    void logMessage (const juce::String& message) override { std::cout << message << std::endl; }
};

/** A fresh folder holding the home and the temporary folder that the tests get. */
juce::File makeFreshFolders()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zan-juce-unit-tests-" + juce::Uuid().toDashedString());
    const auto home = folder.getChildFile ("home");
    const auto temp = folder.getChildFile ("tmp");

    // The tests expect the user's application-data folder to be there, as on any desktop.
    if (!home.getChildFile (".config").createDirectory() || !temp.createDirectory())
        return {};

    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("TMPDIR", temp.getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    return folder;
}

/** Root gives up its privileges for good, the real user included: the framework asks access(), which answers
    for the real user. False if that fails. */
bool becomeUnprivileged (const juce::File& folder)
{
    if (::geteuid() != 0)
        return true;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        if (::chown (entry.getFile().getFullPathName().toRawUTF8(), nobody, nogroup) != 0)
            return false;

    if (::chown (folder.getFullPathName().toRawUTF8(), nobody, nogroup) != 0 || ::setgroups (1, &nogroup) != 0 ||
        ::setgid (nogroup) != 0 || ::setuid (nobody) != 0)
        return false;

    // A change of user hides the process's own /proc entries from it, where the framework finds the executable
    // (and where the leak checker of a sanitizer build stops the program's threads).
    return ::prctl (PR_SET_DUMPABLE, 1) == 0 && ::getuid() != 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 2)
    {
        std::cerr << "usage: " << argv[0] << " [random seed]" << std::endl;
        return 2;
    }

    const auto folder = makeFreshFolders();
    if (folder == juce::File() || !becomeUnprivileged (folder))
    {
        std::cerr << "the tests' own folders and user could not be set up" << std::endl;
        return 2;
    }

    const auto seed = argc == 2 ? juce::String (argv[1]).getLargeIntValue() : defaultRandomSeed;

    ConsoleRunner runner;
    runner.setAssertOnFailure (false);
    runner.runAllTests (seed);

    int passes = 0, failures = 0;
    for (int i = 0; i < runner.getNumResults(); ++i)
    {
        const auto* result = runner.getResult (i);
        passes += result->passes;
        failures += result->failures;

        if (result->failures > 0)
            std::cout << "FAILED: " << result->unitTestName << " / " << result->subcategoryName << ": "
                      << result->failures << " of " << result->passes + result->failures << " checks" << std::endl;
    }

    folder.deleteRecursively();
    std::cout << juce::UnitTest::getAllTests().size() << " tests, " << passes << " checks passed, " << failures
              << " failed" << std::endl;
    return failures == 0 && passes > 0 ? 0 : 1;
}
