#include "PresetBrowserModel.h"

#include "engine/ZanOrvoAudioProcessor.h"
#include "presets/FactoryPresets.h"
#include "presets/Preferences.h"
#include "presets/PresetDocument.h"
#include "presets/SafeFileWriter.h"
#include "shared/XmlParseGuard.h"
#include "shared/ZanConstants.h"

#include <cstring>
#include <utility>

namespace
{
const juce::String presetPattern{ "*.zpx" };
const juce::String noPresetText{ "No preset selected" };
const juce::String markText{ "*" };

const juce::String openTitle{ "Choose preset" };
const juce::String saveAsTitle{ "Save as..." };
const juce::String outsideTitle{ "Outside of presets folder" };
const juce::String saveAsDefaultTitle{ "Save As Default" };
const juce::String saveAsDefaultMessage{ "Are you sure you want to override default preset?" };
const juce::String deleteTitle{ "Are you sure you want to remove current preset?" };
const juce::String deleteMessage{ "Current preset file will be moved to thrash." };
const juce::String folderTitle{ "Choose preset folder" };
const juce::String restoreTitle{ "Are you sure you want to restore the factory presets?" };
const juce::String restoreMessage{
    "If you have overwritten any factory presets or the default preset, your changes will be lost."
};
const juce::String replaceTitle{ "Replace preset?" };

const juce::String notLoadedTitle{ "Preset not loaded" };
const juce::String defaultNotUsedTitle{ "Default preset not used" };
const juce::String notSavedTitle{ "Preset not saved" };
const juce::String notDeletedTitle{ "Preset not deleted" };
const juce::String folderNotChangedTitle{ "Preset folder not changed" };
const juce::String folderNotRememberedTitle{ "Preset folder not remembered" };
const juce::String notRestoredTitle{ "Factory presets not restored" };

juce::String outsideMessage (const juce::File& folder)
{
    return "Are you sure you want to save preset in:\n\n" + folder.getFullPathName() +
           "\n\nIt's outside of presets folder, so you will not see saved preset in preset browser, until you "
           "don't change preset folder";
}

juce::String replaceMessage (const juce::File& target)
{
    return "\"" + target.getFileName() + "\" already exists in\n\n" + target.getParentDirectory().getFullPathName() +
           "\n\nDo you want to replace it?";
}

juce::String describe (XmlFileProblem problem)
{
    switch (problem)
    {
    case XmlFileProblem::none:
        break;
    case XmlFileProblem::missing:
        return "The file no longer exists.";
    case XmlFileProblem::notARegularFile:
        return "It is not a regular file.";
    case XmlFileProblem::unreadable:
        return "The file could not be read.";
    case XmlFileProblem::tooLarge:
        return "The file is too large to be a preset.";
    case XmlFileProblem::notXml:
        return "The file is not a preset, or it is damaged.";
    }

    return {};
}

/** Why a write failed, in plain words. */
juce::String describe (const FileWriteResult& result)
{
    switch (result.problem)
    {
    case FileWriteProblem::none:
        break;
    case FileWriteProblem::readOnly:
        return "The file is read-only for you: you have no permission to change it.";
    case FileWriteProblem::readOnlyFolder:
        return "Its folder is read-only for you: you have no permission to write in it.";
    case FileWriteProblem::readOnlyDisk:
        return "The disk it is on is read-only.";
    case FileWriteProblem::diskFull:
        return "The disk is full.";
    case FileWriteProblem::quotaExceeded:
        return "Your disk quota is used up.";
    case FileWriteProblem::notARegularFile:
        return "It is not a regular file.";
    case FileWriteProblem::brokenLink:
        return "It is a link to a file that does not exist.";
    case FileWriteProblem::inUse:
        return "Another window of the plug-in is saving the same file at this moment.";
    case FileWriteProblem::failed:
        if (result.systemError != 0)
            return "The system reported: " + juce::String (std::strerror (result.systemError)) + ".";

        return "The file could not be written.";
    }

    return {};
}

/** What a failed preset write left and what the user can do about it. */
juce::String consequenceOf (const FileWriteResult& result)
{
    if (result.keptCopy != juce::File())
        return "The preset could not be put back as it was: its previous text is kept beside it in \"" +
               result.keptCopy.getFileName() + "\", and the plug-in puts it back the next time it lists the presets.";

    switch (result.problem)
    {
    case FileWriteProblem::readOnly:
    case FileWriteProblem::readOnlyFolder:
        return "Nothing was changed. Save as... keeps your changes in another file.";
    case FileWriteProblem::readOnlyDisk:
        return "Nothing was changed. Save as... keeps your changes on another disk.";
    case FileWriteProblem::diskFull:
    case FileWriteProblem::quotaExceeded:
        return "Nothing was changed. Free some space and save again, or use Save as... to keep your changes on "
               "another disk.";
    case FileWriteProblem::inUse:
        return "Nothing was changed. Save again in a moment.";
    case FileWriteProblem::none:
    case FileWriteProblem::notARegularFile:
    case FileWriteProblem::brokenLink:
    case FileWriteProblem::failed:
        break;
    }

    return "Nothing was changed.";
}

/** Reads a preset file of the program; null, with `problem` and `reason` set, when it is not one. */
std::unique_ptr<juce::XmlElement> readOwnPreset (const juce::File& file, XmlFileProblem& problem, juce::String& reason)
{
    auto document = parseXmlFileSafely (file, &problem);

    if (document == nullptr)
    {
        reason = describe (problem);
        return nullptr;
    }

    if (document->getStringAttribute (PLUGIN_NAME_ATTRIBUTE) != ZAN_ORVO_YUB_NAME)
    {
        reason = "The file is a preset of another plug-in.";
        return nullptr;
    }

    return document;
}

juce::File withPresetExtension (const juce::File& chosen)
{
    if (chosen.getFileName().endsWithIgnoreCase (PRESET_FILE_EXTENSION))
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + PRESET_FILE_EXTENSION);
}
} // namespace

