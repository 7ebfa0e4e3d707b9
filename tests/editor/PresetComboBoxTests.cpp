/*
 * Tests the preset strip, made of a previous tab, a drop-down and a next tab, built on a processor
 * that keeps the preset bookkeeping: the chosen index, whether the preset is out of the chooser,
 * and the preset file. The first fixture builds the strip off screen with scripted dialogs and
 * trash that queue requests for the test to answer. It drives the strip through clicks on the
 * tabs, the menu model's actions and the processor's flags. The second fixture places the strip in
 * a bare editor on the desktop, opens the real popup menu and picks items through their
 * accessibility handlers; some of its tests use the framework's own message boxes and file
 * chooser. Several tests change the preset folder through the preferences and start a new
 * processor, to check what a later session lists, loads and saves.
 */
#include "controls/PresetNAV_Button.h"
#include "controls/PresetSelector_LAF.h"
#include "editor/MyComboBox.h"
#include "editor/PresetComboBox.h"
#include "engine/ZanOrvoAudioProcessor.h"
#include "presets/Preferences.h"
#include "presets/PresetDocument.h"
#include "presets/ScriptedPresetDialogs.h"
#include "presets/ScriptedTrash.h"
#include "presets/SmallDisk.h"
#include "presets/UnprivilegedUser.h"
#include "support/ComponentTestKit.h"
#include "support/MessageLoop.h"
#include "support/ProcessorControl.h"
#include "support/ProcessorInFreshHome.h"
#include "support/RawFiles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::File factoryPreset (const char* relativePath)
{
    // The factory presets sit under the default preset folder, where the fixture's processor has
    // just written them.
    return juce::File (getDefaultPresetFolderPath()).getChildFile (relativePath);
}

/** A preset strip on a processor that has just written the factory presets, with scripted dialogs and trash. */
class PresetStrip : public ProcessorInFreshHome
{
protected:
    void TearDown() override
    {
        // The strip goes first, while the processor it was built on still exists.
        browser.reset();
        ProcessorInFreshHome::TearDown();
    }

    /** Makes the strip from the processor's bookkeeping as it is now, at the design size. */
    PresetComboBox& makeBrowser()
    {
        // Replaces any earlier strip, so the new one reads the bookkeeping afresh. The scripted
        // dialogs and trash are fixture members and keep their queues across rebuilds.
        browser = std::make_unique<PresetComboBox> (*processor, dialogs, trash);
        // Placed at the origin, at the strip's design size and scale 1.
        browser->setBrowserBounds (0.0f, 0.0f, 200.0f, 20.0f, 1.0f);
        browser->setVisible (true);
        return *browser;
    }

    // Looked up by component ID on each call, so it always names the drop-down of the current
    // strip.
    MyComboBox& box() const { return dynamic_cast<MyComboBox&> (*browser->findChildWithID ("comboBox")); }
    PresetBrowserModel& model() const { return box().getModel(); }
    juce::String shownText() const { return box().getText(); }
    // The menu's ID for a file, the same number the processor keeps as its chosen index.
    int idOf (const juce::File& file) const { return model().getMenu().findId (file); }
    // The plain value in dB: -40 when a test sets it, -18 once Big Mom has loaded.
    float threshold() const { return processor->valueTreeState.getRawParameterValue (THRESHOLD_ID)->load(); }

    /** Clicks a tab where the user would, through the strip's hit testing. */
    void click (const juce::String& tabId)
    {
        auto* tab = browser->findChildWithID (tabId);
        ASSERT_NE (tab, nullptr) << tabId;
        // clickAt reports which component took the click. Comparing it with the tab shows that the
        // strip's hit testing sends a click at the tab's centre to that tab.
        EXPECT_EQ (clickAt (*browser, tab->getBounds().getCentre()), tab) << tabId;
    }

    /** An edit that moves a value away from the loaded preset, reported as the editor reports it. */
    void edit (float newThreshold)
    {
        // The flags are set as an edit leaves them, then setComboBoxWithStar reads them and marks
        // the text. presetModified is cleared afterwards, so a second edit adds no second mark, as
        // the star test expects.
        setPlain (*processor, THRESHOLD_ID, newThreshold);
        processor->presetValuesRecalled.store (false);
        processor->presetModified.store (true);
        processor->isAllPresetValues.store (false);
        browser->setComboBoxWithStar();
        processor->presetModified.store (false);
    }

    ScriptedPresetDialogs dialogs;
    ScriptedTrash trash;
    std::unique_ptr<PresetComboBox> browser;
};
} // namespace

TEST_F (PresetStrip, BuildsItsChildrenAndShowsTheBookkeepingWithoutLoading)
{
    const auto bigMom = factoryPreset ("Drums/Kick/Big Mom.zpx");
    // The index disagrees with the file on purpose: the file decides.
    processor->indexOfChosenPreset.store (40); // stale: the file names the preset
    processor->setPresetFile (bigMom);
    // Not every value matches a preset, so the name shown carries the mark.
    processor->isAllPresetValues.store (false);
    // -40 differs from Big Mom's -18; that it is still -40 after the build shows nothing was
    // loaded.
    setPlain (*processor, THRESHOLD_ID, -40.0f);

    makeBrowser();

    // Three children in tab order. The ID lookups used throughout depend on these IDs.
    ASSERT_EQ (browser->getNumChildComponents(), 3);
    EXPECT_EQ (browser->getChildComponent (0)->getComponentID(), "previousButton");
    EXPECT_EQ (browser->getChildComponent (1)->getComponentID(), "comboBox");
    EXPECT_EQ (browser->getChildComponent (2)->getComponentID(), "nextButton");
    EXPECT_NE (dynamic_cast<PresetSelector_LAF*> (&box().getLookAndFeel()), nullptr);
    EXPECT_FALSE (box().getWantsKeyboardFocus()) << "keys would select entries without loading them";

    EXPECT_EQ (shownText(), "*Big Mom");
    // The stale index has been replaced by the ID of the file the processor names.
    EXPECT_EQ (processor->indexOfChosenPreset.load(), idOf (bigMom));
    EXPECT_FLOAT_EQ (threshold(), -40.0f) << "nothing is loaded";
}

