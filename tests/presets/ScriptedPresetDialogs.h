#pragma once

#include "presets/PresetDialogs.h"

#include <deque>
#include <optional>
#include <vector>

/** Dialogs that a test scripts. Every request is logged; an answer queued beforehand is given at once,
    otherwise the request waits until the test answers it (as a real dialog answers later, if ever). */
class ScriptedPresetDialogs : public PresetDialogs
{
public:
    struct Request
    {
        bool isMessageBox;
        Chooser chooser;
        juce::String title, text; // the message of a box, the patterns of a chooser
        juce::File start;
        std::function<void (bool)> answerBox;
        std::function<void (const juce::File&)> answerChooser;
    };

    /** The next message box is answered OK (true) or Cancel (false). */
    void willAnswer (bool ok) { boxAnswers.push_back (ok); }
    /** The next chooser returns this file (no file: cancelled). */
    void willChoose (const juce::File& file) { chooserAnswers.push_back (file); }

    void askOkCancel (const juce::String& title, const juce::String& message, std::function<void (bool)> done) override
    {
        log.push_back ({ true, Chooser::openFile, title, message, {}, done, {} });

        if (!boxAnswers.empty())
        {
            const bool ok = boxAnswers.front();
            boxAnswers.pop_front();
            done (ok);
        }
        else
            waiting.push_back (log.back());
    }

    void choose (Chooser kind, const juce::String& title, const juce::File& start, const juce::String& patterns,
                 std::function<void (const juce::File&)> done) override
    {
        log.push_back ({ false, kind, title, patterns, start, {}, done });

        if (!chooserAnswers.empty())
        {
            const auto file = chooserAnswers.front();
            chooserAnswers.pop_front();
            done (file);
        }
        else
            waiting.push_back (log.back());
    }

    void reportError (const juce::String& title, const juce::String& message) override
    {
        errors.add (title + ": " + message);
    }

    /** The titles of every dialog shown so far, in order. */
    juce::StringArray titles() const
    {
        juce::StringArray result;
        for (const auto& request : log)
            result.add (request.title);
        return result;
    }

    std::vector<Request> log;
    std::deque<Request> waiting;
    juce::StringArray errors;

private:
    std::deque<bool> boxAnswers;
    std::deque<juce::File> chooserAnswers;
};
