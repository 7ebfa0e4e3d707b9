#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

/** Gives each test its own empty HOME, so the presets and preferences a processor writes on construction
    never touch the developer's files or another test's. */
class FreshHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A random name: ctest runs tests in parallel processes, and a "next free name" would let two of
        // them pick the same folder before either creates it.
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("zan-home-" + juce::Uuid().toDashedString());
        ASSERT_FALSE (home.exists());
        ASSERT_TRUE (home.createDirectory());
        const char* previous = std::getenv ("HOME");
        savedHome = previous != nullptr ? previous : "";
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    void TearDown() override
    {
        ::setenv ("HOME", savedHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    /** The user's application-data folder inside the fresh HOME. */
    juce::File appData() const
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }

    juce::File home;
    juce::String savedHome;
};
