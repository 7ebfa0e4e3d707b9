#include "SafeFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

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
constexpr int temporaryNameAttempts = 8;

int openWithoutInterruption (const char* path, int flags, mode_t mode = 0)
{
    int fd;

    do
        fd = ::open (path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);

    return fd;
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        size -= (size_t)written;
    }

    return true;
}

/** The temporary file: hidden, so that a preset list never shows one left behind by a crash, and of a
    fixed short length, so that a target name near the file system's limit still gets one. */
juce::File temporarySibling (const juce::File& target)
{
    return target.getSiblingFile (".zan-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) +
                                  ".tmp");
}

/** Writes, syncs and closes a new temporary file beside the target; returns it, or no file on failure
    (with nothing left on disk). */
juce::File writeTemporary (const juce::File& target, const void* data, size_t size)
{
    struct stat old
    {
    };
    const bool hasOld = ::stat (target.getFullPathName().toRawUTF8(), &old) == 0 && S_ISREG (old.st_mode);

    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
    {
        const auto temporary = temporarySibling (target);
        const auto path = temporary.getFullPathName().toRawUTF8();
        const int fd = openWithoutInterruption (path, O_WRONLY | O_CREAT | O_EXCL, newFileMode);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            return {};
        }

        // The replacement keeps the permissions the user gave the old file.
        bool ok = !hasOld || ::fchmod (fd, old.st_mode & permissionBits) == 0;
        ok = ok && writeAll (fd, static_cast<const char*> (data), size);
        ok = ok && ::fsync (fd) == 0; // the data reaches the disk before the rename makes it visible
        ok = ::close (fd) == 0 && ok;

        if (ok)
            return temporary;

        ::unlink (path);
        return {};
    }

    return {};
}

/** Where the text goes and whether it may: `destination` is the target, or the file a link leads to when
    links are written through. An existing file must be one this process may open for writing, which is
    how its permissions, its owner and a read-only disk all get their say. */
FileWriteProblem checkDestination (juce::File& destination, AtLink atLink)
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

    // Without truncating: the file stays as it is until the rename replaces it whole. Non-blocking, in case
    // a pipe was put there since the test above.
    const int fd =
        openWithoutInterruption (destination.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_NOCTTY);

    if (fd < 0)
        return errno == EACCES || errno == EPERM || errno == EROFS ? FileWriteProblem::readOnly
                                                                   : FileWriteProblem::failed;

    ::close (fd);
    return FileWriteProblem::none;
}

void syncFolder (const juce::File& folder)
{
    // Makes the rename itself durable. Some file systems refuse to sync a folder; the file is in place
    // either way, so a refusal is not a failed write.
    const int fd = openWithoutInterruption (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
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

    if (const auto found = checkDestination (destination, atLink); found != FileWriteProblem::none)
        return written (found);

    if (!destination.getParentDirectory().createDirectory())
        return written (FileWriteProblem::failed);

    juce::MemoryOutputStream text;
    xml.writeTo (text, zanTextFormat());

    const auto temporary = writeTemporary (destination, text.getData(), text.getDataSize());

    if (temporary == juce::File())
        return written (FileWriteProblem::failed);

    if (renameFileOver (temporary, destination))
        return written (FileWriteProblem::none);

    temporary.deleteFile();
    return written (FileWriteProblem::failed);
}