PresetBrowserModel::PresetBrowserModel (ZanOrvoAudioProcessor& processorToUse, PresetDialogs& dialogsToUse,
                                        PresetTrash& trashToUse)
    : processor (processorToUse), dialogs (dialogsToUse), trash (trashToUse)
{
    juce::String folderPath;
    getAttributeFromZanOrvoPreferences (nullptr, nullptr, &folderPath, nullptr, nullptr);
    menu = PresetMenu::scan (presetFolderFromPath (folderPath));
    followBookkeeping();
}

void PresetBrowserModel::followBookkeeping()
{
    // A host may restore a state on another thread meanwhile: what is read and what is written here belong
    // to the same state.
    const juce::ScopedLock lock (processor.getStateLock());
    const auto file = processor.getPresetFile();
    const int index = processor.indexOfChosenPreset.load();

    if (processor.getIsPresetOutOfChooser() && file != juce::File())
    {
        processor.indexOfChosenPreset.store (PRESET_NONE_ID);
        return;
    }

    processor.setIsPresetOutOfChooser (false);

    // The index says what was shown, the path which file it came from. A state restored from another
    // machine, or a menu that changed since (a preset that sorts earlier added, one removed), holds an index
    // of another entry: only the path names the preset, and where the menu does not list that file, the
    // strip names the file itself rather than whatever entry the index now falls on.
    if (index == PRESET_NONE_ID || file == juce::File() || index == PRESET_DEFAULT_ID)
    {
        processor.indexOfChosenPreset.store (index == PRESET_NONE_ID ? PRESET_NONE_ID : PRESET_DEFAULT_ID);
        return;
    }

    const int found = menu.findId (file);
    processor.indexOfChosenPreset.store (found);
    processor.setIsPresetOutOfChooser (found == PRESET_NONE_ID);
}

PresetBrowserModel::~PresetBrowserModel() = default;

void PresetBrowserModel::bookkeepingRecalled()
{
    followBookkeeping();
    notifyChange();
}

PresetBrowserModel::Shown PresetBrowserModel::getShown() const
{
    const auto mark = processor.isAllPresetValues.load() ? juce::String() : markText;
    const auto file = processor.getPresetFile();

    if (processor.getIsPresetOutOfChooser() && file != juce::File())
        return { PRESET_NONE_ID, mark + presetNameOf (file) };

    const int id = processor.indexOfChosenPreset.load();

    if (id >= PRESET_DEFAULT_ID && id <= menu.getLastId())
        return { id, mark + menu.getName (id) };

    return { PRESET_NONE_ID, noPresetText };
}

void PresetBrowserModel::loadEntry (int id)
{
    if (id == PRESET_DEFAULT_ID)
    {
        loadDefault();
    }
    else if (id > PRESET_DEFAULT_ID && id <= menu.getLastId())
    {
        auto problem = XmlFileProblem::none;
        juce::String reason;

        if (!loadPreset (id, problem, reason))
        {
            reportFailure (notLoadedTitle, menu.getFile (id), reason);

            // The entry is out of date: show the folder as it is now.
            if (problem == XmlFileProblem::missing)
                rescan (menu.getFolder());
        }
    }

    notifyChange();
}