TEST_F (PresetStrip, TabsStepThroughTheEntriesWrappingThroughDefaultAndLoad)
{
    const auto bigMom = factoryPreset ("Drums/Kick/Big Mom.zpx");
    const auto walec = factoryPreset ("Yub/Walec.zpx");
    const auto gentleBass = factoryPreset ("Bass/Gentle bass.zpx");
    // NaN marks a case whose loaded preset's threshold goes unchecked.
    constexpr float unchecked = std::numeric_limits<float>::quiet_NaN();
    // A copy of Big Mom outside the preset folder, named like a menu entry.
    const auto opened = home.getChildFile ("Elsewhere/Big Mom.zpx");
    ASSERT_TRUE (opened.getParentDirectory().createDirectory());
    ASSERT_TRUE (bigMom.copyFileTo (opened));

    const struct
    {
        const char* what;
        // The processor's chosen ID: 0 for nothing shown, 1 for Default, higher numbers for
        // presets (54 is Walec, 6 is Sit down).
        int index;
        bool outside;
        juce::File file;
        const char* tab;
        const char* text;
        juce::File loaded;
        float threshold;
    } cases[] = {
        { "Default, next", 1, false, {}, "nextButton", "Gentle bass", gentleBass, unchecked },
        { "Default, previous", 1, false, {}, "previousButton", "Walec", walec, unchecked },
        { "last preset, next", 54, false, walec, "nextButton", "Default", {}, -6.0f },
        { "into a sub-folder", 6, false, factoryPreset ("Bass/Sit down.zpx"), "nextButton", "Big Mom", bigMom, -18.0f },
        { "nothing shown, previous", 0, false, {}, "previousButton", "Walec", walec, unchecked },
        // Shown by its name only: the menu's "Big Mom" is not selected, so "next" starts from nothing.
        { "a file opened from elsewhere named like an entry", 0, true, opened, "nextButton", "Default", {}, -6.0f },
    };

    // From Default, next reaches the first factory entry, Gentle bass, and previous wraps round to
    // the last, Walec. From Walec, next wraps to Default, whose threshold is -6. From Sit down,
    // next enters Drums/Kick at Big Mom (-18).
    for (const auto& c : cases)
    {
        // The bookkeeping is set before the strip is built, since the strip reads it when it is
        // made. Threshold -40 shows which cases really load.
        processor->indexOfChosenPreset.store (c.index);
        processor->setIsPresetOutOfChooser (c.outside);
        processor->setPresetFile (c.file);
        setPlain (*processor, THRESHOLD_ID, -40.0f);
        makeBrowser();

        click (c.tab);

        EXPECT_EQ (shownText(), c.text) << c.what;
        EXPECT_EQ (processor->getPresetFile(), c.loaded) << c.what;
        // Any tab step leaves a preset of the chooser, even when it starts from a file opened
        // elsewhere.
        EXPECT_FALSE (processor->getIsPresetOutOfChooser()) << c.what;
        // NaN never compares equal, so isnan picks out the unchecked cases.
        if (!std::isnan (c.threshold))
        {
            EXPECT_FLOAT_EQ (threshold(), c.threshold) << c.what;
        }
    }
}

TEST_F (PresetStrip, TheMarkShowsOnceAfterAnEditAndTheNextLoadClearsIt)
{
    makeBrowser();
    // Loads by ID through the model, without a click.
    model().loadEntry (idOf (factoryPreset ("Drums/Kick/Big Mom.zpx")));
    EXPECT_EQ (shownText(), "Big Mom");

    edit (-30.0f);
    EXPECT_EQ (shownText(), "*Big Mom");
    // The second edit still shows a single mark.
    edit (-31.0f);
    EXPECT_EQ (shownText(), "*Big Mom");

    // Next and then previous come back to Big Mom by loading it again. That clears the mark and
    // brings the threshold from -31 back to -18.
    click ("nextButton");
    click ("previousButton");
    EXPECT_EQ (shownText(), "Big Mom");
    EXPECT_FLOAT_EQ (threshold(), -18.0f);
}

