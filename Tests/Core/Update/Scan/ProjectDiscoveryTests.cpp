// Which files of a read become candidates: the walk of a folder tree with
// backups, packages, copies of other systems, links and an unreadable folder;
// single root files and file lists.

#include "Core/Update/Scan/ProjectDiscovery.h"

#include "Core/Update/Scan/UpdateFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sarnik;
using sarnik::test::makeLink;
using sarnik::test::TempFolder;
using sarnik::test::writeBytes;

namespace
{
// Well-formed content for MD/good.mdproject. The walk is expected to list its malformed neighbour
// bad.mdproject as well, so a correct head is no condition for becoming a candidate.
const std::string morningDaw = R"({"format":"mdproject","version":1,"tracks":[]})";
// The explicit length of 10 takes the two control bytes and the eight letters and leaves out the
// literal's terminator. The escape \x01 ends before the M because M is no hex digit.
const std::string digitalPerformer = std::string ("\x08\x01MolbTarn", 10) + "rest of the project";

// Keeps the order and any repeats of the found list, so a test can compare both. A test that only
// asks which files were found uses a set instead.
std::vector<juce::String> pathsOf (const std::vector<ProjectCandidate>& found)
{
    std::vector<juce::String> paths;
    for (const auto& candidate : found)
        paths.push_back (candidate.file.getFullPathName());
    return paths;
}

// Runs the discovery without callbacks and gives the candidates as paths relative to the root.
// Being a set, the result says nothing about order and would hide a file found twice. The mode is
// handed out only if the caller passes a pointer.
std::set<std::string> relativeCandidates (const juce::File& root, const juce::StringArray& paths = {},
                                          DiscoveryMode* mode = nullptr)
{
    std::vector<ProjectCandidate> found;
    const auto usedMode = findProjectCandidates (root, paths, {}, found);
    if (mode != nullptr)
        *mode = usedMode;
    std::set<std::string> relative;
    for (const auto& candidate : found)
        relative.insert (candidate.file.getRelativePathFrom (root).toStdString());
    return relative;
}

/** The tree every walk test reads: the kept files (empty and foreign ones too: their
    readers report them), and everything the walk must leave out. */
struct ProjectTree
{
    ProjectTree()
    {
        // The default bytes belong to no format, so a file written with them can only become a
        // candidate through its name and place.
        const auto put = [this] (const char* path, const std::string& bytes = "project bytes")
        { writeBytes (temp.file (path), bytes); };

        // The upper-case extension is deliberate: extensions match without regard to case.
        put ("Beat.FLP");
        put ("Songs/Ballad.als");
        put ("Songs/2023/deep/Mix.dawproject");
        put ("Songs/tune.sid");
        put ("Songs/voices.mus");
        // An extension that belongs to no project, and below it a name without an extension.
        // Neither may turn up in the expected set.
        put ("Songs/notes.txt");
        put ("Songs/README");
        put ("Studio/Song.song");
        // Three files that part the history rule: a numbered copy in History stays, an autosaved
        // copy with a time stamp in History goes, and the same autosave name outside History
        // stays.
        put ("Studio/History/Song (2).song");
        put ("Studio/History/Song 20240101-120000 (Autosaved).song");
        put ("Studio/Song 20240101-120000 (Autosaved).song");
        // Backup folders, package folders and version control data are left out at any depth, with
        // all that lies below them; "bAcKuP/sub" covers both the mixed case and a file one level
        // deeper.
        put ("Backup/old.als");
        put ("Songs/bAcKuP/sub/older.als");
        put ("Songs/auto-backups/a.bwproject");
        put ("Session File Backups/b.ptx");
        put ("node_modules/pkg/c.als");
        put ("deep/.git/objects/d.als");
        // A package is a folder that counts as one project. The candidate is MySong.logicx itself,
        // and the inner.als inside must not appear, which shows that the walk does not go into it.
        put ("MySong.logicx/Alternatives/000/ProjectData");
        put ("MySong.logicx/Media/inner.als");
        put ("Session.luna/s.db");
        // Names beginning with "._" are the companion files macOS writes on foreign volumes. They
        // carry a project's extension but hold no project, so the walk drops them at the root and
        // below.
        put ("._Beat.als");
        put ("Songs/._Ballad.als");
        put ("Edits/Real.tracktionedit", "<EDIT/>");
        // An empty edit is still expected as a candidate, while the intact one under Imported is
        // not: here the folder decides, not the content.
        put ("Edits/Empty.tracktionedit", "");
        put ("Edits/Imported/Copy.tracktionedit", "<EDIT/>");
        put ("DP/good.dp", digitalPerformer);
        put ("DP/bad.perf", "not a Digital Performer head");
        put ("MD/good.mdproject", morningDaw);
        put ("MD/bad.mdproject", "{not json");

        // A link back to the root and one to a folder outside: neither is entered.
        makeLink (temp.file ("Songs/loop"), temp.folder);
        // The folder behind the link holds a real candidate name. If the link were entered,
        // Elsewhere.als would join the found set and the exact comparison would fail.
        writeBytes (outside.file ("Elsewhere.als"), "outside");
        makeLink (temp.file ("Songs/outside"), outside.folder);
        // Links to files: one under a project's name is taken like the file, a broken one
        // and one under another name are no project.
        makeLink (temp.file ("Songs/Alias.als"), temp.file ("Songs/Ballad.als"));
        makeLink (temp.file ("Songs/Gone.als"), temp.file ("Songs/missing.als"));
        makeLink (temp.file ("Songs/Ballad take.wav"), temp.file ("Songs/Ballad.als"));
        // A pipe with a project's name: reading it would never end.
        ::mkfifo (temp.file ("Songs/pipe.als").getFullPathName().toRawUTF8(), 0644);
        ::mkfifo (temp.file ("Songs/pipe.log").getFullPathName().toRawUTF8(), 0644);
    }

