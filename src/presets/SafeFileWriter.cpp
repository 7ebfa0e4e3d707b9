#include "SafeFileWriter.h"

#include "shared/FileDescriptor.h"
#include "shared/XmlParseGuard.h"
#include "shared/ZanConstants.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// POSIX file calls throughout: the framework's move falls back to copying over a deleted target when a
// rename fails, and its temporary files retry with sleeps, neither of which a safe save can accept.

namespace
{
constexpr int attributeWrapLength = 60;
constexpr const char* crLf = "\r\n";
constexpr mode_t newFileMode = 0666;   // narrowed by the user's umask, as for any new file
constexpr mode_t newFolderMode = 0777; // the same
constexpr mode_t permissionBits = 07777;
constexpr mode_t accessBits = 0777;
constexpr int temporaryNameAttempts = 8;
constexpr size_t readBlockSize = 4096;

/** The regular file that a write replaces, as it was when checked; none when the write makes a new file
    or replaces a link. */
using ReplacedFile = std::optional<struct stat>;

FileWriteResult failure (FileWriteProblem problem, int error = 0)
{
    return { problem, error, {} };
}

const char* pathOf (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

/** A file at a path given by its bytes, which need not be valid UTF-8. */
juce::File fileAtBytes (const char* bytes, size_t length)
{
    return juce::File (juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + length)));
}

int openWithoutInterruption (const char* path, int flags, mode_t mode = 0)
{
    int fd;

    do
        fd = ::open (path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);

    return fd;
}

/** Writes every byte, at the file's position, or from `offset` on when one is given; 0 or the error. */
int writeAll (int fd, const char* data, size_t size, std::optional<off_t> offset = std::nullopt)
{
    while (size > 0)
    {
        const auto written = offset.has_value() ? ::pwrite (fd, data, size, *offset) : ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written < 0)
            return errno;

        if (written == 0)
            return EIO; // a regular file that takes nothing and names no reason

        data += written;
        size -= (size_t)written;

        if (offset.has_value())
            *offset += written;
    }

    return 0;
}

/** The whole content of an open file, read from its start; 0 or the error. Nothing the program writes is
    larger than XML_FILE_BYTES_MAX, and nothing larger is taken into memory. */
int readAll (int fd, std::string& content)
{
    char block[readBlockSize];
    off_t offset = 0;
    content.clear();

    for (;;)
    {
        const auto got = ::pread (fd, block, sizeof (block), offset);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return errno;

        if (got == 0)
            return 0;

        content.append (block, (size_t)got);
        offset += got;

        if (offset > XML_FILE_BYTES_MAX)
            return EFBIG;
    }
}

/** Replaces the content of an open file by `text` and syncs it; 0 or the error. Emptied first: until the
    text is complete, the file holds a beginning of it, and no beginning of a document parses as one, so a
    reader never takes it for something else (written over the old text, a crash could leave the new text
    followed by the old one's tail, which loads as a mixture). */
int rewrite (int fd, const void* text, size_t size)
{
    if (::ftruncate (fd, 0) != 0)
        return errno;

    if (const int error = writeAll (fd, static_cast<const char*> (text), size, 0); error != 0)
        return error;

    return ::fsync (fd) == 0 ? 0 : errno;
}

/** Whether a text is a whole document of the program's own. */
bool isOwnDocument (const std::string& text)
{
    const auto document = parseXmlSafely (text.data(), text.size());
    return document != nullptr && document->getStringAttribute (PLUGIN_NAME_ATTRIBUTE) == ZAN_ORVO_YUB_NAME;
}

/** Takes this process's lock of an open file, which a rewrite in place holds from start to end; the lock
    goes with the process, so a crash never leaves one behind. False only when another instance holds it:
    where the file system has no such locks, there is nothing to wait for. */
bool lockWithoutWaiting (int fd)
{
    while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return errno != EWOULDBLOCK;

    return true;
}

