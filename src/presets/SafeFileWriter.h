#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** The text form shared by preset and preference files: XML declaration, an empty line, CR LF line ends,
    attribute lists wrapped past 60 characters. */
juce::XmlElement::TextFormat zanTextFormat();

/** The path with every link, "." and ".." resolved; empty when it cannot be resolved (a part of it is
    missing, or a link leads round in a circle). */
std::string canonicalPathOf (const juce::File& file);

/** Why writeXmlFileAtomically wrote nothing: the reasons a user can act on, and one for everything else. */
enum class FileWriteProblem
{
    none,
    readOnly,        ///< the file's permissions do not let this user change it
    readOnlyFolder,  ///< the folder's permissions do not let this user write where the new file or the copy must go
    readOnlyDisk,    ///< the disk is read-only: mounted so, or write-protected
    diskFull,        ///< no room is left on the disk
    quotaExceeded,   ///< the user's share of the disk is used up
    notARegularFile, ///< a folder, a device, a pipe or a socket stands at the path
    brokenLink,      ///< a link that leads to nothing, or round in a circle
    inUse,           ///< another instance is rewriting the same file at this moment
    failed           ///< anything else: the system's error says what
};

/** How writeXmlFileAtomically ended. */
struct FileWriteResult
{
    FileWriteProblem problem = FileWriteProblem::none;
    int systemError = 0; ///< the error of the call that failed, 0 where no call did

    /** Set only when a rewrite in place failed halfway and not even the old text could be put back: the old
        text lies in this copy until the next settleInterruptedSave of it. */
    juce::File keptCopy;
};

/** What a failed call's error means to the user: `atFolder` where the call creates, renames or removes a
    name in a folder, so that a refused permission is the folder's, not the file's. */
FileWriteResult writeFailureFrom (int error, bool atFolder);

/** What writeXmlFileAtomically does where the target is a link. */
enum class AtLink
{
    writeThrough, ///< the file the link leads to takes the text; the link stays (the user made it)
    replace       ///< the link itself is replaced by the new file; what it led to is not touched
};

/** Writes the element to a hidden temporary file beside the target, syncs it, gives it the old file's
    owner, group and permissions and renames it over the target, creating missing parent folders. Where
    the new file cannot take the old one's owner or group (another user's file in a shared folder), the
    text is written into the old file itself, with a synced copy of the old text beside it, named after it
    (interruptedSaveCopyOf), until the new text is complete; a failed write (a full disk) puts the old text
    back. A crash, a full disk or a failed rename never leaves a half-written or missing target that loads:
    at worst a file that does not parse beside the copy that settleInterruptedSave puts back. An existing
    target that this process may not write is left alone, so a file the user made read-only stays as it
    is; a link is written through or replaced as `atLink` says, a link written through in the folder of
    the file it leads to. A copy that an earlier, interrupted write left is dealt with as
    settleInterruptedSave does. Returns false on any failure, with the old file intact unless
    `result->keptCopy` says otherwise, and, when `result` is given, why. Never waits or retries, so it is
    safe on the message thread. */
bool writeXmlFileAtomically (const juce::XmlElement& xml, const juce::File& target, FileWriteResult* result = nullptr,
                             AtLink atLink = AtLink::writeThrough);

/** Where a rewrite in place keeps the old text while it writes the new one: beside the file, under the
    file's own name followed by SAVE_COPY_SUFFIX, so that a user finds it, and never listed as a preset. */
juce::File interruptedSaveCopyOf (const juce::File& file);

/** Whether a name in a folder listing is that of such a copy. */
bool isInterruptedSaveCopyName (const char* name);

/** Deals with a copy that an interrupted rewrite in place left: when the file it belongs to is not a whole
    document of the program's own (it does not parse, or carries another plug-in's name), the copy's text
    is put back into the file itself, which keeps its owner; when the file is one, the copy is removed.
    Anything else (no such file, a copy that is no document of the program's own, a file this user cannot
    write, a rewrite under way in another instance) leaves both as they are. Never waits. */
void settleInterruptedSave (const juce::File& copy);

/** Renames `from` over `to` in one step and syncs the folder, so that after a crash `to` is either the
    old or the new file. Never copies: where the rename is impossible (another file system, a folder in
    the way) it returns false and both files stay as they were. */
bool renameFileOver (const juce::File& from, const juce::File& to);