    // Compared as a whole, so a file too many fails a test just as a missing one does. Packages
    // stand here as the folder's own name. The stop test also uses the size, 17, as its upper
    // bound.
    const std::set<std::string> expected { "Beat.FLP",
                                           "Songs/Ballad.als",
                                           "Songs/Alias.als",
                                           "Songs/2023/deep/Mix.dawproject",
                                           "Songs/tune.sid",
                                           "Songs/voices.mus",
                                           "Studio/Song.song",
                                           "Studio/History/Song (2).song",
                                           "Studio/Song 20240101-120000 (Autosaved).song",
                                           "MySong.logicx",
                                           "Session.luna",
                                           "Edits/Real.tracktionedit",
                                           "Edits/Empty.tracktionedit",
                                           "DP/good.dp",
                                           "DP/bad.perf",
                                           "MD/good.mdproject",
                                           "MD/bad.mdproject" };

    // Both folders exist before the constructor's body fills them, since members are initialised
    // first even when they are declared below it.
    TempFolder temp;
    TempFolder outside;
};
} // namespace

// One walk is checked from four sides: the returned list, the candidate callback, the folder
// callback and the problem callback. They have to agree with each other as well as with the tree.
TEST (ProjectDiscovery, aWalkFindsExactlyTheProjectFilesAndNeverFollowsALink)
{
    ProjectTree tree;

    juce::StringArray folders;
    std::vector<ProjectCandidate> found;
    DiscoveryCallbacks callbacks;
    // Folders are kept in the order they are reported, which the last check of this test relies on
    // to find the root at index 0.
    callbacks.onFolder = [&] (const juce::File& folder) { folders.add (folder.getFullPathName()); };
    int accepted = 0;
    callbacks.onCandidate = [&] (const juce::File&) { ++accepted; };
    std::vector<WalkProblem> problems;
    callbacks.onProblem = [&] (const WalkProblem& problem) { problems.push_back (problem); };

    EXPECT_EQ (findProjectCandidates (tree.temp.folder, {}, callbacks, found), DiscoveryMode::folder);

    // The pipe under a project's name is named as not read; one under another name is no project.
    const auto pipe = tree.temp.file ("Songs/pipe.als").getFullPathName();
    // An ASSERT, because the lines below read problems[0] and would run past the end of an empty
    // vector.
    ASSERT_EQ (problems.size(), 1u);
    EXPECT_EQ (problems[0].error, notRegularFilePrefix + pipe);
    EXPECT_EQ (problems[0].sizeBytes, 0);
    // The flag is for a folder whose contents could not be listed. A pipe is a single entry, so it
    // stays false.
    EXPECT_FALSE (problems[0].unlistedFolder);

    std::set<std::string> relative;
    for (const auto& candidate : found)
        relative.insert (candidate.file.getRelativePathFrom (tree.temp.folder).toStdString());
    EXPECT_EQ (relative, tree.expected);
    // Counted against the vector and not the set, as the set would merge repeats: the callback has
    // to run once per entry of the list.
    EXPECT_EQ (accepted, (int) found.size());

    // Each folder once; the loop, the outside link, packages and skipped folders never.
    auto unique = folders;
    // The argument false means case counts, so two folders that differ only in case would not be
    // taken for one.
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), folders.size());
    // The search covers the whole path, so a folder reported anywhere below one of these names
    // fails too. It needs a temp path that contains none of these words itself.
    for (const auto& folder : folders)
    {
        EXPECT_FALSE (folder.contains ("loop")) << folder;
        EXPECT_FALSE (folder.contains ("outside")) << folder;
        EXPECT_FALSE (folder.contains ("node_modules")) << folder;
        EXPECT_FALSE (folder.contains (".git")) << folder;
        EXPECT_FALSE (folder.contains ("MySong.logicx")) << folder;
    }
    EXPECT_EQ (folders[0], tree.temp.folder.getFullPathName());
}

