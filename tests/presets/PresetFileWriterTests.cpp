/*
 * Tests the atomic XML writer and renameFileOver: the exact text form of a saved document,
 * creating missing folders, and what happens to an existing file when the write fails, when the
 * folder or file is read-only, when the target is a link, or when the file belongs to another user
 * or group. Several tests give files away as root and then write inside the scope of an
 * UnprivilegedUser, some as a member of a shared group, and a DiskFullSimulation limits file size
 * to act as a full disk, so setup has to come before that scope opens. The checks read the file's
 * text, inode, owner, group and mode afterwards, list the folder for leftover files, and use
 * FileWatch to count opens and completed writes of the target.
 */
#include "presets/DiskFullSimulation.h"
#include "presets/SafeFileWriter.h"
#include "presets/UnprivilegedUser.h"
#include "support/FreshHome.h"

#include <cerrno>
#include <climits>
#include <optional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class PresetFileWriter : public FreshHome
{
protected:
    /** A root with enough attributes to wrap and one child, like a small preset. */
    static juce::XmlElement sampleDocument()
    {
        // Five attributes make the root's line run past the 60-character wrap length, and one
        // child shows how children are indented, so both appear in the text check.
        juce::XmlElement root{ "SavedParams" };
        for (const auto* name : { "INP_SLIDER_ID", "AHE_ON_OFF_ID", "AHE_ID", "SIDECHAIN_SET_ID", "AUDITION_ID" })
            root.setAttribute (name, 0);
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", "ATTACK_ID");
        child->setAttribute ("value", 10.0);
        return root;
    }

    // Files only, not folders, and not recursive; hidden files are listed too because
    // ignoreHiddenFiles is not passed, so a leftover dot-named temporary file would show.
    static juce::StringArray hiddenAndVisibleFilesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        return names;
    }

    // An empty optional when stat fails, for example when the file is gone.
    static std::optional<struct stat> statOf (const juce::File& file)
    {
        struct stat info
        {
        };
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? std::optional<struct stat> (info)
                                                                       : std::nullopt;
    }

    // chown to another user needs root, so this runs before any UnprivilegedUser scope is opened.
    static void giveTo (const juce::File& file, uid_t user, gid_t group, mode_t mode)
    {
        const auto path = file.getFullPathName().toRawUTF8();
        ASSERT_EQ (::chown (path, user, group), 0);
        ASSERT_EQ (::chmod (path, mode), 0); // after the owner, whose change clears the set-id bits
    }

    // Bytes of the document as the writer lays it out, used to place the simulated disk limit
    // between the old and the new text.
    static size_t textSize (const juce::XmlElement& xml)
    {
        juce::MemoryOutputStream text;
        xml.writeTo (text, zanTextFormat());
        return text.getDataSize();
    }
};

/** A studio folder's owner and the group that the users sharing it belong to. */
constexpr uid_t studioOwner = 1000;
// The owner's own group, which the saver does not join, unlike studioGroup, which the saver does.
constexpr gid_t studioOwnersGroup = 1000;
constexpr gid_t studioGroup = 2000;

/** Counts what a file watcher sees happen to one file. */
class FileWatch
{
public:
    // Non-blocking so collect can read until the queue is empty without waiting; the watch counts
    // opens and closes after writing.
    explicit FileWatch (const juce::File& file) : fd (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        // False if either the inotify instance or the watch could not be made; tests assert on it
        // before trusting the counts.
        watching =
            fd >= 0 && ::inotify_add_watch (fd, file.getFullPathName().toRawUTF8(), IN_OPEN | IN_CLOSE_WRITE) >= 0;
    }

    ~FileWatch()
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool isWatching() const { return watching; }