bool PresetBrowserModel::loadPreset (int id, XmlFileProblem& problem, juce::String& reason)
{
    const auto file = menu.getFile (id);
    const auto document = readOwnPreset (file, problem, reason);

    if (document == nullptr)
        return false;

    adopt (id, file, false);
    applyPresetDocument (processor, *document);
    return true;
}

void PresetBrowserModel::loadDefault()
{
    // Decided now, not when the menu was built: another instance may have saved or removed the user's
    // default preset since.
    const auto file = getUserDefaultPresetFile();
    auto problem = XmlFileProblem::none;
    juce::String reason;

    if (const auto document = readOwnPreset (file, problem, reason))
    {
        adopt (PRESET_DEFAULT_ID, file, false);
        applyPresetDocument (processor, *document);
        return;
    }

    if (problem != XmlFileProblem::missing)
        reportFailure (defaultNotUsedTitle, file, reason + "\nThe built-in default is loaded instead.");

    if (const auto builtIn = juce::parseXML (getDefaultStateText()))
    {
        adopt (PRESET_DEFAULT_ID, {}, false);
        applyPresetDocument (processor, *builtIn);
    }
}

void PresetBrowserModel::step (int direction)
{
    const int lastId = menu.getLastId();
    const int start = processor.indexOfChosenPreset.load();
    juce::StringArray skipped;
    bool anyMissing = false;

    // Each entry is tried once at most: the step passes over those that do not load, lands on the next
    // that does (Default always does), and stays where it was only when it comes round to it again.
    for (int id = stepPresetId (start, lastId, direction); id != start; id = stepPresetId (id, lastId, direction))
    {
        if (id == PRESET_DEFAULT_ID)
        {
            loadDefault();
            break;
        }

        auto problem = XmlFileProblem::none;
        juce::String reason;

        if (loadPreset (id, problem, reason))
            break;

        skipped.add (menu.getFile (id).getFullPathName() + "\n" + reason);
        anyMissing = anyMissing || problem == XmlFileProblem::missing;
    }

    // Once the step has landed: a rescan moves the ids that the step walks.
    if (anyMissing)
        rescan (menu.getFolder());

    if (!skipped.isEmpty())
        dialogs.reportError (notLoadedTitle, skipped.joinIntoString ("\n\n"));

    notifyChange();
}

void PresetBrowserModel::presetWasModified()
{
    processor.presetModified.store (false);
    notifyChange();
}

juce::PopupMenu PresetBrowserModel::createOptionsMenu()
{
    juce::PopupMenu options;
    const juce::WeakReference<PresetBrowserModel> self (this);

    // The framework runs an item's action after the menu has closed, when this object may have gone.
    auto item = [&options, self] (const char* text, void (PresetBrowserModel::*action)())
    {
        options.addItem (text,
                         [self, action]
                         {
                             if (auto* model = self.get())
                                 (model->*action)();
                         });
    };

    item ("Open", &PresetBrowserModel::open);
    item ("Save", &PresetBrowserModel::save);
    item ("Save as...", &PresetBrowserModel::saveAs);
    item ("Save as default", &PresetBrowserModel::saveAsDefault);
    item ("Delete", &PresetBrowserModel::deleteCurrent);
    item ("Change preset folder", &PresetBrowserModel::changeFolder);
    item ("Restore factory presets", &PresetBrowserModel::restoreFactory);
    return options;
}

void PresetBrowserModel::open()
{
    chooseThen (PresetDialogs::Chooser::openFile, openTitle, presetPattern,
                [this] (const juce::File& file)
                {
                    auto problem = XmlFileProblem::none;
                    juce::String reason;
                    const auto document = readOwnPreset (file, problem, reason);

                    if (document == nullptr)
                    {
                        reportFailure (notLoadedTitle, file, reason);
                        return;
                    }

                    adopt (PRESET_NONE_ID, file, true);
                    applyPresetDocument (processor, *document);
                    notifyChange();
                });
}

void PresetBrowserModel::save()
{
    if (dialogOpen)
        return;

    const int id = getShown().id;
    const auto file = processor.getPresetFile();
    const bool loadedFromShownEntry = id > PRESET_DEFAULT_ID && menu.getFile (id) == file;
    const bool namedByTheStrip = loadedFromShownEntry || (processor.getIsPresetOutOfChooser() && file != juce::File());

    // Save writes the file the strip names or none: where that file has gone, writing it anew would bring
    // back a preset that the user or another program removed.
    if (namedByTheStrip && !file.exists() && !file.isSymbolicLink())
    {
        reportFailure (notSavedTitle, file,
                       describe (XmlFileProblem::missing) + " Save as... keeps your changes in another file.");
        return;
    }

    // Only the file the shown entry was loaded from: a state may name any path as its preset file.
    if (!loadedFromShownEntry)
    {
        saveAs();
        return;
    }

    if (!writePreset (file, notSavedTitle))
        return;

    processor.isAllPresetValues.store (true);
    processor.recallAllParameters(); // compares the next edits with what was saved, as after a load
    notifyChange();
}