TEST_F (PresetStrip, TabsPassOverEntriesThatDoNotLoadAndSayWhichOnce)
{
    // A folder of the user's: "a ok" is Big Mom (-18 dB), "c ok" is Resonate (-30.8 dB).
    const auto mine = home.getChildFile ("Mine");
    ASSERT_TRUE (mine.createDirectory());
    juce::String minePath = mine.getFullPathName();
    // Only the preset-folder argument is given; the others are null. This makes Mine the folder
    // the menu lists.
    ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &minePath, nullptr, nullptr));
    const juce::File files[] = { mine.getChildFile ("a ok.zpx"), mine.getChildFile ("b damaged.zpx"),
                                 mine.getChildFile ("c ok.zpx") };
    // b's good text is empty because no case writes b as ok.
    const juce::String good[] = { factoryPreset ("Drums/Kick/Big Mom.zpx").loadFileAsString(), "",
                                  factoryPreset ("Drums/Kick/Resonate.zpx").loadFileAsString() };
    const auto& [a, b, c] = files;

    // A file marked deletedSinceTheMenuWasBuilt is written, listed when the strip builds its menu,
    // and then deleted. The menu is left with an entry that has no file behind it.
    enum Content
    {
        ok,
        damaged,
        deletedSinceTheMenuWasBuilt
    };

    // Set just before each click, so reading it afterwards shows whether anything loaded.
    constexpr float notReloaded = -40.0f;
    const struct
    {
        const char* what;
        Content contents[3];
        juce::File start; // no file: "Default"
        const char* tab;
        const char* text;
        juce::File loaded;
        float threshold;
        // The files the click's single error must name, and no others.
        std::vector<juce::File> reported;
    } cases[] = {
        { "next over a damaged entry", { ok, damaged, ok }, a, "nextButton", "c ok", c, -30.8f, { b } },
        { "previous over it", { ok, damaged, ok }, c, "previousButton", "a ok", a, -18.0f, { b } },
        { "next over a deleted file",
          { ok, deletedSinceTheMenuWasBuilt, ok },
          a,
          "nextButton",
          "c ok",
          c,
          -30.8f,
          { b } },
        { "next over every damaged entry to Default",
          { ok, damaged, damaged },
          a,
          "nextButton",
          "Default",
          {},
          -6.0f,
          { b, c } },
        { "none loads: stays",
          { damaged, damaged, damaged },
          {},
          "nextButton",
          "Default",
          {},
          notReloaded,
          { a, b, c } },
    };

    // In the last case every entry fails from Default. The step wraps back to Default without
    // loading it again, so the threshold stays -40 and all three files are reported.
    for (const auto& k : cases)
    {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (files[i].replaceWithText (k.contents[i] == ok ? good[i] : "damaged"));

        makeBrowser();
        // The deletion comes after makeBrowser, so the menu still lists the file.
        for (int i = 0; i < 3; ++i)
        {
            if (k.contents[i] == deletedSinceTheMenuWasBuilt)
            {
                ASSERT_TRUE (files[i].deleteFile());
            }
        }

        // A start with no file is Default, ID 1.
        model().loadEntry (k.start == juce::File() ? 1 : idOf (k.start));
        // A failed start load would make the rest of the case meaningless, so it stops there.
        ASSERT_EQ (processor->getPresetFile(), k.start) << k.what;
        // Reset after the start load, so only what the click does is seen.
        setPlain (*processor, THRESHOLD_ID, notReloaded);
        dialogs.errors.clear();

        click (k.tab);

        EXPECT_EQ (shownText(), k.text) << k.what;
        EXPECT_EQ (processor->getPresetFile(), k.loaded) << k.what;
        // The chosen index follows the preset that loaded, which is Default's ID 1 when none did.
        EXPECT_EQ (processor->indexOfChosenPreset.load(), k.loaded == juce::File() ? 1 : idOf (k.loaded)) << k.what;
        // -30.8 is not exact in float, hence the 0.05 dB tolerance.
        EXPECT_NEAR (threshold(), k.threshold, 0.05f) << k.what;

        // All skipped entries come in one error, however many failed.
        ASSERT_EQ (dialogs.errors.size(), 1) << k.what << "\n" << dialogs.errors.joinIntoString ("\n");
        for (const auto& file : files)
        {
            // Each file appears in the message exactly when the case lists it.
            const bool expected = std::find (k.reported.begin(), k.reported.end(), file) != k.reported.end();
            EXPECT_EQ (dialogs.errors[0].contains (file.getFullPathName()), expected)
                << k.what << ": " << file.getFileName() << "\n"
                << dialogs.errors[0];
        }
    }
}

TEST_F (PresetStrip, TabsWaitWhileAnActionWaitsForItsDialog)
{
    makeBrowser();
    // saveAs leaves its chooser request queued and unanswered.
    model().saveAs();
    ASSERT_EQ (dialogs.waiting.size(), 1u);

    // A tab click while that dialog waits changes nothing: the strip stays at Default.
    click ("nextButton");
    EXPECT_EQ (shownText(), "Default");
    EXPECT_EQ (processor->indexOfChosenPreset.load(), 1);

    dialogs.waiting.front().answerChooser ({}); // cancelled
    click ("nextButton");
    // Once the dialog is answered, next from Default reaches Gentle bass again.
    EXPECT_EQ (shownText(), "Gentle bass");
}

TEST_F (PresetStrip, AnAnswerAfterTheBrowserHasGoneChangesNothing)
{
    const auto bigMom = factoryPreset ("Drums/Kick/Big Mom.zpx");
    const auto target = home.getChildFile ("Saved.zpx");

    makeBrowser();
    model().loadEntry (idOf (bigMom));
    // Deleting asks for confirmation through a message box, which waits in the queue.
    model().deleteCurrent();
    ASSERT_EQ (dialogs.waiting.size(), 1u);
    // The strip is destroyed before the yes arrives, so the file stays and nothing reaches the
    // trash.
    browser.reset();
    dialogs.waiting.front().answerBox (true);
    EXPECT_TRUE (bigMom.existsAsFile());
    EXPECT_TRUE (trash.trashed.isEmpty());

    // The old request is dropped so that front() is the new one.
    dialogs.waiting.clear();
    makeBrowser();
    model().saveAs();
    ASSERT_EQ (dialogs.waiting.size(), 1u);
    browser.reset();
    // A chooser answered after the strip has gone writes no file and reports no error.
    dialogs.waiting.front().answerChooser (target);
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (dialogs.errors.isEmpty());
}