// Checks the size, time and inode that a walked file brings along against a fresh stat of the same
// path.
TEST (ProjectDiscovery, aWalkedFileComesWithWhatALookAtItsPathSaysAndAPackageWithout)
{
    TempFolder temp;
    writeBytes (temp.file ("Song.als"), "abc");
    writeBytes (temp.file ("Deep/er/Beat.flp"), "a longer song");
    writeBytes (temp.file ("elsewhere/Target.rpp"), "the target of a link");
    // The link and its target lie in different folders of the same root, so both are found.
    // Together with the two songs and the package that makes the five candidates asserted below.
    ASSERT_TRUE (makeLink (temp.file ("Music/Linked.rpp"), temp.file ("elsewhere/Target.rpp")));
    writeBytes (temp.file ("Music/Pack.logicx/Alternatives/000/ProjectData"), "x");
    // The first entry is the access time, the second the modification time. The nanoseconds test
    // the rounding: 123,456,789 ns become 123 ms and the rest is cut off, giving
    // 1,700,000,000,123.
    const timespec times[2] { { 1'700'000'000, 123'456'789 }, { 1'700'000'000, 123'456'789 } };
    ASSERT_EQ (::utimensat (AT_FDCWD, temp.file ("Song.als").getFullPathName().toRawUTF8(), times, 0), 0);

    std::vector<ProjectCandidate> found;
    findProjectCandidates (temp.folder, {}, {}, found);
    // Points into the found vector, which therefore must not grow or go away while the map is
    // used. Keys are bare file names, so the test's files need different names.
    std::map<std::string, const ProjectCandidate*> byName;
    for (const auto& candidate : found)
        byName[candidate.file.getFileName().toStdString()] = &candidate;
    ASSERT_EQ (byName.size(), 5u);

    for (const auto* name : { "Song.als", "Beat.flp", "Linked.rpp", "Target.rpp" })
    {
        const auto& candidate = *byName.at (name);
        // Has to stop the test when nothing is there, because the optional is dereferenced a few
        // lines below.
        ASSERT_TRUE (candidate.listed.has_value()) << name;
        struct stat facts {};
        // stat follows links, so for Linked.rpp the expected size, time and inode are those of the
        // target and not of the link.
        ASSERT_EQ (::stat (candidate.file.getFullPathName().toRawUTF8(), &facts), 0);
        EXPECT_EQ (candidate.listed->sizeBytes, (juce::int64) facts.st_size) << name;
        EXPECT_EQ (candidate.listed->modifiedMs, platform::modificationTimeMs (candidate.file)) << name;
        EXPECT_EQ (candidate.listed->inode, (std::uint64_t) facts.st_ino) << name;
    }
    EXPECT_EQ (byName.at ("Song.als")->listed->modifiedMs, 1'700'000'000'123);
    // Two paths, one inode: whoever reads both candidates can tell from it that they lead to the
    // same file.
    EXPECT_EQ (byName.at ("Linked.rpp")->listed->inode, byName.at ("Target.rpp")->listed->inode);
    // A package is a folder, so there is no single file whose size and time could stand for it.
    EXPECT_FALSE (byName.at ("Pack.logicx")->listed.has_value());
}