    /** Reads the events so far; `opens` and `completedWrites` add them up. */
    void collect()
    {
        // Aligned for inotify_event so the records can be read in place from the buffer.
        alignas (inotify_event) char buffer[4096];

        // With IN_NONBLOCK, an empty queue makes read return -1 with EAGAIN, which ends the loop.
        for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
            for (ssize_t at = 0; at < got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                completedWrites += (event->mask & IN_CLOSE_WRITE) != 0 ? 1 : 0;
                // Each record is the fixed header followed by len bytes of name, so this steps to
                // the next record.
                at += (ssize_t)(sizeof (inotify_event) + event->len);
            }
    }

    int opens = 0, completedWrites = 0;

    // Not copyable: a copy would close the same descriptor twice.
    FileWatch (const FileWatch&) = delete;
    FileWatch& operator= (const FileWatch&) = delete;

private:
    int fd;
    bool watching = false;
};
} // namespace

TEST_F (PresetFileWriter, TextFormIsDeclarationEmptyLineAndCrLf)
{
    const auto format = zanTextFormat();
    EXPECT_TRUE (format.addDefaultHeader);
    EXPECT_TRUE (format.customHeader.isEmpty());
    EXPECT_TRUE (format.customEncoding.isEmpty());
    EXPECT_TRUE (format.dtd.isEmpty());
    EXPECT_STREQ (format.newLineChars, "\r\n");
    EXPECT_EQ (format.lineWrapLength, 60);

    const auto target = home.getChildFile ("doc.zpx");
    ASSERT_TRUE (writeXmlFileAtomically (sampleDocument(), target));

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SavedParams ")) << text;
    EXPECT_TRUE (text.endsWith ("</SavedParams>\r\n")) << text;
    // With every CR LF pair removed, no lone LF or CR may be left.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CR LF";
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);
    // The 13 spaces match the length of "<SavedParams " so wrapped attributes line up under the
    // first one.
    EXPECT_TRUE (text.contains ("SIDECHAIN_SET_ID=\"0\"\r\n             AUDITION_ID=\"0\">"))
        << "attributes past 60 characters wrap under the first one:\n"
        << text;
    EXPECT_TRUE (text.contains ("\r\n  <PARAM id=\"ATTACK_ID\" value=\"10.0\"/>\r\n"));
}

TEST_F (PresetFileWriter, CreatesMissingFoldersAndReplacesAnOldFile)
{
    const auto target = home.getChildFile ("a/b/c/doc.zpx");
    // The first write has to create a, b and c; the second replaces the file, after which the
    // folder holds doc.zpx alone.
    ASSERT_TRUE (writeXmlFileAtomically (juce::XmlElement ("first"), target));
    ASSERT_TRUE (writeXmlFileAtomically (sampleDocument(), target));

    const auto parsed = juce::XmlDocument::parse (target);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "SavedParams");
    EXPECT_EQ (hiddenAndVisibleFilesIn (target.getParentDirectory()), juce::StringArray ("doc.zpx"));
}

TEST_F (PresetFileWriter, FailuresAreReportedAndTheOldFileSurvives)
{
    const auto folder = home.getChildFile ("presets");
    const auto target = folder.getChildFile ("doc.zpx");
    ASSERT_TRUE (writeXmlFileAtomically (juce::XmlElement ("old"), target));
    const auto oldText = target.loadFileAsString();

    // The disk fills up while the new text is written.
    {
        DiskFullSimulation diskFull (32);
        // If the simulation could not be set up, the test stops instead of passing without the
        // limit.
        ASSERT_TRUE (diskFull.isActive());
        EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), target));
    }
    EXPECT_EQ (target.loadFileAsString(), oldText);
    EXPECT_EQ (hiddenAndVisibleFilesIn (folder), juce::StringArray ("doc.zpx")) << "no temporary file stays";

    // A file stands where a folder of the path must be.
    const auto fileAsFolder = home.getChildFile ("notAFolder");
    ASSERT_TRUE (fileAsFolder.replaceWithText ("keep"));
    // Creating folder x would need the file notAFolder to be a folder, so the write fails and the
    // file keeps its text.
    EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), fileAsFolder.getChildFile ("x/doc.zpx")));
    EXPECT_EQ (fileAsFolder.loadFileAsString(), "keep");

    // The target itself is a folder.
    const auto folderAsTarget = home.getChildFile ("folder.zpx");
    ASSERT_TRUE (folderAsTarget.getChildFile ("inside").create());
    EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), folderAsTarget));
    EXPECT_TRUE (folderAsTarget.getChildFile ("inside").existsAsFile());

    // A default juce::File has an empty path; writing to it is reported as a failure.
    EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), juce::File()));
}