void syncFolder (const juce::File& folder)
{
    // Makes a rename or a new name durable. Some file systems refuse to sync a folder; the file is in place
    // either way, so a refusal is not a failed write.
    const int fd = openWithoutInterruption (pathOf (folder), O_RDONLY | O_DIRECTORY);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

/** Creates a folder and the missing folders above it; 0 or the error that stopped it. */
int makeFolders (const juce::File& folder)
{
    struct stat info
    {
    };

    if (::stat (pathOf (folder), &info) == 0)
        return S_ISDIR (info.st_mode) ? 0 : ENOTDIR;

    if (errno != ENOENT)
        return errno;

    if (const auto parent = folder.getParentDirectory(); parent != folder)
        if (const int error = makeFolders (parent); error != 0)
            return error;

    if (::mkdir (pathOf (folder), newFolderMode) == 0)
        return 0;

    return errno == EEXIST && folder.isDirectory() ? 0 : errno;
}

/** Creates a new file beside the target, open for writing: hidden, so that a preset list never shows one
    left behind by a crash, and of a fixed short length, so that a target name near the file system's limit
    still gets one. Returns -1, with errno set, when it cannot. */
int createHiddenSibling (const juce::File& target, const char* extension, juce::File& created)
{
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
    {
        created = target.getSiblingFile (
            ".zan-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + extension);
        const int fd = openWithoutInterruption (pathOf (created), O_WRONLY | O_CREAT | O_EXCL, newFileMode);

        if (fd >= 0 || errno != EEXIST)
            return fd;
    }

    errno = EEXIST;
    return -1;
}

bool isMemberOf (gid_t group)
{
    const int count = ::getgroups (0, nullptr);
    std::vector<gid_t> groups ((size_t)std::max (count, 0));

    if (count <= 0 || ::getgroups (count, groups.data()) != count)
        return false;

    return std::find (groups.begin(), groups.end(), group) != groups.end();
}

/** Whether a new file made by this process can take the owner and group of `old`. A user who is not root
    may give a file only to themself and to a group they belong to; a folder that hands down its group gives
    a new file that group without asking. Root is trusted to, and told otherwise by the attempt. */
bool mayTakeOwner (const struct stat& old, const juce::File& folder)
{
    const auto user = ::geteuid();

    if (user == 0)
        return true;

    if (old.st_uid != user)
        return false;

    struct stat parent
    {
    };
    const bool handsDownGroup = ::stat (pathOf (folder), &parent) == 0 && (parent.st_mode & S_ISGID) != 0;
    const auto newGroup = handsDownGroup ? parent.st_gid : ::getegid();
    return old.st_gid == newGroup || isMemberOf (old.st_gid);
}

/** Gives a new file the owner, group and permissions of the file it is to replace; 0 or the error, with
    `ownerNotKept` set where the owner or group could not be given. */
int takeOwnerAndMode (int fd, const struct stat& old, bool& ownerNotKept)
{
    struct stat made
    {
    };

    if (::fstat (fd, &made) != 0)
        return errno;

    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid)
    {
        const auto user = made.st_uid != old.st_uid ? old.st_uid : (uid_t)-1;
        const auto group = made.st_gid != old.st_gid ? old.st_gid : (gid_t)-1;

        if (::fchown (fd, user, group) != 0)
        {
            ownerNotKept = errno == EPERM || errno == EINVAL;
            return errno;
        }
    }

    // After the owner: a change of owner clears the set-id bits.
    return ::fchmod (fd, old.st_mode & permissionBits) == 0 ? 0 : errno;
}

/** Writes, syncs and closes a new temporary file beside the target that keeps what the old file had. On a
    failure nothing is left on disk, and `ownerNotKept` tells whether the owner or group was the cause. */
FileWriteResult writeTemporary (const juce::File& target, const ReplacedFile& old, const void* data, size_t size,
                                juce::File& temporary, bool& ownerNotKept)
{
    ownerNotKept = false;
    const int fd = createHiddenSibling (target, ".tmp", temporary);

    if (fd < 0)
        return writeFailureFrom (errno, true);

    int error = old.has_value() ? takeOwnerAndMode (fd, *old, ownerNotKept) : 0;

    if (error == 0)
        error = writeAll (fd, static_cast<const char*> (data), size);

    if (error == 0 && ::fsync (fd) != 0) // the data reaches the disk before the rename makes it visible
        error = errno;

    if (::close (fd) != 0 && error == 0)
        error = errno;

    if (error == 0)
        return {};

    ::unlink (pathOf (temporary));
    return writeFailureFrom (error, false);
}

/** A synced copy of the old text under its own name beside the target, as readable as the old file; the
    copy is removed when anything fails. */
FileWriteResult writeCopy (const juce::File& copy, const struct stat& old, const std::string& text)
{
    const int fd = openWithoutInterruption (pathOf (copy), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, newFileMode);

    if (fd < 0)
        return writeFailureFrom (errno, true);

    int error = ::fchmod (fd, old.st_mode & accessBits) == 0 ? 0 : errno;

    if (error == 0)
        error = writeAll (fd, text.data(), text.size());

    if (error == 0 && ::fsync (fd) != 0)
        error = errno;

    if (::close (fd) != 0 && error == 0)
        error = errno;

    if (error != 0)
    {
        ::unlink (pathOf (copy));
        return writeFailureFrom (error, false);
    }

    syncFolder (copy.getParentDirectory()); // the copy must outlast a crash during the rewrite that follows
    return {};
}

/** The file that a copy's name belongs to; no file for a name that is not a copy's. */
juce::File fileOfCopy (const juce::File& copy)
{
    if (!isInterruptedSaveCopyName (pathOf (copy)))
        return {};

    // By bytes: the framework counts the characters of a name that is not valid UTF-8 inconsistently.
    const char* bytes = pathOf (copy);
    return fileAtBytes (bytes, std::strlen (bytes) - (size_t)SAVE_COPY_SUFFIX.getNumBytesAsUTF8());
}

/** The text of a copy, when it is a regular file of a document's size; empty otherwise. */
std::string textOfCopy (const juce::File& copy)
{
    const FileDescriptor in (openWithoutInterruption (pathOf (copy), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat info
    {
    };
    std::string text;

    if (in.fd < 0 || ::fstat (in.fd, &info) != 0 || !S_ISREG (info.st_mode) || readAll (in.fd, text) != 0)
        return {};

    return text;
}

/** Deals with the copy beside a file that this process has open at `locked` and holds the lock of. */
void settleLocked (int locked, const juce::File& file, const juce::File& copy)
{
    struct stat copyInfo
    {
    };
    std::string text;

    if (::lstat (pathOf (copy), &copyInfo) != 0 || !S_ISREG (copyInfo.st_mode) || readAll (locked, text) != 0)
        return;

    if (isOwnDocument (text))
    {
        ::unlink (pathOf (copy));
        return;
    }

    const auto kept = textOfCopy (copy);

    if (!isOwnDocument (kept))
        return;

    // Written through a descriptor of its own, so that the file keeps its owner, opened for writing only
    // now: a watcher takes every close after writing for a change.
    const FileDescriptor out (openWithoutInterruption (pathOf (file), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat lockedInfo
    {
    }, outInfo{};

    if (out.fd < 0 || ::fstat (locked, &lockedInfo) != 0 || ::fstat (out.fd, &outInfo) != 0 ||
        lockedInfo.st_dev != outInfo.st_dev || lockedInfo.st_ino != outInfo.st_ino)
        return;

    if (rewrite (out.fd, kept.data(), kept.size()) == 0)
        ::unlink (pathOf (copy));
}

/** Writes the text into the old file itself, where a renamed replacement would change its owner or group.
    A copy of the old text lies beside it, under its own name, until the new text is written and synced; a
    failed write (a full disk) puts the old text back, and should even that fail, the result names the
    copy. The file is opened once, so a watcher sees a single completed write; it is locked meanwhile, so
    that another instance reading the folder never takes the save for an interrupted one. */
FileWriteResult writeInPlace (const juce::File& target, const struct stat& checked, const void* data, size_t size)
{
    // The copy needs the folder: asked first, so that a save that cannot keep one never opens the file for
    // writing, which a watcher would take for a change.
    if (::faccessat (AT_FDCWD, pathOf (target.getParentDirectory()), W_OK | X_OK, AT_EACCESS) != 0)
        return writeFailureFrom (errno, true);

    const FileDescriptor file (openWithoutInterruption (pathOf (target), O_RDWR | O_NOCTTY | O_NONBLOCK));

    if (file.fd < 0)
        return writeFailureFrom (errno, false);

    struct stat opened
    {
    };

    // The file checked, not one put in its place since: nothing else may be overwritten.
    if (::fstat (file.fd, &opened) != 0 || opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino)
        return failure (FileWriteProblem::failed);

    if (!lockWithoutWaiting (file.fd))
        return failure (FileWriteProblem::inUse);

    // An earlier save of this file that was interrupted: its copy is put back or removed first, so that the
    // old text kept now is the file's last whole one.
    const auto copy = interruptedSaveCopyOf (target);
    settleLocked (file.fd, target, copy);

    std::string oldText;

    if (const int error = readAll (file.fd, oldText); error != 0)
        return writeFailureFrom (error, false);

    // Where the copy could not be put back just now, it still holds the file's last whole text and serves
    // as this save's copy. Any other copy that is still there holds nothing to put back and makes way.
    if (auto kept = textOfCopy (copy); !isOwnDocument (oldText) && isOwnDocument (kept))
    {
        oldText = std::move (kept);
    }
    else
    {
        if (::unlink (pathOf (copy)) != 0 && errno != ENOENT)
            return writeFailureFrom (errno, true);

        if (auto made = writeCopy (copy, opened, oldText); made.problem != FileWriteProblem::none)
            return made;
    }

    const int error = rewrite (file.fd, data, size);

    if (error == 0)
    {
        ::unlink (pathOf (copy));
        return {};
    }

    auto result = writeFailureFrom (error, false);

    if (rewrite (file.fd, oldText.data(), oldText.size()) == 0)
        ::unlink (pathOf (copy));
    else
        result.keptCopy = copy;

    return result;
}

/** Where the text goes and whether it may: `destination` is the target, or the file a link leads to when
    links are written through; `replaced` the regular file found there. An existing file must be one this
    process may write, which is how its permissions, its owner and a read-only disk all get their say. */
FileWriteResult checkDestination (juce::File& destination, AtLink atLink, ReplacedFile& replaced)
{
    struct stat info
    {
    };

    if (::lstat (pathOf (destination), &info) != 0)
        return errno == ENOENT ? FileWriteResult{} : writeFailureFrom (errno, false);

    if (S_ISLNK (info.st_mode))
    {
        if (atLink == AtLink::replace)
            return {};

        const auto resolved = canonicalPathOf (destination);

        if (resolved.empty() || ::stat (resolved.c_str(), &info) != 0)
            return failure (FileWriteProblem::brokenLink);

        destination = fileAtBytes (resolved.data(), resolved.size());
    }

    if (!S_ISREG (info.st_mode))
        return failure (FileWriteProblem::notARegularFile);

    // Asked with the effective ids, not by opening the file for writing: a file watcher takes that open
    // and close for a completed write, even of a file that is then left as it is.
    if (::faccessat (AT_FDCWD, pathOf (destination), W_OK, AT_EACCESS) != 0)
        return writeFailureFrom (errno, false);

    replaced = info;
    return {};
}

/** Writes the text beside the destination and renames it into place, or, where the new file could not keep
    the old one's owner, into the old file itself. */
FileWriteResult writeDestination (const juce::File& destination, const ReplacedFile& replaced, const void* data,
                                  size_t size)
{
    if (replaced.has_value() && !mayTakeOwner (*replaced, destination.getParentDirectory()))
        return writeInPlace (destination, *replaced, data, size);

    juce::File temporary;
    bool ownerNotKept = false;

    if (auto written = writeTemporary (destination, replaced, data, size, temporary, ownerNotKept);
        written.problem != FileWriteProblem::none)
        return ownerNotKept ? writeInPlace (destination, *replaced, data, size) : written;

    if (!renameFileOver (temporary, destination))
    {
        const int error = errno;
        temporary.deleteFile();
        return writeFailureFrom (error, true);
    }

    // The file is whole now: a copy that an earlier, interrupted save into it left is not needed any more.
    settleInterruptedSave (interruptedSaveCopyOf (destination));
    return {};
}
} // namespace

FileWriteResult writeFailureFrom (int error, bool atFolder)
{
    switch (error)
    {
    case ENOSPC:
        return failure (FileWriteProblem::diskFull, error);
    case EDQUOT:
        return failure (FileWriteProblem::quotaExceeded, error);
    case EROFS:
        return failure (FileWriteProblem::readOnlyDisk, error);
    case EACCES:
    case EPERM:
        return failure (atFolder ? FileWriteProblem::readOnlyFolder : FileWriteProblem::readOnly, error);
    default:
        return failure (FileWriteProblem::failed, error);
    }
}

std::string canonicalPathOf (const juce::File& file)
{
    char resolved[PATH_MAX];
    return ::realpath (pathOf (file), resolved) != nullptr ? std::string (resolved) : std::string();
}

juce::XmlElement::TextFormat zanTextFormat()
{
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customHeader = {};
    format.customEncoding = {};
    format.addDefaultHeader = true;
    format.newLineChars = crLf;
    format.lineWrapLength = attributeWrapLength;
    return format;
}

bool renameFileOver (const juce::File& from, const juce::File& to)
{
    if (::rename (pathOf (from), pathOf (to)) != 0)
        return false;

    syncFolder (to.getParentDirectory());
    return true;
}

bool writeXmlFileAtomically (const juce::XmlElement& xml, const juce::File& target, FileWriteResult* result,
                             AtLink atLink)
{
    auto written = [result] (const FileWriteResult& outcome)
    {
        if (result != nullptr)
            *result = outcome;

        return outcome.problem == FileWriteProblem::none;
    };

    if (target == juce::File())
        return written (failure (FileWriteProblem::failed));

    auto destination = target;
    ReplacedFile replaced;

    if (auto checked = checkDestination (destination, atLink, replaced); checked.problem != FileWriteProblem::none)
        return written (checked);

    if (const int error = makeFolders (destination.getParentDirectory()); error != 0)
        return written (writeFailureFrom (error, true));

    juce::MemoryOutputStream text;
    xml.writeTo (text, zanTextFormat());
    return written (writeDestination (destination, replaced, text.getData(), text.getDataSize()));
}

juce::File interruptedSaveCopyOf (const juce::File& file)
{
    const auto path = std::string (pathOf (file)) + SAVE_COPY_SUFFIX.toStdString();
    return fileAtBytes (path.data(), path.size());
}

bool isInterruptedSaveCopyName (const char* name)
{
    const auto length = std::strlen (name);
    const auto suffixLength = (size_t)SAVE_COPY_SUFFIX.getNumBytesAsUTF8();
    return length > suffixLength && std::strcmp (name + length - suffixLength, SAVE_COPY_SUFFIX.toRawUTF8()) == 0;
}

void settleInterruptedSave (const juce::File& copy)
{
    const auto file = fileOfCopy (copy);
    struct stat info
    {
    };

    if (file == juce::File() || ::lstat (pathOf (copy), &info) != 0)
        return;

    // A link is never followed: a copy lies beside the file it belongs to, not beside a link to it.
    const FileDescriptor locked (
        openWithoutInterruption (pathOf (file), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));

    if (locked.fd >= 0 && ::fstat (locked.fd, &info) == 0 && S_ISREG (info.st_mode) && lockWithoutWaiting (locked.fd))
        settleLocked (locked.fd, file, copy);
}