void PresetBrowserModel::saveAs()
{
    chooseThen (PresetDialogs::Chooser::saveFile, saveAsTitle, presetPattern,
                [this] (const juce::File& chosen)
                {
                    const auto target = withPresetExtension (chosen);
                    const juce::WeakReference<PresetBrowserModel> self (this);

                    auto askToReplace = [self, target]
                    {
                        if (auto* model = self.get())
                        {
                            if (target.existsAsFile())
                                model->ask (replaceTitle, replaceMessage (target),
                                            [model, target] { model->writeSavedAs (target); });
                            else
                                model->writeSavedAs (target);
                        }
                    };

                    const auto folder = target.getParentDirectory();

                    if (isInsideFolder (folder, menu.getFolder()))
                        askToReplace();
                    else
                        ask (outsideTitle, outsideMessage (folder), askToReplace);
                });
}

void PresetBrowserModel::writeSavedAs (const juce::File& target)
{
    if (!writePreset (target, notSavedTitle))
        return;

    // Selected by its full path: a preset of the same name may lie in another folder of the menu.
    rescan (menu.getFolder());
    const int id = menu.findId (target);
    adopt (id, target, id == PRESET_NONE_ID);
    processor.recallAllParameters();
    notifyChange();
}

void PresetBrowserModel::saveAsDefault()
{
    ask (saveAsDefaultTitle, saveAsDefaultMessage,
         [this]
         {
             const auto file = getUserDefaultPresetFile();

             if (!writePreset (file, notSavedTitle))
                 return;

             // Recorded for compatibility; Default itself always reads the file at its fixed place.
             auto path = file.getFullPathName();
             saveZanOrvoPreferences (nullptr, nullptr, nullptr, &path, nullptr);
             loadEntry (PRESET_DEFAULT_ID);
         });
}

void PresetBrowserModel::deleteCurrent()
{
    juce::String refusal;
    const auto target = deletableFile (refusal);

    if (target == juce::File())
    {
        dialogs.reportError (notDeletedTitle, refusal);
        return;
    }

    // The drop-down names the file only when it shows its menu entry: a file it shows by name alone, or
    // one it does not show at all, is named in full, so that the user sees what goes.
    const bool shownAsMenuEntry = !processor.getIsPresetOutOfChooser() && getShown().id > PRESET_DEFAULT_ID;
    auto message = deleteMessage;

    if (!shownAsMenuEntry || !isInsideFolder (target.getParentDirectory(), menu.getFolder()))
        message << "\n\n" << target.getFullPathName();

    ask (deleteTitle, message,
         [this, target]
         {
             // What is shown may have changed while the box was open (a host restoring a state).
             juce::String ignored;

             if (deletableFile (ignored) != target)
                 return;

             juce::String error;

             if (!trash.moveToTrash (target, error))
             {
                 reportFailure (notDeletedTitle, target, error);
                 return;
             }

             rescan (menu.getFolder());
             loadEntry (PRESET_DEFAULT_ID);
         });
}

void PresetBrowserModel::changeFolder()
{
    chooseThen (PresetDialogs::Chooser::chooseFolder, folderTitle, {},
                [this] (const juce::File& folder)
                {
                    if (!folder.isDirectory())
                    {
                        reportFailure (folderNotChangedTitle, folder, "It is not a folder.");
                        return;
                    }

                    rescan (folder);
                    processor.indexOfChosenPreset.store (PRESET_NONE_ID);
                    processor.setIsPresetOutOfChooser (false);

                    auto path = folder.getFullPathName();
                    FileWriteResult written;

                    if (!saveZanOrvoPreferences (nullptr, nullptr, &path, nullptr, nullptr, &written))
                        reportFailure (folderNotRememberedTitle, getPreferencesFile(),
                                       "The preferences could not be written. " + describe (written) +
                                           " The next window will show the previous folder again.");

                    notifyChange();
                });
}

void PresetBrowserModel::restoreFactory()
{
    ask (restoreTitle, restoreMessage,
         [this]
         {
             const auto folderPath = getDefaultPresetFolderPath();
             FileWriteResult firstFailure;
             const bool restored = restoreFactoryPresets (folderPath, &firstFailure);
             rescan (juce::File (folderPath));

             if (!restored)
                 reportFailure (notRestoredTitle, juce::File (folderPath),
                                "Some factory presets or the preferences could not be written. " +
                                    describe (firstFailure));

             loadEntry (PRESET_DEFAULT_ID);
         });
}