TEST_F (PresetFileWriter, ReadOnlyFolderIsReported)
{
    const auto folder = home.getChildFile ("locked");
    const auto target = folder.getChildFile ("doc.zpx");
    ASSERT_TRUE (writeXmlFileAtomically (juce::XmlElement ("old"), target));
    const auto oldText = target.loadFileAsString();

    // A new file cannot be made in a read-only folder, so the replacement cannot start and the old
    // file stays.
    ASSERT_TRUE (folder.setReadOnly (true));
    {
        UnprivilegedUser notRoot; // root writes into any folder
        ASSERT_TRUE (notRoot.isActive());
        EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), target));
    }
    ASSERT_TRUE (folder.setReadOnly (false));

    EXPECT_EQ (target.loadFileAsString(), oldText);
    EXPECT_EQ (hiddenAndVisibleFilesIn (folder), juce::StringArray ("doc.zpx"));
}

TEST_F (PresetFileWriter, AFailedRenameNeverCopiesOverTheOldFile)
{
    // A file on another file system cannot be renamed into place; copying it instead would first delete
    // the old file and could leave half of the new one.
    const juce::File otherFileSystem ("/dev/shm");
    struct stat homeInfo
    {
    }, otherInfo{};
    ASSERT_EQ (::stat (home.getFullPathName().toRawUTF8(), &homeInfo), 0);
    ASSERT_EQ (::stat (otherFileSystem.getFullPathName().toRawUTF8(), &otherInfo), 0) << "no /dev/shm";
    // rename(2) cannot move a file across file systems, so with HOME and /dev/shm apart the rename
    // has to fail.
    ASSERT_NE (homeInfo.st_dev, otherInfo.st_dev) << "the test needs HOME and /dev/shm on different file systems";

    // The source lies outside home, so it is deleted by hand at the end.
    const auto source = otherFileSystem.getNonexistentChildFile ("zan-new", ".zpx", false);
    ASSERT_TRUE (source.replaceWithText ("new"));
    const auto target = home.getChildFile ("doc.zpx");
    ASSERT_TRUE (target.replaceWithText ("old"));

    EXPECT_FALSE (renameFileOver (source, target));
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (source.loadFileAsString(), "new");
    source.deleteFile();
}

TEST_F (PresetFileWriter, AReplacedFileKeepsItsPermissionsAndAnyNameFits)
{
    const struct
    {
        const char* what;
        mode_t mode;
    } cases[] = { { "private", 0600 }, { "group-readable", 0640 }, { "readable by everyone", 0644 } };

    for (const auto& c : cases)
    {
        const auto target = home.getChildFile (juce::String (c.what) + ".zpx");
        ASSERT_TRUE (writeXmlFileAtomically (juce::XmlElement ("old"), target));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), c.mode), 0);

        EXPECT_TRUE (writeXmlFileAtomically (sampleDocument(), target)) << c.what;
        struct stat info
        {
        };
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        // Masked with 07777 to drop the file-type bits and compare permission and set-id bits
        // only.
        EXPECT_EQ (info.st_mode & 07777, c.mode) << c.what;
    }

    // The temporary name does not grow with the target's: a name at the file system's limit still saves.
    const auto longName = home.getChildFile (juce::String::repeatedString ("n", NAME_MAX - 4) + ".zpx");
    EXPECT_TRUE (writeXmlFileAtomically (juce::XmlElement ("old"), longName));
    EXPECT_TRUE (writeXmlFileAtomically (sampleDocument(), longName));
    EXPECT_TRUE (longName.loadFileAsString().contains ("SavedParams"));
}