TEST_F (PresetStrip, LayoutFollowsTheEditorScale)
{
    makeBrowser();
    auto& previous = dynamic_cast<PresetNAV_Button&> (*browser->findChildWithID ("previousButton"));
    auto& next = dynamic_cast<PresetNAV_Button&> (*browser->findChildWithID ("nextButton"));
    // The drop-down's first child is the label showing the text; its font height follows the
    // scale.
    auto* text = dynamic_cast<juce::Label*> (box().getChildComponent (0));
    ASSERT_NE (text, nullptr);

    // Applied in this order: 1.004 keeps the truncated bounds of 1.001 but not its font.
    const struct
    {
        float scale;
        juce::Rectangle<int> strip, previous, box, next;
        float fontHeight;
    } rows[] = {
        { 1.0f, { 255, 16, 200, 20 }, { 0, 0, 20, 20 }, { 20, 0, 160, 20 }, { 180, 0, 20, 20 }, 14.0f },
        { 2.0f, { 510, 32, 400, 40 }, { 0, 0, 40, 40 }, { 40, 0, 320, 40 }, { 360, 0, 40, 40 }, 28.0f },
        { 1.001f, { 255, 16, 200, 20 }, { 0, 0, 21, 20 }, { 20, 0, 161, 20 }, { 180, 0, 20, 20 }, 14.014f },
        { 1.004f, { 256, 16, 200, 20 }, { 0, 0, 21, 20 }, { 20, 0, 161, 20 }, { 180, 0, 20, 20 }, 14.056f },
        { 0.75f, { 191, 12, 150, 15 }, { 0, 0, 15, 15 }, { 15, 0, 120, 15 }, { 135, 0, 15, 15 }, 10.5f },
    };

    for (const auto& r : rows)
    {
        const auto s = r.scale;
        // The strip is centred in the 710-wide editor, 16 from the top. At scale 2, x = (1420 -
        // 400) / 2 = 510; at 0.75 it is 382.5 / 2 = 191.25, kept as 191.
        browser->setBrowserBounds ((710.0f * s - 200.0f * s) / 2.0f, 16.0f * s, 200.0f * s, 20.0f * s, s);
        EXPECT_EQ (browser->getBounds(), r.strip) << s;
        EXPECT_EQ (previous.getBounds(), r.previous) << s;
        EXPECT_EQ (box().getBounds(), r.box) << s;
        EXPECT_EQ (next.getBounds(), r.next) << s;
        // Both tabs are told the same scale for drawing.
        EXPECT_FLOAT_EQ (previous.navScale, s);
        EXPECT_FLOAT_EQ (next.navScale, s);
        // 14 × scale: 14.014 at 1.001 and 14.056 at 1.004, so the font changes even where the
        // bounds do not.
        EXPECT_NEAR (text->getFont().getHeight(), r.fontHeight, 1.0e-3f) << s;
    }

    // With a NaN scale the strip keeps the bounds of the last row, at 0.75, even though this call
    // asked for x 0 and width 200. The bounds passed with it are not applied either.
    browser->setBrowserBounds (0.0f, 0.0f, 200.0f, 20.0f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (browser->getBounds(), rows[4].strip) << "a scale that is not a number is ignored";
}

// The popup menu and the message boxes need a display; ctest runs these under Xvfb.
namespace
{
/** An editor with nothing of its own, on the desktop, to hold the strip as the plug-in's editor does. */
struct BareEditor : juce::AudioProcessorEditor
{
    // 710 by 421, the editor width that the strip's centring assumes.
    explicit BareEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (710, 421); }
};

class PresetStripWithDisplay : public PresetStrip
{
protected:
    void SetUp() override
    {
        PresetStrip::SetUp();

        // Skipped, not failed, where no display exists.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display; ctest runs it under Xvfb";

        openEditor();
    }

    void openEditor()
    {
        // The editor becomes a visible window of its own on the desktop, as a host shows a
        // plug-in's editor.
        editor = std::make_unique<BareEditor> (*processor);
        editor->addToDesktop (0);
        editor->setVisible (true);

        // A menu closes itself once the program loses the keyboard focus, as it does when the user switches
        // to another application; with no window manager the focus goes only where it is sent.
        editor->getPeer()->grabFocus();
    }

    /** Closes the editor and deletes the plug-in, then makes a new instance and opens its editor, as a host
        does in the next session. */
    void startNewInstance()
    {
        // The strip goes before the editor that holds it. The message loop then runs so pending
        // messages are handled before the new processor is made in the same HOME.
        browser.reset();
        editor.reset();
        runMessageLoopFor (20);
        // Replaces the fixture's processor, so every later helper and assertion acts on the new
        // instance.
        processor = std::make_unique<ZanOrvoAudioProcessor>();
        openEditor();
    }

    void TearDown() override
    {
        // Same order as a new instance: strip, then editor, then pending messages, then the base
        // fixture.
        browser.reset();
        editor.reset();
        runMessageLoopFor (20);
        PresetStrip::TearDown();
    }

    PresetComboBox& place (PresetComboBox& strip)
    {
        // Placed where the editor puts it at scale 1: x 255 is (710 - 200) / 2.
        editor->addAndMakeVisible (strip);
        strip.setBrowserBounds (255.0f, 16.0f, 200.0f, 20.0f, 1.0f);
        return strip;
    }

    /** The open menu windows inside the editor, the root menu first. */
    juce::Array<juce::Component*> openMenus() const
    {
        juce::Array<juce::Component*> menus;
        // Menus are found as showing children of the editor with the popup-menu role, so the
        // drop-down opens them inside the editor.
        for (auto* child : editor->getChildren())
            if (auto* handler = child->getAccessibilityHandler();
                handler != nullptr && handler->getRole() == juce::AccessibilityRole::popupMenu && child->isShowing())
                menus.add (child);
        return menus;
    }

    /** An item of an open menu, found by its text as a screen reader finds it. */
    juce::AccessibilityHandler* menuItem (const juce::String& text) const
    {
        // Searches every open menu, root first, and returns the first item whose title matches.
        for (auto* menu : openMenus())
            for (auto* item : menu->getChildren())
                if (auto* handler = item->getAccessibilityHandler();
                    handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem &&
                    handler->getTitle() == text)
                    return handler;
        return nullptr;
    }

    /** Chooses the item at the end of a path of submenus, as a screen reader or a click does. */
    void pick (std::initializer_list<const char*> path)
    {
        // Each press either opens a submenu, whose items menuItem then finds, or chooses the item.
        // An ASSERT here returns only from this helper, so callers wrap pick in
        // ASSERT_NO_FATAL_FAILURE.
        for (const auto* text : path)
        {
            auto* item = menuItem (text);
            ASSERT_NE (item, nullptr) << text;
            ASSERT_TRUE (item->getActions().invoke (juce::AccessibilityActionType::press)) << text;
        }
        // Runs the message loop so whatever the last press queued is handled before the test
        // looks.
        runMessageLoopFor (20);
    }

    /** Restores a state whose preset bookkeeping differs from the processor's, as a host restores a session. */
    void restoreBookkeeping (int index, bool outside, const juce::File& file)
    {
        // Round-trips the processor's state through XML and overwrites only the three bookkeeping
        // attributes, under the names the state uses. The rest of the state comes back as it was
        // saved.
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        auto state = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
        ASSERT_NE (state, nullptr);
        state->setAttribute ("INDEX_OF_CHOOSEN_PRESET_ID", index);
        state->setAttribute ("IsPresetOutOfChooser", outside ? 1 : 0);
        state->setAttribute ("PresetFile", file.getFullPathName());
        juce::MemoryBlock restored;
        juce::AudioProcessor::copyXmlToBinary (*state, restored);
        processor->setStateInformation (restored.getData(), (int)restored.getSize());
    }

    /** Presses and releases the drop-down as a user does; the framework opens the menu on its next message. */
    void clickBox()
    {
        // Press and release go straight to the drop-down at its centre; the menu appears only once
        // the message loop runs.
        const auto centre = box().getLocalBounds().getCentre().toFloat();
        box().mouseDown (mouseEventAt (box(), centre));
        box().mouseUp (mouseEventAt (box(), centre));
        runMessageLoopFor (20);
    }

    std::unique_ptr<BareEditor> editor;
};
} // namespace