void PresetBrowserModel::ask (const juce::String& title, const juce::String& message, std::function<void()> onOk)
{
    if (dialogOpen)
        return;

    dialogOpen = true;
    dialogs.askOkCancel (title, message,
                         [self = juce::WeakReference<PresetBrowserModel> (this), onOk = std::move (onOk)] (bool ok)
                         {
                             if (auto* model = self.get())
                             {
                                 model->dialogOpen = false;

                                 if (ok)
                                     onOk();
                             }
                         });
}

void PresetBrowserModel::chooseThen (PresetDialogs::Chooser kind, const juce::String& title,
                                     const juce::String& patterns, std::function<void (const juce::File&)> onChosen)
{
    if (dialogOpen)
        return;

    dialogOpen = true;
    dialogs.choose (kind, title, menu.getFolder(), patterns,
                    [self = juce::WeakReference<PresetBrowserModel> (this),
                     onChosen = std::move (onChosen)] (const juce::File& chosen)
                    {
                        if (auto* model = self.get())
                        {
                            model->dialogOpen = false;

                            if (chosen != juce::File())
                                onChosen (chosen);
                        }
                    });
}

void PresetBrowserModel::rescan (const juce::File& folder)
{
    menu = PresetMenu::scan (folder);
    menuRebuiltSinceNotify = true;

    // The ids after the one that vanished have moved: the shown preset keeps its file, not its number.
    const int index = processor.indexOfChosenPreset.load();

    if (!processor.getIsPresetOutOfChooser() && index > PRESET_DEFAULT_ID)
        processor.indexOfChosenPreset.store (menu.findId (processor.getPresetFile()));
}

void PresetBrowserModel::notifyChange()
{
    const bool rebuilt = std::exchange (menuRebuiltSinceNotify, false);

    if (onChange != nullptr)
        onChange (rebuilt);
}

void PresetBrowserModel::adopt (int id, const juce::File& file, bool outsideMenu)
{
    processor.setIsPresetOutOfChooser (outsideMenu);
    processor.indexOfChosenPreset.store (id);
    processor.presetModified.store (false);
    processor.isAllPresetValues.store (true);
    processor.setPresetFile (file);
}

bool PresetBrowserModel::writePreset (const juce::File& target, const juce::String& failureTitle)
{
    const auto document = createPresetDocument (processor);
    FileWriteResult result{ FileWriteProblem::failed, 0, {} };

    if (document != nullptr && writeXmlFileAtomically (*document, target, &result))
        return true;

    reportFailure (failureTitle, target, describe (result) + " " + consequenceOf (result));
    return false;
}

juce::File PresetBrowserModel::deletableFile (juce::String& refusal) const
{
    const auto file = processor.getPresetFile();
    const int id = processor.indexOfChosenPreset.load();

    if (file == juce::File())
    {
        refusal = id == PRESET_DEFAULT_ID ? "The built-in default preset is part of the program, not a file."
                                          : "No preset is selected.";
        return {};
    }

    // The drop-down shows nothing ("No preset selected"), whatever file the bookkeeping names: the preset of
    // an old session that a host restored, or the one shown before the preset folder changed. The user
    // cannot see that file, so it is not offered.
    if (!processor.getIsPresetOutOfChooser() && getShown().id == PRESET_NONE_ID)
    {
        refusal = "No preset is selected.";
        return {};
    }

    auto refuse = [&refusal, &file] (const juce::String& reason)
    {
        refusal = file.getFullPathName() + "\n\n" + reason;
        return juce::File();
    };

    if (!file.existsAsFile())
        return refuse (describe (XmlFileProblem::missing));

    // A file the drop-down names without a menu entry, opened from elsewhere: only while it still is one of
    // the program's presets.
    if (processor.getIsPresetOutOfChooser())
    {
        auto problem = XmlFileProblem::none;
        juce::String reason;
        return readOwnPreset (file, problem, reason) != nullptr ? file : refuse (reason);
    }

    const auto entryFile = id == PRESET_DEFAULT_ID ? getUserDefaultPresetFile() : menu.getFile (id);

    if (entryFile != file)
        return refuse ("The shown preset was not loaded from this file. Load it from the menu to delete it.");

    return file;
}

void PresetBrowserModel::reportFailure (const juce::String& title, const juce::File& file, const juce::String& reason)
{
    dialogs.reportError (title, file.getFullPathName() + "\n\n" + reason);
}