TEST_F (PresetFileWriter, AFileTheUserMayNotWriteIsLeftAsItIs)
{
    // The user's own folder, which they may write, holding files they may not.
    const auto folder = home.getChildFile ("presets");
    ASSERT_TRUE (folder.createDirectory());
    // 0777 lets the unprivileged user make files in the folder, so only each file's own
    // permissions can stop the write.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);

    const struct
    {
        const char* what;
        mode_t mode;
    } cases[] = { { "made read-only", 0444 }, { "another user's", 0644 } };

    for (const auto& c : cases)
    {
        const auto target = folder.getChildFile (juce::String (c.what) + ".zpx");
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), c.mode), 0);

        FileWriteResult result;
        {
            UnprivilegedUser notRoot; // root may write any file
            ASSERT_TRUE (notRoot.isActive());
            EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), target, &result)) << c.what;
        }
        // A readOnly problem rather than a general failure, and the file keeps its text, mode and
        // owner.
        EXPECT_EQ (result.problem, FileWriteProblem::readOnly) << c.what;
        EXPECT_EQ (target.loadFileAsString(), "old") << c.what;

        struct stat info
        {
        };
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ (info.st_uid, 0u) << c.what;
    }

    // Just the two files the loop made, with no temporary file beside them.
    EXPECT_EQ (hiddenAndVisibleFilesIn (folder).size(), 2) << "no temporary file stays";
}

TEST_F (PresetFileWriter, ALinkIsWrittenThroughToItsTargetInTheTargetsFolder)
{
    // A preset kept in a synced folder and linked into the preset folder, directly and through a second link.
    const auto synced = home.getChildFile ("Synced");
    const auto shared = synced.getChildFile ("Shared.zpx");
    ASSERT_TRUE (synced.createDirectory());
    const auto presets = home.getChildFile ("presets");
    const auto direct = presets.getChildFile ("Shared.zpx");
    const auto chained = presets.getChildFile ("Again.zpx");
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (shared.create());
    ASSERT_TRUE (shared.createSymbolicLink (direct, false));
    // A relative link to the direct link, so the writer has to follow two links to reach the
    // synced file.
    ASSERT_EQ (::symlink ("Shared.zpx", chained.getFullPathName().toRawUTF8()), 0);

    for (const auto& link : { direct, chained })
    {
        // Reset each pass, with the mode set after the text so the check below shows the writer
        // keeps it.
        ASSERT_TRUE (shared.replaceWithText ("old"));
        ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0640), 0);
        EXPECT_TRUE (writeXmlFileAtomically (sampleDocument(), link)) << link.getFileName();
        // The link is not replaced by a regular file; the new text lands in the synced file it
        // leads to.
        EXPECT_TRUE (link.isSymbolicLink()) << link.getFileName();
        EXPECT_TRUE (shared.loadFileAsString().contains ("SavedParams")) << link.getFileName();

        struct stat info
        {
        };
        ASSERT_EQ (::stat (shared.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, 0640u);
    }

    // The synced folder holds only the shared file, so no temporary file stays beside the link's
    // target.
    EXPECT_EQ (hiddenAndVisibleFilesIn (synced), juce::StringArray ("Shared.zpx")) << "no temporary file stays";

    // A link that leads nowhere: nothing is made where it points, and the link stays.
    const auto gone = home.getChildFile ("Gone/Lost.zpx");
    const auto dangling = presets.getChildFile ("Lost.zpx");
    // The link points into Gone, which does not exist; unlike an ordinary path, the writer must
    // not create the missing folder for it.
    ASSERT_TRUE (gone.createSymbolicLink (dangling, false));
    FileWriteResult result;
    EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), dangling, &result));
    EXPECT_EQ (result.problem, FileWriteProblem::brokenLink);
    EXPECT_TRUE (dangling.isSymbolicLink());
    EXPECT_FALSE (gone.getParentDirectory().exists());
}