TEST_F (PresetStripWithDisplay, MenuListsTheFactoryTreeAndEveryPickLoads)
{
    place (makeBrowser());
    clickBox();
    // Exactly one menu: the root.
    ASSERT_EQ (openMenus().size(), 1);

    juce::StringArray titles;
    for (auto* item : openMenus()[0]->getChildren())
        if (auto* handler = item->getAccessibilityHandler();
            handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
            titles.add (handler->getTitle());
    // Folders first in name order, then Default and Options.
    EXPECT_EQ (titles,
               juce::StringArray ({ "Bass", "Drums", "Guitar", "MixBus", "Vocal", "Yub", "Default", "Options" }));
    ASSERT_NE (menuItem ("Default"), nullptr);
    // On a fresh processor the check sits on Default.
    EXPECT_TRUE (menuItem ("Default")->getCurrentState().isChecked());

    ASSERT_NO_FATAL_FAILURE (pick ({ "Drums", "Kick", "Big Mom" }));
    EXPECT_EQ (shownText(), "Big Mom");
    EXPECT_FLOAT_EQ (threshold(), -18.0f);
    EXPECT_TRUE (openMenus().isEmpty());

    // After an edit, the menu still checks the loaded entry and no other.
    edit (-30.0f);
    clickBox();
    ASSERT_NO_FATAL_FAILURE (pick ({ "Drums", "Kick" }));
    ASSERT_NE (menuItem ("Big Mom"), nullptr);
    ASSERT_NE (menuItem ("Resonate"), nullptr);
    EXPECT_TRUE (menuItem ("Big Mom")->getCurrentState().isChecked());
    EXPECT_FALSE (menuItem ("Resonate")->getCurrentState().isChecked());
    ASSERT_NO_FATAL_FAILURE (pick ({ "Big Mom" }));
    EXPECT_EQ (shownText(), "Big Mom") << "the entry already shown loads again";
    EXPECT_FLOAT_EQ (threshold(), -18.0f);
}

// With ZAN_EDITOR_SNAPSHOTS naming a folder, the open menu is written there for a person to look at.
TEST_F (PresetStripWithDisplay, AListCutShortEndsWithANoteThatCannotBeChosen)
{
    const auto mine = home.getChildFile ("Mine");
    juce::String tooDeep;
    // Builds PRESET_SCAN_DEPTH_MAX + 1 nested folders, with a preset at the bottom, one level
    // deeper than the menu lists.
    for (int level = 0; level <= PRESET_SCAN_DEPTH_MAX; ++level)
        tooDeep << "Level " << level << "/";
    ASSERT_TRUE (mine.getChildFile (tooDeep + "Too deep.zpx").create());
    ASSERT_TRUE (factoryPreset ("Bass/Gentle bass.zpx").copyFileTo (mine.getChildFile ("Gentle.zpx")));
    // A link to /proc, a folder whose listing the expected menu reports as cut.
    ASSERT_TRUE (juce::File ("/proc").createSymbolicLink (mine.getChildFile ("a proc"), false));
    juce::String minePath = mine.getFullPathName();
    ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &minePath, nullptr, nullptr));

    place (makeBrowser());
    clickBox();
    ASSERT_EQ (openMenus().size(), 1);

    // Every entry with its text, a choosable one with the role of a menu item.
    juce::StringArray entries;
    for (auto* item : openMenus()[0]->getChildren())
        if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle().isNotEmpty())
            entries.add (handler->getTitle() +
                         (handler->getRole() == juce::AccessibilityRole::menuItem ? "" : " (cannot be chosen)"));
    // Neither the deep chain nor the link appears as a submenu. Each shows up only as a note after
    // Default and Options, with no menu-item role.
    const juce::StringArray expected{ "Gentle", "Default", "Options",
                                      "Folders past 64 levels not listed (cannot be chosen)",
                                      "List cut at 2000 folders in \"a proc\" (cannot be chosen)" };
    EXPECT_EQ (entries, expected);

    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("ZAN_EDITOR_SNAPSHOTS", {}); folder.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (folder).getChildFile ("preset-menu-cut-short.png"));
        // FileOutputStream appends to an existing file, so the stream is rewound and truncated to
        // replace an older snapshot.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (
            openMenus()[0]->createComponentSnapshot (openMenus()[0]->getLocalBounds(), true, 2.0f), out);
    }

    // Dismissing the menu loads nothing; the strip still shows Default.
    juce::PopupMenu::dismissAllActiveMenus();
    runMessageLoopFor (20);
    EXPECT_EQ (shownText(), "Default");
}

