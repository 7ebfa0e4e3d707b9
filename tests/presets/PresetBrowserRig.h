#pragma once

#include "presets/PresetBrowserModel.h"
#include "presets/ScriptedPresetDialogs.h"
#include "presets/ScriptedTrash.h"
#include "presets/TracedChild.h"
#include "presets/UnprivilegedUser.h"
#include "support/ProcessorInFreshHome.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

/** A processor in a fresh HOME with a preset browser whose dialogs and trash the test scripts. */
class PresetBrowserRig : public ProcessorInFreshHome
{
protected:
    void TearDown() override
    {
        model.reset();
        ProcessorInFreshHome::TearDown();
    }

    PresetBrowserModel& makeModel()
    {
        model = std::make_unique<PresetBrowserModel> (*processor, dialogs, trash);
        return *model;
    }

    /** "Save" of the shown preset in a child process whose calls that change a file go as `plan` says
        (TracedChild), by a member of `asMemberOf` alone when one is given. The child's error messages come
        back as the outcome's report. */
    TracedChild::Outcome saveInChild (const std::function<TracedChild::Step (int call, long number)>& plan,
                                      std::optional<gid_t> asMemberOf = std::nullopt,
                                      const std::function<void()>& whileHeld = {})
    {
        return TracedChild::run (
            [this, asMemberOf]
            {
                std::optional<UnprivilegedUser> member;
                if (asMemberOf.has_value())
                    member.emplace (*asMemberOf);
                model->save();
                return dialogs.errors.joinIntoString ("\n").toStdString();
            },
            plan, whileHeld);
    }

    /** Puts text into the file itself, as its owner would, so that it keeps its owner and permissions. */
    static void putText (const juce::File& file, const std::string& text)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE (fd, 0) << file.getFullPathName();
        EXPECT_EQ (::write (fd, text.data(), text.size()), (ssize_t)text.size());
        ::close (fd);
    }

    ScriptedPresetDialogs dialogs;
    ScriptedTrash trash;
    std::unique_ptr<PresetBrowserModel> model;
};