// The folder rules hold below the root and not for the root itself: Song.als is found in the
// chosen Backup, while the Backup inside it is still skipped.
TEST (ProjectDiscovery, aRootNamedBackupIsWalkedLikeAnyOther)
{
    TempFolder temp;
    const auto root = temp.file ("Backup");
    writeBytes (root.getChildFile ("Song.als"), "x");
    writeBytes (root.getChildFile ("Backup/Old.als"), "x");
    EXPECT_EQ (relativeCandidates (root), (std::set<std::string> { "Song.als" }));
}

TEST (ProjectDiscovery, aStopEndsTheWalkWithWhatItFoundSoFar)
{
    ProjectTree tree;
    std::vector<ProjectCandidate> found;
    int asked = 0;
    DiscoveryCallbacks callbacks;
    // Answers no three times and yes from the fourth question on. How often the walk asks is left
    // open, so the test only claims that fewer than all candidates were found, not how many.
    callbacks.shouldStop = [&] { return ++asked > 3; };
    findProjectCandidates (tree.temp.folder, {}, callbacks, found);
    EXPECT_LT (found.size(), tree.expected.size());
}

TEST (ProjectDiscovery, anUnreadableFolderIsReportedAndTheWalkGoesOn)
{
    TempFolder temp;
    writeBytes (temp.file ("Open/Song.als"), "x");
    writeBytes (temp.file ("Closed/Hidden.als"), "x");
    writeBytes (temp.file ("Later/Beat.flp"), "x");
    ::chmod (temp.file ("Closed").getFullPathName().toRawUTF8(), 0);

    // The candidates, and each problem as "!" and its text.
    const auto walk = [&temp]
    {
        // Defined once because it runs either in this process or in the child. Candidates and
        // problems go into one set, so the order in which the system lists the folders does not
        // matter.
        std::vector<ProjectCandidate> found;
        std::set<std::string> seen;
        DiscoveryCallbacks callbacks;
        callbacks.onProblem = [&] (const WalkProblem& problem)
        { seen.insert ("!" + problem.error.toStdString() + (problem.unlistedFolder ? " (unlisted)" : "")); };
        findProjectCandidates (temp.folder, {}, callbacks, found);
        for (const auto& candidate : found)
            seen.insert (candidate.file.getRelativePathFrom (temp.folder).toStdString());
        return seen;
    };
    // The two readable folders must be found on top of the report, which proves that the closed
    // one did not end the walk.
    const std::set<std::string> expected { "Open/Song.als", "Later/Beat.flp",
                                           "!Ordner nicht lesbar: " + temp.file ("Closed").getFullPathName().toStdString()
                                               + " (unlisted)" };
    // Permission bits bind only an ordinary user, so without root the walk can be checked right
    // here.
    if (::geteuid() != 0)
    {
        EXPECT_EQ (walk(), expected);
        return;
    }

    // Root reads every folder, so the walk runs in a child process that gives
    // up root first and reports what it found through a pipe.
    int channel[2];
    ASSERT_EQ (::pipe (channel), 0);
    const auto child = ::fork();
    ASSERT_GE (child, 0);
    // The child leaves through _exit on every path. A normal return would run the destructors and
    // the rest of the test program a second time, on the folder the parent is still using.
    if (child == 0)
    {
        ::close (channel[0]);
        // The group goes first: once the user id is given up, the process no longer has the right
        // to change its group.
        if (::setgid (65534) != 0 || ::setuid (65534) != 0)
            ::_exit (2);
        std::string report;
        for (const auto& line : walk())
            report += line + "\n";
        // The exit codes tell the parent what went wrong: 2 for root not given up, 3 for a report
        // that was not written in full.
        const auto written = ::write (channel[1], report.data(), report.size());
        ::_exit (written == (ssize_t) report.size() ? 0 : 3);
    }

    ::close (channel[1]);
    // The parent has just closed its own write end. Without that, read would never see the end of
    // the pipe and the loop below would hang after the child is done.
    std::string report;
    char buffer[256];
    // Collects raw bytes in pieces of up to 256. Decoding waits until everything is there, because
    // a piece may end in the middle of a UTF-8 character.
    for (ssize_t n; (n = ::read (channel[0], buffer, sizeof (buffer))) > 0;)
        report.append (buffer, (size_t) n);
    ::close (channel[0]);
    // The wait comes after the reading, so a child held up by a full pipe can still finish.
    int status = 0;
    ::waitpid (child, &status, 0);
    ASSERT_TRUE (WIFEXITED (status));
    ASSERT_EQ (WEXITSTATUS (status), 0);

    std::set<std::string> found;
    for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (report.data(), (int) report.size())))
        if (line.isNotEmpty())
            found.insert (line.toStdString());
    EXPECT_EQ (found, expected);
}