TEST_F (PresetStripWithDisplay, DeleteFromTheMenuActsOnlyOnThePresetTheStripShows)
{
    const auto bigMom = factoryPreset ("Drums/Kick/Big Mom.zpx");
    const auto oldSession = home.getChildFile ("Old session/My kick.zpx"); // one of the user's presets
    ASSERT_TRUE (oldSession.getParentDirectory().createDirectory());
    ASSERT_TRUE (bigMom.copyFileTo (oldSession));

    const struct
    {
        const char* what;
        int index;
        bool outside;
        juce::File file;
        bool whileShown; // restored while the strip is on screen, else before it is built
        const char* text;
        bool deleted;
    } cases[] = {
        { "an old session's preset elsewhere, nothing shown", 0, false, oldSession, false, "No preset selected",
          false },
        { "the same, restored while the strip is shown", 0, false, oldSession, true, "No preset selected", false },
        { "a preset of the menu with nothing selected, restored while the strip is shown", 0, false, bigMom, true,
          "No preset selected", false },
        { "a preset opened from elsewhere, shown by its name", 0, true, oldSession, false, "My kick", true },
        { "a preset of the menu, shown", 7, false, bigMom, true, "Big Mom", true },
    };

    // Delete acts only while a preset is shown: a menu entry with its ID chosen, or a file from
    // elsewhere shown by name with outside set. A menu preset's file with index 0 counts as
    // nothing shown.
    for (const auto& c : cases)
    {
        // Cleared per case, so each case's dialogs, errors and trash stand alone.
        dialogs.log.clear();
        dialogs.errors.clear();
        trash.trashed.clear();

        // Restored before the build, the strip reads the bookkeeping when it is constructed.
        // Restored afterwards, it needs showRecalledPreset to follow.
        if (!c.whileShown)
            restoreBookkeeping (c.index, c.outside, c.file);
        place (makeBrowser());
        if (c.whileShown)
        {
            restoreBookkeeping (c.index, c.outside, c.file);
            browser->showRecalledPreset(); // as the editor does after every recall
        }
        EXPECT_EQ (shownText(), c.text) << c.what;

        clickBox();
        ASSERT_NO_FATAL_FAILURE (pick ({ "Options", "Delete" })) << c.what;

        // The user answers OK to whatever is asked.
        while (!dialogs.waiting.empty())
        {
            // Message boxes are answered yes; any other request, such as a chooser, is dropped
            // unanswered.
            auto request = dialogs.waiting.front();
            dialogs.waiting.pop_front();
            if (request.isMessageBox)
                request.answerBox (true);
        }

        if (c.deleted)
        {
            // Exactly the shown file went to the trash.
            EXPECT_EQ (trash.trashed.joinIntoString ("\n"), c.file.getFullPathName()) << c.what;
            EXPECT_TRUE (dialogs.errors.isEmpty()) << c.what << "\n" << dialogs.errors.joinIntoString ("\n");
            // The scripted trash leaves the file beside itself under a .trashed- name. Moving it
            // back gives the next case its file again.
            ASSERT_TRUE (c.file.getSiblingFile (".trashed-" + c.file.getFileName()).moveFileTo (c.file)) << c.what;
        }
        else
        {
            // With nothing shown, nothing is asked and nothing is trashed, and the only error says
            // why.
            EXPECT_TRUE (dialogs.log.empty()) << c.what << ": nothing to confirm";
            EXPECT_TRUE (trash.trashed.isEmpty()) << c.what;
            EXPECT_TRUE (c.file.existsAsFile()) << c.what;
            EXPECT_EQ (dialogs.errors.joinIntoString ("\n"), "Preset not deleted: No preset is selected.") << c.what;
        }
    }
}

TEST_F (PresetStripWithDisplay, ALinkToASubFolderLeavesTheRealOneInTheMenuAndSaveWritesThere)
{
    const auto kick = factoryPreset ("Drums/Kick");
    // A relative link named 0 Favourites in the factory folder points at Drums/Kick, so the same
    // presets can be reached by two paths.
    ASSERT_EQ (::symlink ("Drums/Kick", factoryPreset ("0 Favourites").getFullPathName().toRawUTF8()), 0);
    place (makeBrowser());

    clickBox();
    ASSERT_NO_FATAL_FAILURE (pick ({ "Drums" }));
    EXPECT_NE (menuItem ("Kick"), nullptr) << "the real folder keeps its place";
    EXPECT_NE (menuItem ("Snare"), nullptr);
    ASSERT_NO_FATAL_FAILURE (pick ({ "Kick", "Big Mom" }));
    EXPECT_EQ (shownText(), "Big Mom");
    // Picked through the real folder, the preset file is the real path, not one through the link.
    EXPECT_EQ (processor->getPresetFile(), kick.getChildFile ("Big Mom.zpx"));

    // Saved as a new preset in the real folder, it is an entry of the menu: the next Save asks for no file.
    edit (-30.0f);
    const auto saved = kick.getChildFile ("My kick.zpx");
    // The scripted chooser answers the next save-as with this file.
    dialogs.willChoose (saved);
    clickBox();
    ASSERT_NO_FATAL_FAILURE (pick ({ "Options", "Save as..." }));
    EXPECT_EQ (shownText(), "My kick");
    // Saved inside the preset folder, the preset counts as inside the chooser.
    EXPECT_FALSE (processor->getIsPresetOutOfChooser());

    edit (-31.0f);
    clickBox();
    ASSERT_NO_FATAL_FAILURE (pick ({ "Options", "Save" }));
    // The titles logged so far hold only the earlier save-as, so Save asked nothing.
    EXPECT_EQ (dialogs.titles(), juce::StringArray ("Save as..."));
    EXPECT_EQ (shownText(), "My kick");
    // The file on disk holds the second edit's -31.
    EXPECT_NE (saved.loadFileAsString().indexOf ("value=\"-31.0\""), -1);
}

TEST_F (PresetStripWithDisplay, DismissedMenuOrOptionsPickKeepsTextAndMark)
{
    place (makeBrowser());
    model().loadEntry (idOf (factoryPreset ("Drums/Kick/Big Mom.zpx")));
    edit (-30.0f);

    clickBox();
    ASSERT_EQ (openMenus().size(), 1);
    // Dismissing loads nothing: the mark and the edited threshold stay.
    juce::PopupMenu::dismissAllActiveMenus();
    runMessageLoopFor (20);
    EXPECT_EQ (shownText(), "*Big Mom");
    EXPECT_FLOAT_EQ (threshold(), -30.0f);

    clickBox();
    ASSERT_EQ (openMenus().size(), 1) << "a dismissed menu opens again";
    // An Options action leaves the shown text, mark included, while its dialog waits.
    ASSERT_NO_FATAL_FAILURE (pick ({ "Options", "Save as..." }));
    EXPECT_EQ (shownText(), "*Big Mom");
    ASSERT_EQ (dialogs.waiting.size(), 1u);
    EXPECT_EQ (dialogs.waiting.front().title, "Save as...");

    clickBox();
    EXPECT_TRUE (openMenus().isEmpty()) << "no menu while a dialog waits";
    // Once the chooser is cancelled and the queue cleared, the drop-down opens again.
    dialogs.waiting.front().answerChooser ({});
    dialogs.waiting.clear();
    clickBox();
    EXPECT_EQ (openMenus().size(), 1);
}

