#include "SafeFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// POSIX file calls throughout: the framework's move falls back to copying over a deleted target when a
// rename fails, and its temporary files retry with sleeps, neither of which a safe save can accept.

namespace
{
constexpr int attributeWrapLength = 60;
constexpr const char* crLf = "\r\n";
constexpr mode_t newFileMode = 0666; // narrowed by the user's umask, as for any new file
constexpr mode_t permissionBits = 07777;
constexpr mode_t accessBits = 0777;
constexpr int temporaryNameAttempts = 8;
constexpr size_t readBlockSize = 4096;

/** The regular file that a write replaces, as it was when checked; none when the write makes a new file
    or replaces a link. */
using ReplacedFile = std::optional<struct stat>;

/** How a replacement written beside the target came out. */
enum class Replacement
{
    ready,
    ownerNotKept, ///< the old file belongs to another user, or to a group this user is not in
    folderReadOnly,
    failed
};

int openWithoutInterruption (const char* path, int flags, mode_t mode = 0)
{
    int fd;

    do
        fd = ::open (path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);

    return fd;
}

/** Writes every byte, at the file's position, or from `offset` on when one is given. */
bool writeAll (int fd, const char* data, size_t size, std::optional<off_t> offset = std::nullopt)
{
    while (size > 0)
    {
        const auto written = offset.has_value() ? ::pwrite (fd, data, size, *offset) : ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        size -= (size_t)written;

        if (offset.has_value())
            *offset += written;
    }

    return true;
}

/** The whole content of an open file, read from its start; false when it cannot be read. */
bool readAll (int fd, std::string& content)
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
            return false;

        if (got == 0)
            return true;

        content.append (block, (size_t)got);
        offset += got;
    }
}

bool folderRefuses (int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

void syncFolder (const juce::File& folder)
{
    // Makes a rename or a new name durable. Some file systems refuse to sync a folder; the file is in place
    // either way, so a refusal is not a failed write.
    const int fd = openWithoutInterruption (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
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
        const int fd =
            openWithoutInterruption (created.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, newFileMode);

        if (fd >= 0 || errno != EEXIST)
            return fd;
    }

    errno = EEXIST;
    return -1;
}

/** Gives a new file the owner, group and permissions of the file it is to replace. A user may give a file
    only to themself and to a group they belong to, so another user's file cannot be replaced by a new one
    without changing hands. */
Replacement takeOwnerAndMode (int fd, const struct stat& old)
{
    struct stat made
    {
    };

    if (::fstat (fd, &made) != 0)
        return Replacement::failed;

    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid)
    {
        const auto user = made.st_uid != old.st_uid ? old.st_uid : (uid_t)-1;
        const auto group = made.st_gid != old.st_gid ? old.st_gid : (gid_t)-1;

        if (::fchown (fd, user, group) != 0)
            return errno == EPERM || errno == EINVAL ? Replacement::ownerNotKept : Replacement::failed;
    }

    // After the owner: a change of owner clears the set-id bits.
    return ::fchmod (fd, old.st_mode & permissionBits) == 0 ? Replacement::ready : Replacement::failed;
}

/** Writes, syncs and closes a new temporary file beside the target that keeps what the old file had;
    on anything but `ready` nothing is left on disk. */
Replacement writeTemporary (const juce::File& target, const ReplacedFile& old, const void* data, size_t size,
                            juce::File& temporary)
{
    const int fd = createHiddenSibling (target, ".tmp", temporary);

    if (fd < 0)
        return folderRefuses (errno) ? Replacement::folderReadOnly : Replacement::failed;

    auto outcome = old.has_value() ? takeOwnerAndMode (fd, *old) : Replacement::ready;
    bool ok = outcome == Replacement::ready && writeAll (fd, static_cast<const char*> (data), size);
    ok = ok && ::fsync (fd) == 0; // the data reaches the disk before the rename makes it visible
    ok = ::close (fd) == 0 && ok;

    if (ok)
        return Replacement::ready;

    ::unlink (temporary.getFullPathName().toRawUTF8());
    return outcome == Replacement::ready ? Replacement::failed : outcome;
}

/** A synced copy of the old text beside the target, as readable as the old file; the copy is removed
    when anything fails. */
FileWriteProblem writeBackup (const juce::File& target, const struct stat& old, const std::string& text,
                              juce::File& backup)
{
    const int fd = createHiddenSibling (target, ".bak", backup);

    if (fd < 0)
        return folderRefuses (errno) ? FileWriteProblem::readOnlyFolder : FileWriteProblem::failed;

    bool ok = ::fchmod (fd, old.st_mode & accessBits) == 0;
    ok = ok && writeAll (fd, text.data(), text.size());
    ok = ok && ::fsync (fd) == 0;
    ok = ::close (fd) == 0 && ok;

    if (!ok)
    {
        ::unlink (backup.getFullPathName().toRawUTF8());
        return FileWriteProblem::failed;
    }

    syncFolder (target.getParentDirectory()); // the copy must outlast a crash during the write that follows
    return FileWriteProblem::none;
}