TEST_F (PresetFileWriter, ASharedFileKeepsItsOwnerGroupAndPermissions)
{
    // A studio folder of another user, shared with a group; "nobody" saves as a member of that group
    // (or root, where the owner is kept by giving the new file away).
    enum class Way
    {
        // A new file takes the old one's place by a rename, changing the inode; in the cases below
        // this happens where the saver can give the new file the old owner and group.
        renamed,
        // The existing file is opened and rewritten, keeping its inode, owner, group and mode.
        inPlace,
        // Nothing is written; the old text stays and the result names the problem.
        refused
    };

    // member false means the write runs as root; 02775 is a folder that hands down its group. For
    // example, nobody owns the preset in the sixth case but is not in studioOwnersGroup, so a new
    // file could not get that group and the file is written in place.
    const struct
    {
        const char* what;
        bool member;
        uid_t user;
        gid_t group;
        mode_t mode;
        mode_t folderMode;
        Way way;
        FileWriteProblem problem;
    } cases[] = {
        { "the owner's preset, the group may write", true, studioOwner, studioGroup, 0664, 0775, Way::inPlace,
          FileWriteProblem::none },
        { "the same in a folder that hands down its group", true, studioOwner, studioGroup, 0664, 02775, Way::inPlace,
          FileWriteProblem::none },
        { "the owner's preset, everyone may write", true, studioOwner, studioOwnersGroup, 0666, 0777, Way::inPlace,
          FileWriteProblem::none },
        { "the saver's own preset in the shared group", true, UnprivilegedUser::nobody, studioGroup, 0664, 0775,
          Way::renamed, FileWriteProblem::none },
        { "the saver's own private preset", true, UnprivilegedUser::nobody, UnprivilegedUser::nogroup, 0600, 0775,
          Way::renamed, FileWriteProblem::none },
        { "the saver's own preset in a group the saver is not in", true, UnprivilegedUser::nobody, studioOwnersGroup,
          0664, 0777, Way::inPlace, FileWriteProblem::none },
        { "the owner's preset, root saves it", false, studioOwner, studioGroup, 0664, 0775, Way::renamed,
          FileWriteProblem::none },
        { "the owner's preset, the group may only read", true, studioOwner, studioGroup, 0644, 0775, Way::refused,
          FileWriteProblem::readOnly },
        { "the owner's preset, the group may not write the folder", true, studioOwner, studioGroup, 0664, 0755,
          Way::refused, FileWriteProblem::readOnlyFolder },
    };

    int number = 0;

    for (const auto& c : cases)
    {
        // A fresh numbered folder for each case, so files and modes from one case do not carry
        // into the next.
        const auto folder = home.getChildFile ("studio" + juce::String (++number));
        const auto target = folder.getChildFile ("Shared.zpx");
        ASSERT_TRUE (folder.createDirectory());
        // Folder and file are given away as root before the saver's scope opens.
        giveTo (folder, studioOwner, studioGroup, c.folderMode);
        ASSERT_TRUE (target.replaceWithText ("old"));
        giveTo (target, c.user, c.group, c.mode);
        const auto before = statOf (target);
        ASSERT_TRUE (before.has_value());

        FileWatch watch (target);
        ASSERT_TRUE (watch.isWatching());
        // Starts as failed, so a success case whose result is never filled in would fail the check
        // on none.
        FileWriteResult result{ FileWriteProblem::failed, 0, {} };
        bool written = false;
        {
            // Optional so the root case runs with no change of user; the saver's scope closes
            // before any check.
            std::optional<UnprivilegedUser> saver;
            if (c.member)
            {
                saver.emplace (studioGroup);
                ASSERT_TRUE (saver->isActive());
            }
            written = writeXmlFileAtomically (sampleDocument(), target, &result);
        }
        // Events are read once the write and the saver's scope are over.
        watch.collect();

        EXPECT_EQ (written, c.way != Way::refused) << c.what;
        EXPECT_EQ (result.problem, c.problem) << c.what;
        EXPECT_EQ (target.loadFileAsString().contains ("SavedParams"), c.way != Way::refused) << c.what;
        if (c.way == Way::refused)
        {
            EXPECT_EQ (target.loadFileAsString(), "old") << c.what;
        }

        const auto after = statOf (target);
        ASSERT_TRUE (after.has_value()) << c.what;
        EXPECT_EQ (after->st_uid, c.user) << c.what;
        EXPECT_EQ (after->st_gid, c.group) << c.what;
        EXPECT_EQ (after->st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ (after->st_ino == before->st_ino, c.way != Way::renamed)
            << c.what << ": a file the saver may give away is replaced whole, by a rename";
        EXPECT_EQ (hiddenAndVisibleFilesIn (folder), juce::StringArray ("Shared.zpx"))
            << c.what << ": no temporary file or copy stays";

        // Whether it may be written is asked without opening it: a watcher sees one write, or none.
        EXPECT_EQ (watch.opens, c.way == Way::inPlace ? 1 : 0) << c.what;
        EXPECT_EQ (watch.completedWrites, c.way == Way::inPlace ? 1 : 0) << c.what;
    }
}

TEST_F (PresetFileWriter, AFailedWriteIntoASharedFilePutsTheOldTextBack)
{
    const auto folder = home.getChildFile ("studio");
    const auto target = folder.getChildFile ("Shared.zpx");
    ASSERT_TRUE (writeXmlFileAtomically (juce::XmlElement ("old"), target));
    // The file is first written as root and then given to the studio owner, so the group member
    // writes into another user's file in place.
    giveTo (folder, studioOwner, studioGroup, 0775);
    giveTo (target, studioOwner, studioGroup, 0664);
    const auto oldText = target.loadFileAsString();
    const auto before = statOf (target);
    ASSERT_TRUE (before.has_value());

    // The disk fills up after the old text's length, halfway through the new one: the copy of the old
    // text still fits, the new text does not.
    const auto full = (rlim_t)(oldText.getNumBytesAsUTF8() + textSize (sampleDocument())) / 2;
    // For instance, with an old text of 60 bytes and a new one of 200, the limit is 130: above 60,
    // so the saved copy of the old text fits, and below 200, so the new text fails.
    ASSERT_GT (full, (rlim_t)oldText.getNumBytesAsUTF8());
    FileWriteResult result;
    {
        UnprivilegedUser member (studioGroup);
        ASSERT_TRUE (member.isActive());
        DiskFullSimulation diskFull (full);
        ASSERT_TRUE (diskFull.isActive());
        // The write fails partway through the new text, and the old text has to be put back into
        // the same file.
        EXPECT_FALSE (writeXmlFileAtomically (sampleDocument(), target, &result));
    }

    EXPECT_EQ (result.problem, FileWriteProblem::failed);
    EXPECT_EQ (result.systemError, EFBIG) << "the limit on a file's size that stands in for the full disk";
    EXPECT_EQ (target.loadFileAsString(), oldText) << "neither cut short nor half new";
    const auto after = statOf (target);
    ASSERT_TRUE (after.has_value());
    // Same inode: the old text went back into the file itself rather than into a replacement.
    EXPECT_EQ (after->st_ino, before->st_ino);
    EXPECT_EQ (after->st_uid, studioOwner);
    EXPECT_EQ (after->st_gid, studioGroup);
    EXPECT_EQ (after->st_mode & 07777, 0664u);
    EXPECT_EQ (hiddenAndVisibleFilesIn (folder), juce::StringArray ("Shared.zpx")) << "the copy is gone";
}