TEST_F (PresetStripWithDisplay, DestroyedWithItsMenuOpenLeavesNothingBehind)
{
    place (makeBrowser());
    box().showPopup(); // as a screen reader opens it, without the click that the framework tracks itself
    ASSERT_NO_FATAL_FAILURE (pick ({ "Drums" }));
    // Two menus: the root and Drums.
    ASSERT_EQ (openMenus().size(), 2);

    browser.reset();
    EXPECT_TRUE (openMenus().isEmpty()) << "closed at once, not left to notice its box has gone";
    runMessageLoopFor (20);
    EXPECT_TRUE (openMenus().isEmpty());
    // Nothing was loaded; the index is still Default's.
    EXPECT_EQ (processor->indexOfChosenPreset.load(), 1);
}

TEST_F (PresetStripWithDisplay, DialogsCloseWithTheBrowserAndAnswersArriveWhileItLives)
{
    auto& desktop = juce::Desktop::getInstance();
    // Desktop windows before any dialog, so each dialog's window and its removal can be counted.
    const auto windowsBefore = desktop.getNumComponents();
    // The user default preset file, written only when the message box is answered OK.
    const auto userDefault = getUserDefaultPresetFile();

    // The framework's message box and file chooser, each closed by destroying the strip.
    const struct
    {
        const char* what;
        void (PresetBrowserModel::*action)();
    } actions[] = { { "message box", &PresetBrowserModel::saveAsDefault },
                    { "file chooser", &PresetBrowserModel::saveAs } };

    for (const auto& a : actions)
    {
        // A desktop's own chooser (zenity, kdialog) runs as another program, which the chooser ends.
        if (a.action == &PresetBrowserModel::saveAs && juce::FileChooser::isPlatformDialogAvailable())
            continue;

        // Built without scripted dialogs, so the framework's own windows open.
        browser = std::make_unique<PresetComboBox> (*processor);
        place (*browser);
        (model().*a.action)();
        runMessageLoopFor (20);
        // The dialog has added a desktop window.
        EXPECT_GT (desktop.getNumComponents(), windowsBefore) << a.what;

        // Destroying the strip closes its dialog: the window count returns and no modal component
        // is left.
        browser.reset();
        runMessageLoopFor (20);
        EXPECT_EQ (desktop.getNumComponents(), windowsBefore) << a.what;
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << a.what;
    }
    // No dialog was answered, so no default was saved.
    EXPECT_FALSE (userDefault.exists());

    // A box answered while the strip lives does its action and goes.
    browser = std::make_unique<PresetComboBox> (*processor);
    place (*browser);
    model().saveAsDefault();
    // The box is the first modal component; its OK button is clicked as a user would.
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (alert, nullptr);
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "OK")
            button->triggerClick();
    runMessageLoopFor (50);
    // Answered OK while the strip lives, the default is saved and Default is shown.
    EXPECT_TRUE (userDefault.existsAsFile());
    EXPECT_EQ (shownText(), "Default");
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
}

TEST_F (PresetStripWithDisplay, AFailedSaveSaysWhyInTheBoxTheUserSees)
{
    // The user's presets on a card of their own, chosen as the preset folder.
    const auto card = home.getChildFile ("Card");
    // A 256 KiB disk mounted at Card. Mounting needs root, so the test skips without it.
    SmallDisk disk (card, 256 * 1024);
    if (!disk.isActive())
        GTEST_SKIP() << "needs to mount a small disk (root)";
    const auto mine = card.getChildFile ("Mine.zpx");
    ASSERT_TRUE (factoryPreset ("Drums/Kick/Big Mom.zpx").copyFileTo (mine));
    juce::String cardPath = card.getFullPathName();
    // Card becomes the preset folder, so Mine is a menu entry.
    ASSERT_TRUE (saveZanOrvoPreferences (nullptr, nullptr, &cardPath, nullptr, nullptr));
    const auto snapshots = juce::SystemStats::getEnvironmentVariable ("ZAN_EDITOR_SNAPSHOTS", {});

    const struct
    {
        const char* what;
        std::function<void()> before;
        bool byAnotherUser;
        const char* says;
    } cases[] = {
        { "a full disk", [&] { ASSERT_TRUE (disk.fill()); }, false, "The disk is full." },
        { "a preset the user may not change",
          [&] { ASSERT_EQ (::chmod (mine.getFullPathName().toRawUTF8(), 0444), 0); }, true,
          "you have no permission to change it" },
        { "a read-only disk", [&] { ASSERT_TRUE (disk.makeReadOnly()); }, false, "The disk it is on is read-only." },
    };

    // Root may write a 0444 file, so the permission case saves as an unprivileged user. The disk
    // cases fill the disk or make it read-only before saving.
    for (const auto& c : cases)
    {
        browser = std::make_unique<PresetComboBox> (*processor); // the framework's message boxes
        place (*browser);
        model().loadEntry (idOf (mine));
        edit (-30.0f);
        // The file's text before the save, to show that a failed save leaves it untouched.
        const auto before = mine.loadFileAsString();
        // before() asserts inside a lambda, so a failure there is caught by the wrapper.
        ASSERT_NO_FATAL_FAILURE (c.before()) << c.what;

        clickBox();
        {
            // The user is held only through the pick and its message loop, and is destroyed at the
            // end of the block.
            std::optional<UnprivilegedUser> user;
            if (c.byAnotherUser)
                user.emplace();
            ASSERT_NO_FATAL_FAILURE (pick ({ "Options", "Save" })) << c.what;
            runMessageLoopFor (30);
        }

        // The error arrives as the first modal component, an AlertWindow.
        auto* alert =
            dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (alert, nullptr) << c.what;
        // What a screen reader reads out: the title, then the message.
        const auto said = alert->getDescription();
        // The description starts with the title and then the file's path.
        EXPECT_TRUE (said.startsWith ("Preset not saved. " + mine.getFullPathName())) << c.what << ":\n" << said;
        EXPECT_TRUE (said.contains (c.says)) << c.what << ":\n" << said;
        EXPECT_EQ (mine.loadFileAsString(), before) << c.what;
        // Nothing was saved, so the mark stays.
        EXPECT_EQ (shownText(), "*Mine") << c.what;

        if (snapshots.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (snapshots).getChildFile (
                "save-failed-" + juce::String (c.what).replaceCharacter (' ', '-') + ".png"));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (alert->createComponentSnapshot (alert->getLocalBounds()), out);
        }

        // Clicking OK dismisses the box, leaving no modal component.
        for (auto* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child);
                button != nullptr && button->getButtonText() == "OK")
                button->triggerClick();
        runMessageLoopFor (30);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << c.what;
        // Each case gets a new strip.
        browser.reset();
    }
}