namespace
{
/** Makes what the program's paths cannot name (names that are no UTF-8, paths
    longer than the system opens) with the system's own calls, relative to an
    open folder, and takes it away again at the end. */
struct RawTree
{
    // Keeps the path as text for building expected paths, and the open folder for the work itself.
    // If the open fails, top is -1 and the calls relative to it fail as well.
    explicit RawTree (const juce::File& folder) : root (folder.getFullPathName().toStdString())
    {
        top = ::open (root.c_str(), O_RDONLY | O_DIRECTORY);
    }

    ~RawTree()
    {
        // removeBelow closes the descriptor it is given, so it gets a copy and top remains valid
        // for the close that follows.
        removeBelow (::dup (top));
        ::close (top);
    }

    /** A folder below the open folder; returns the new folder, open. */
    int folder (int at, const std::string& name)
    {
        ::mkdirat (at, name.c_str(), 0755);
        // The caller must close the result. A folder that exists already is fine: mkdirat then
        // fails, but the open still succeeds, and a real failure shows as -1 here.
        return ::openat (at, name.c_str(), O_RDONLY | O_DIRECTORY);
    }

    void file (int at, const std::string& name, const std::string& bytes = {})
    {
        // Opened relative to the folder, so the name may hold any bytes and the full path may
        // exceed PATH_MAX.
        const int fd = ::openat (at, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
        {
            [[maybe_unused]] const auto written = ::write (fd, bytes.data(), bytes.size());
            ::close (fd);
        }
    }

    /** Removes everything inside the open folder and closes it. */
    static void removeBelow (int fd)
    {
        // From here the listing owns the descriptor and closedir closes it. An invalid descriptor
        // gives null, which ends this branch.
        DIR* listing = ::fdopendir (fd);
        if (listing == nullptr)
            return;
        // All names are gathered before anything is removed, since it is unspecified what readdir
        // returns for entries that change while it reads.
        std::vector<std::pair<std::string, bool>> entries;
        while (const auto* entry = ::readdir (listing))
        {
            const std::string name = entry->d_name;
            // Following these two would lead back into the same folder or up out of the tree.
            if (name == "." || name == "..")
                continue;
            // Links are looked at themselves, so a link to a folder is unlinked and not emptied.
            // Zeroed facts make a failed look count as no folder.
            struct stat facts {};
            ::fstatat (fd, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW);
            entries.emplace_back (name, S_ISDIR (facts.st_mode));
        }
        for (const auto& [name, isFolder] : entries)
        {
            // A folder can only be removed once it is empty, so its contents go first. The
            // recursive call closes the descriptor opened here.
            if (isFolder)
                removeBelow (::openat (fd, name.c_str(), O_RDONLY | O_DIRECTORY));
            ::unlinkat (fd, name.c_str(), isFolder ? AT_REMOVEDIR : 0);
        }
        ::closedir (listing);
    }

    std::string root;
    int top = -1;
};
} // namespace

TEST (ProjectDiscovery, namesThatAreNoUtf8AndPathsTooLongAreReportedAndTheWalkGoesOn)
{
    TempFolder temp;
    // Declared after temp and so destroyed before it: the entries that need raw calls are gone
    // when the temp folder is cleaned up.
    RawTree tree (temp.folder);
    writeBytes (temp.file ("Good.als"), "x");

    // An empty set in a folder whose name is Latin-1 ("Fuß"; this used to
    // overflow the stack), a set and a package whose own names are, and a text
    // file that is no project.
    const int latin = tree.folder (tree.top, "Fu\xDF");
    tree.file (latin, "x.als");
    ::close (latin);
    // The byte FF never occurs in UTF-8. The three bytes of content come back below as the
    // reported size.
    tree.file (tree.top, "\xFF.als", "abc");
    // No project by its extension, so its name causes no report. The package name after it is
    // split into two literals because the letter a is a hex digit and would otherwise extend the
    // escape.
    tree.file (tree.top, "\xFF.txt");
    ::close (tree.folder (tree.top, "S\xE9" "ance.logicx"));

    // Folders of long names, down to where a set's path and the next folder's
    // path are one byte longer than the system opens.
    const std::string longName (200, 'n');
    std::string path = tree.root;
    // A copy, so that the loop can close each level it leaves without closing the tree's own
    // descriptor.
    int at = ::dup (tree.top);
    // PATH_MAX counts the terminator, so a path may have PATH_MAX - 1 characters. Each round adds
    // 201; the loop stops with 50 to 250 left, enough for one more name. With 4096 and a path of
    // 3900, 195 are left.
    while (PATH_MAX - 1 - path.size() > 250)
    {
        const int next = tree.folder (at, longName);
        ::close (at);
        at = next;
        path += "/" + longName;
    }
    const auto left = PATH_MAX - 1 - path.size();
    // Exactly as long as the room left, extension included. The slash before it makes the one
    // character too many: 3900 + 1 + 195 = 4096.
    const auto setName = std::string (left - 4, 's') + ".als";
    const auto folderName = std::string (left, 'f');
    tree.file (at, setName, "x");
    ::close (tree.folder (at, folderName));
    ::close (at);
    const auto tooLongSet = path + "/" + setName;
    const auto tooLongFolder = path + "/" + folderName;
    ASSERT_EQ (tooLongSet.size(), (size_t) PATH_MAX);
    ASSERT_EQ (tooLongFolder.size(), (size_t) PATH_MAX);

    std::vector<ProjectCandidate> found;
    std::vector<WalkProblem> problems;
    DiscoveryCallbacks callbacks;
    callbacks.onProblem = [&] (const WalkProblem& problem) { problems.push_back (problem); };
    EXPECT_EQ (findProjectCandidates (temp.folder, {}, callbacks, found), DiscoveryMode::folder);
    EXPECT_EQ (pathsOf (found), std::vector<juce::String> { temp.file ("Good.als").getFullPathName() });

    // Raw bytes are expected as visible text: the doubled backslash in the calls yields the
    // characters \xDF in the path, so that an unreadable name can still be shown.
    const auto shown = [&] (const std::string& relative) { return temp.folder.getFullPathName() + "/" + juce::String::fromUTF8 (relative.c_str()); };
    std::set<std::string> reported;
    for (const auto& problem : problems)
    {
        // The path must close the message unchanged, so that text and path never name different
        // entries.
        EXPECT_TRUE (problem.error.endsWith (problem.path)) << problem.error;
        reported.insert (problem.error.toStdString() + (problem.unlistedFolder ? " (unlisted)" : ""));
    }
    // Only the folder that is too long counts as unlisted. The package with the unreadable name is
    // one project and nothing below it is missed.
    const std::set<std::string> expected {
        (nameNotUtf8Prefix + shown ("Fu\\xDF/x.als")).toStdString(),
        (nameNotUtf8Prefix + shown ("\\xFF.als")).toStdString(),
        (nameNotUtf8Prefix + shown ("S\\xE9ance.logicx")).toStdString(),
        (pathTooLongPrefix + juce::String (tooLongSet)).toStdString(),
        (pathTooLongPrefix + juce::String (tooLongFolder)).toStdString() + " (unlisted)",
    };
    EXPECT_EQ (reported, expected);

    // Each reported file keeps the size the system states for it, and its time.
    std::map<std::string, juce::int64> sizes;
    // Only the sets are compared here; the package and the long folder are left out by the ending.
    for (const auto& problem : problems)
        if (problem.path.endsWith (".als"))
        {
            sizes[problem.path.toStdString()] = problem.sizeBytes;
            EXPECT_GT (problem.modifiedMs, 0) << problem.path;
        }
    const std::map<std::string, juce::int64> expectedSizes {
        { shown ("Fu\\xDF/x.als").toStdString(), 0 }, { shown ("\\xFF.als").toStdString(), 3 }, { tooLongSet, 1 }
    };
    EXPECT_EQ (sizes, expectedSizes);
}

// Each name is checked twice, once for the mode alone and once through a whole discovery, because
// a mode of singleFile does not yet mean that there is a candidate.
TEST (ProjectDiscovery, aSingleRootFileIsTakenWithEveryExtensionTheDispatcherReads)
{
    TempFolder temp;
    struct Case
    {
        const char* name;
        // Null means that no file is made at all; an empty string makes a file of zero bytes.
        const char* bytes;
        DiscoveryMode mode;
        bool candidate;
    };
    // A chosen file escapes some of the walk's rules but not all: the "._" name is taken, the edit
    // under Imported is not. A missing Song.als still gets the mode from its name, and the text
    // files are unreachable although they exist.
    const std::vector<Case> cases {
        { "tune.sid", "PSID", DiscoveryMode::singleFile, true },
        { "voices.MUS", "data", DiscoveryMode::singleFile, true },
        { "._Beat.als", "data", DiscoveryMode::singleFile, true },
        { "Song.als", nullptr, DiscoveryMode::singleFile, false },
        { "Empty.tracktionedit", "", DiscoveryMode::singleFile, true },
        { "Imported/Copy.tracktionedit", "<EDIT/>", DiscoveryMode::singleFile, false },
        { "notes.txt", "text", DiscoveryMode::unreachable, false },
        { "README", "text", DiscoveryMode::unreachable, false },
    };

    for (const auto& c : cases)
    {
        const auto file = temp.file (c.name);
        if (c.bytes != nullptr)
            writeBytes (file, c.bytes);
        EXPECT_EQ (discoveryModeFor (file, {}), c.mode) << c.name;
        std::vector<ProjectCandidate> found;
        findProjectCandidates (file, {}, {}, found);
        EXPECT_EQ (found.size(), c.candidate ? 1u : 0u) << c.name;
    }

    // On disk this is a folder, yet its name makes it a single project and not a tree to walk.
    const auto package = temp.file ("Song.logicx");
    writeBytes (package.getChildFile ("Alternatives/000/ProjectData"), "x");
    std::vector<ProjectCandidate> found;
    EXPECT_EQ (findProjectCandidates (package, {}, {}, found), DiscoveryMode::singleFile);
    EXPECT_EQ (pathsOf (found), std::vector<juce::String> { package.getFullPathName() });
}

TEST (ProjectDiscovery, aListTakesExistingFilesInItsOrderWithoutTheWalksFolderRules)
{
    ProjectTree tree;
    const auto path = [&] (const char* relative) { return tree.temp.file (relative).getFullPathName(); };
    // Nine paths of which five remain, in this order. The "._" file, the missing one, the relative
    // path and the pipe fall out; the text file and the one below Backup stay, because the list
    // names them itself.
    const juce::StringArray paths { path ("Songs/notes.txt"), path ("Backup/old.als"), path ("Songs/._Ballad.als"),
                                    path ("Missing.als"),     "relative/Song.als",    path ("MD/bad.mdproject"),
                                    path ("MySong.logicx"),   path ("Songs/pipe.als"), path ("Beat.FLP") };

    std::vector<ProjectCandidate> found;
    // The root is empty: a list that is not empty is enough to set the mode.
    EXPECT_EQ (findProjectCandidates (juce::File(), paths, {}, found), DiscoveryMode::list);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ (pathsOf (found), (std::vector<juce::String> { path ("Songs/notes.txt"), path ("Backup/old.als"),
                                                   path ("MD/bad.mdproject"), path ("MySong.logicx"),
                                                   path ("Beat.FLP") }));
}

TEST (ProjectDiscovery, namesAndHeadsDecideTheSingleFilters)
{
    TempFolder temp;
    const auto root = temp.folder;

    // None of these paths has to exist, as the name alone decides. Only the ending of the last
    // part counts, so neither ".als.bak" nor a folder called x.als makes a project.
    EXPECT_TRUE (isImportableProjectFile (juce::File ("/x/Song.ACD-ZIP")));
    EXPECT_TRUE (isImportableProjectFile (juce::File ("/x/Song.mmd3")));
    EXPECT_FALSE (isImportableProjectFile (juce::File ("/x/Song.als.bak")));
    EXPECT_FALSE (isImportableProjectFile (juce::File ("/x.als/Song")));

    EXPECT_TRUE (isSkippedFolder (juce::File ("/x/$RECYCLE.BIN")));
    EXPECT_TRUE (isSkippedFolder (juce::File ("/x/.fseventsd")));
    EXPECT_FALSE (isSkippedFolder (juce::File ("/x/Music")));

    // A ".song" in a folder named history (lower case) is no history copy, so its autosave name does not drop it.
    EXPECT_FALSE (isSongBackupFile (root.getChildFile ("a/history/Song 20240101-120000 (Autosaved).song"), root));
    // The folder name must match in case, the extension need not.
    EXPECT_TRUE (isSongBackupFile (root.getChildFile ("a/History/Song 20240101-120000 (Autosaved).SONG"), root));
    // An autosave copy needs both a name and a time stamp before the suffix: here the stamp is
    // missing, in the next line the name.
    EXPECT_FALSE (isSongBackupFile (root.getChildFile ("a/History/Song (Autosaved).song"), root));
    EXPECT_FALSE (isSongBackupFile (root.getChildFile ("a/History/ 20240101-120000 (Autosaved).song"), root));
    // The file name is an ordinary one; it is the Backup folder below the root that makes it a
    // backup.
    EXPECT_TRUE (isSongBackupFile (root.getChildFile ("a/History/Backup/Song.song"), root));
}