/** Writes the text into the old file itself, where a renamed replacement would change its owner or group.
    A copy of the old text lies beside it until the new text is written and synced; a failed write (a full
    disk) puts the old text back, so the file is never left cut short. Should even that fail, the copy
    stays beside the file. The file is opened once, so a watcher sees a single completed write. */
FileWriteProblem writeInPlace (const juce::File& target, const struct stat& checked, const void* data, size_t size)
{
    const int fd = openWithoutInterruption (target.getFullPathName().toRawUTF8(), O_RDWR | O_NOCTTY | O_NONBLOCK);

    if (fd < 0)
        return FileWriteProblem::failed;

    struct stat opened
    {
    };
    std::string oldText;

    // The file checked, not one put in its place since: nothing else may be overwritten.
    if (::fstat (fd, &opened) != 0 || opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino ||
        !readAll (fd, oldText))
    {
        ::close (fd);
        return FileWriteProblem::failed;
    }

    juce::File backup;

    if (const auto kept = writeBackup (target, opened, oldText, backup); kept != FileWriteProblem::none)
    {
        ::close (fd);
        return kept;
    }

    const bool written = writeAll (fd, static_cast<const char*> (data), size, 0) &&
                         ::ftruncate (fd, (off_t)size) == 0 && ::fsync (fd) == 0;
    const bool whole = written || (writeAll (fd, oldText.data(), oldText.size(), 0) &&
                                   ::ftruncate (fd, (off_t)oldText.size()) == 0 && ::fsync (fd) == 0);
    ::close (fd);

    if (whole)
        ::unlink (backup.getFullPathName().toRawUTF8());

    return written ? FileWriteProblem::none : FileWriteProblem::failed;
}

/** Where the text goes and whether it may: `destination` is the target, or the file a link leads to when
    links are written through; `replaced` the regular file found there. An existing file must be one this
    process may write, which is how its permissions, its owner and a read-only disk all get their say. */
FileWriteProblem checkDestination (juce::File& destination, AtLink atLink, ReplacedFile& replaced)
{
    struct stat info
    {
    };

    if (::lstat (destination.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT ? FileWriteProblem::none : FileWriteProblem::failed;

    if (S_ISLNK (info.st_mode))
    {
        if (atLink == AtLink::replace)
            return FileWriteProblem::none;

        const auto resolved = canonicalPathOf (destination);

        if (resolved.empty() || ::stat (resolved.c_str(), &info) != 0)
            return FileWriteProblem::brokenLink;

        // By its bytes, which need not be valid UTF-8.
        destination = juce::File (juce::String (juce::CharPointer_UTF8 (resolved.data()),
                                                juce::CharPointer_UTF8 (resolved.data() + resolved.size())));
    }

    if (!S_ISREG (info.st_mode))
        return FileWriteProblem::notARegularFile;

    // Asked with the effective ids, not by opening the file for writing: a file watcher takes that open
    // and close for a completed write, even of a file that is then left as it is.
    if (::faccessat (AT_FDCWD, destination.getFullPathName().toRawUTF8(), W_OK, AT_EACCESS) != 0)
        return folderRefuses (errno) ? FileWriteProblem::readOnly : FileWriteProblem::failed;

    replaced = info;
    return FileWriteProblem::none;
}
} // namespace

std::string canonicalPathOf (const juce::File& file)
{
    char resolved[PATH_MAX];
    return ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr ? std::string (resolved)
                                                                                : std::string();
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
    if (::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) != 0)
        return false;

    syncFolder (to.getParentDirectory());
    return true;
}

bool writeXmlFileAtomically (const juce::XmlElement& xml, const juce::File& target, FileWriteProblem* problem,
                             AtLink atLink)
{
    auto written = [problem] (FileWriteProblem found)
    {
        if (problem != nullptr)
            *problem = found;

        return found == FileWriteProblem::none;
    };

    if (target == juce::File())
        return written (FileWriteProblem::failed);

    auto destination = target;
    ReplacedFile replaced;

    if (const auto found = checkDestination (destination, atLink, replaced); found != FileWriteProblem::none)
        return written (found);

    if (!destination.getParentDirectory().createDirectory())
        return written (FileWriteProblem::failed);

    juce::MemoryOutputStream text;
    xml.writeTo (text, zanTextFormat());

    juce::File temporary;

    switch (writeTemporary (destination, replaced, text.getData(), text.getDataSize(), temporary))
    {
    case Replacement::ready:
        break;
    case Replacement::ownerNotKept:
        return written (writeInPlace (destination, *replaced, text.getData(), text.getDataSize()));
    case Replacement::folderReadOnly:
        return written (FileWriteProblem::readOnlyFolder);
    case Replacement::failed:
        return written (FileWriteProblem::failed);
    }

    if (renameFileOver (temporary, destination))
        return written (FileWriteProblem::none);

    temporary.deleteFile();
    return written (FileWriteProblem::failed);
}