TEST_F (PresetStripWithDisplay, AFolderChosenByItsBytesIsTheOneTheNextInstanceListsAndSavesInto)
{
    const struct
    {
        const char* what;
        const char* name; // of the folder, in HOME
        // Whether the name's bytes are valid UTF-8, which decides whether the preferences keep a
        // bytes attribute.
        bool validUtf8;
    } cases[] = {
        { "Latin-1", "Pr\xe9sets", false },
        { "a Windows euro sign beside percent signs", "\x80 deals 50%", false },
        { "valid UTF-8", "Caf\xc3\xa9 50%", true },
    };
    // Raised by 1 dB per case, so each case's Kept preset differs from the last and loading it
    // proves the right file was read.
    float thresholdDb = -41.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The path is built from raw bytes, so a name that is not valid UTF-8 reaches the file
        // system unchanged.
        const auto folder = bytesOf (home) + "/" + c.name;
        ASSERT_EQ (::mkdir (folder.c_str(), 0755), 0);
        setPlain (*processor, THRESHOLD_ID, thresholdDb);
        // A preset of the processor at thresholdDb, written raw into the new folder.
        const auto document = createPresetDocument (*processor);
        ASSERT_NE (document, nullptr);
        ASSERT_TRUE (writeRaw (folder + "/Kept.zpx", document->toString().toStdString()));

        // Options > Change preset folder, in the editor of one instance.
        startNewInstance();
        place (makeBrowser());
        dialogs.log.clear();
        // fileAt turns the folder's bytes into the File the chooser hands back.
        dialogs.willChoose (fileAt (folder));
        clickBox();
        ASSERT_NO_FATAL_FAILURE (pick ({ "Options", "Change preset folder" }));
        EXPECT_TRUE (dialogs.errors.isEmpty()) << dialogs.errors.joinIntoString ("\n");
        // After the change, nothing in the new folder is selected.
        EXPECT_EQ (shownText(), "No preset selected");

        // The preferences say what they said before to a reader of their text, and hold the bytes besides
        // only where that text is not the name.
        const auto preferences = juce::XmlDocument::parse (getPreferencesFile());
        ASSERT_NE (preferences, nullptr);
        // The text attribute is what a reader of the path's text gets: the path round-tripped
        // through UTF-32.
        EXPECT_EQ (preferences->getStringAttribute ("preset_dir_path"),
                   juce::String (fileAt (folder).getFullPathName().toUTF32()));
        EXPECT_EQ (preferences->hasAttribute ("preset_dir_path_bytes"), !c.validUtf8);

        // The next instance lists that folder's presets and loads them.
        startNewInstance();
        place (makeBrowser());
        clickBox();
        ASSERT_NE (menuItem ("Kept"), nullptr);
        ASSERT_NO_FATAL_FAILURE (pick ({ "Kept" }));
        EXPECT_FLOAT_EQ (threshold(), thresholdDb);
        EXPECT_EQ (bytesOf (processor->getPresetFile()), folder + "/Kept.zpx");

        // Save as into that folder asks nothing more and writes there.
        edit (-30.0f);
        dialogs.log.clear();
        // Save as into the folder asks nothing beyond the chooser, adds only New.zpx, and writes
        // the edited -30.
        dialogs.willChoose (fileAt (folder + "/New.zpx"));
        clickBox();
        ASSERT_NO_FATAL_FAILURE (pick ({ "Options", "Save as..." }));
        EXPECT_EQ (dialogs.titles(), juce::StringArray ("Save as..."));
        EXPECT_TRUE (dialogs.errors.isEmpty()) << dialogs.errors.joinIntoString ("\n");
        EXPECT_EQ (namesIn (folder), (std::set<std::string>{ "Kept.zpx", "New.zpx" }));
        EXPECT_EQ (shownText(), "New");
        EXPECT_NE (readRaw (folder + "/New.zpx").find ("value=\"-30.0\""), std::string::npos);
        // Next case's Kept preset gets a different threshold.
        thresholdDb += 1.0f;
    }

    // A dialog that hands back a name's text instead of its bytes names no folder: the user is told, and the
    // folder chosen before stays.
    const auto chosenBefore = bytesOf (model().getMenu().getFolder());
    // The same Latin-1 folder, given as text: the File holds the UTF-32 round trip of the path,
    // not its bytes.
    const auto asText = juce::String (fileAt (bytesOf (home) + "/Pr\xe9sets").getFullPathName().toUTF32());
    dialogs.willChoose (juce::File (asText));
    clickBox();
    ASSERT_NO_FATAL_FAILURE (pick ({ "Options", "Change preset folder" }));
    // One error, naming the path as text.
    ASSERT_EQ (dialogs.errors.size(), 1);
    EXPECT_TRUE (dialogs.errors[0].startsWith ("Preset folder not changed: " + asText)) << dialogs.errors[0];
    // A new instance still lists the folder chosen before.
    startNewInstance();
    place (makeBrowser());
    EXPECT_EQ (bytesOf (model().getMenu().getFolder()), chosenBefore);
}
