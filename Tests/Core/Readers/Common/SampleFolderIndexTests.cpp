/*
 * Builds small folder trees on disk, indexes them and checks which file the sample path stored in
 * a project leads to. A lookup text is split into file name and parent folder. findMatch compares
 * the name, then the size if one is given, then the parent folder, and settles on one file or says
 * why it could not. findByName lists the candidates instead. An index that could not see all its
 * roots refuses every findMatch, while findByName still answers and marks the result incomplete.
 * The helpers for names, paths and sizes are checked by tables of texts.
 */
#include "Core/Readers/Common/SampleFolderIndex.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using sarnik::SampleFolderIndex;
using sarnik::SampleFolderMatch;
using sarnik::sampleNameKey;
using sarnik::splitLookupPath;

namespace
{
// Writes a file of the given size, filled with zeros, since the index is asked about name, size,
// time and place but not about content. The function returns void because ASSERT_TRUE needs that;
// a failed write ends only this helper, and the calling test goes on. The size must not be
// negative, as it is cast to size_t.
void writeFile (const juce::File& file, int size)
{
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock bytes ((size_t) size, true);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
}

// The index reports its paths with forward slashes, so an expected path has to be brought into
// that form before the two are compared. Where the separator is "/" already, nothing changes.
juce::String slashPath (const juce::File& file)
{
    return file.getFullPathName().replaceCharacter ('\\', '/');
}

// The second argument is asked whether the walk should stop. It answers false here, so the walk
// runs to its end; the test of a stopped walk builds its index directly.
SampleFolderIndex indexOf (juce::StringArray roots)
{
    return SampleFolderIndex (std::move (roots), [] { return false; });
}

// Needed for texts beyond ASCII: the juce::String constructor that takes a plain char pointer is
// meant for ASCII only.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

// Follows the three ways to a single file, which the result reports as its method: "name" when the
// name is enough, "name_groesse" when a size was given, and "pfadende" when the parent folder had
// to decide.
TEST (SampleFolderIndex, findsOneFileByNameAndSizeThenByTheNameOfItsFolder)
{
    sarnik::test::TempFolder temp;
    // The two snares have one name apart from letter case but differ in size. The three hats agree
    // in name and size and differ only in their folder. The two toms show that a folder name has
    // to match completely: "Drums2" is not "Drums".
    writeFile (temp.file ("Kit/Drums/Snare 01.WAV"), 10);
    writeFile (temp.file ("Kit/Loops/snare 01.wav"), 20);
    writeFile (temp.file ("Kit/Drums/kick.wav"), 30);
    writeFile (temp.file ("Kit/Drums/hat.wav"), 40);
    writeFile (temp.file ("Kit/Other/hat.wav"), 40);
    writeFile (temp.file ("Kit/Third/hat.wav"), 40);
    writeFile (temp.file ("Kit/Drums/Drums/tom.wav"), 5);
    writeFile (temp.file ("Kit/Drums/Drums2/tom.wav"), 5);

    const auto root = temp.file ("Kit").getFullPathName();
    auto index = indexOf ({ root });
    EXPECT_EQ (index.fileCount(), 8);
    EXPECT_TRUE (index.isComplete());

    auto match = index.findMatch ("kick.wav", std::nullopt);
    EXPECT_EQ (match.status, SampleFolderMatch::found);
    EXPECT_EQ (match.method, "name");
    EXPECT_EQ (juce::String (match.path), slashPath (temp.file ("Kit/Drums/kick.wav")));
    EXPECT_EQ (juce::String (match.folder), root.replaceCharacter ('\\', '/'));
    // The count is set only when it says something about candidates: their number for "several", 0
    // for "none". A found file leaves it empty.
    EXPECT_FALSE (match.count.has_value());

    // The folders of the old path do not exist here and need not. Two snares fit the name, and the
    // size 10 leaves the one in "Kit/Drums".
    match = index.findMatch ("C:/Old/Drums/snare 01.wav", 10);
    EXPECT_EQ (match.status, SampleFolderMatch::found);
    EXPECT_EQ (match.method, "name_groesse");
    EXPECT_EQ (juce::String (match.path), slashPath (temp.file ("Kit/Drums/Snare 01.WAV")));

    // Same name, no size: the parent folder of the lookup text decides.
    match = index.findMatch ("file:///C:/Old/Loops/Snare%2001.wav", std::nullopt);
    // The text is a file URL, so "%20" becomes a space before the names are compared. Both snares
    // remain without a size, and only one of them lies in a folder called "Loops".
    EXPECT_EQ (match.status, SampleFolderMatch::found);
    EXPECT_EQ (match.method, "pfadende");
    EXPECT_EQ (juce::String (match.path), slashPath (temp.file ("Kit/Loops/snare 01.wav")));

    struct Case
    {
        const char* text;
        std::optional<std::int64_t> size;
        int status;
        std::optional<int> count;
    };
    // A parent folder that fits no candidate does not discard them: "Nowhere/hat.wav" still
    // reports 3. A size does discard: kick.wav has 30 bytes, so 31 leaves none, and -1 is compared
    // like any other size instead of meaning "unknown". "Drums/" loses its trailing slash and is
    // searched as a file called "Drums", hence "none", while "" and "//" contain no name at all
    // and are not searched.
    const Case cases[] = {
        { "X:\\Samples\\hat.wav", std::nullopt, SampleFolderMatch::several, 3 },
        { "Other/hat.wav", 40, SampleFolderMatch::found, std::nullopt },
        { "Nowhere/hat.wav", 40, SampleFolderMatch::several, 3 },
        // Of two candidates only one lies in a folder named "Drums".
        { "Drums/tom.wav", std::nullopt, SampleFolderMatch::found, std::nullopt },
        { "kick.wav", 31, SampleFolderMatch::none, 0 },
        { "kick.wav", -1, SampleFolderMatch::none, 0 },
        { "missing.wav", std::nullopt, SampleFolderMatch::none, 0 },
        { "", std::nullopt, SampleFolderMatch::notSearched, std::nullopt },
        { "Drums/", std::nullopt, SampleFolderMatch::none, 0 },
        { "//", std::nullopt, SampleFolderMatch::notSearched, std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto result = index.findMatch (c.text, c.size);
        EXPECT_EQ (result.status, c.status) << c.text;
        EXPECT_EQ (result.count, c.count) << c.text;
    }
}

// The parent folder decides only if exactly one candidate lies in a folder of that name. For
// clap.wav both do, for ride.wav neither does, and in both cases the two candidates stay and no
// file is picked.
TEST (SampleFolderIndex, aFolderNamedLikeTheParentTwiceOrNeverLeavesSeveral)
{
    sarnik::test::TempFolder temp;
    writeFile (temp.file ("A/Drums/clap.wav"), 8);
    writeFile (temp.file ("B/Drums/clap.wav"), 8);
    writeFile (temp.file ("C/x/ride.wav"), 8);
    writeFile (temp.file ("C/y/ride.wav"), 8);
    auto index = indexOf ({ temp.folder.getFullPathName() });

    const auto both = index.findMatch ("Old/Drums/clap.wav", 8);
    EXPECT_EQ (both.status, SampleFolderMatch::several);
    EXPECT_EQ (both.count, 2);
    const auto neither = index.findMatch ("Old/Drums/ride.wav", 8);
    EXPECT_EQ (neither.status, SampleFolderMatch::several);
    EXPECT_EQ (neither.count, 2);
}

TEST (SampleFolderIndex, nestedAndRepeatedRootsIndexEachFileOnceUnderTheInnermostRoot)
{
    sarnik::test::TempFolder temp;
    writeFile (temp.file ("Samples/Drums/kick.wav"), 4);
    writeFile (temp.file ("Samples/bass.wav"), 4);
    const auto outer = temp.file ("Samples").getFullPathName();
    const auto inner = temp.file ("Samples/Drums").getFullPathName();

    sarnik::test::LogCapture log;
    // The third root is the first one again with a slash at its end, and the second lies inside
    // it. Walking each root separately would count 2 + 1 + 2 = 5 files, but the index must hold 2.
    auto index = indexOf ({ outer, inner, outer + "/" });
    EXPECT_EQ (index.fileCount(), 2);
    // The log counts the roots as they were given, so it says 3 although only two different
    // folders are meant. The text stops before the duration, which differs from run to run.
    EXPECT_TRUE (log.contains ("Sample folders | index | roots 3 | files 2 | complete yes | ms "));

    const auto kick = index.findMatch ("kick.wav", std::nullopt);
    EXPECT_EQ (kick.status, SampleFolderMatch::found);
    // kick.wav lies below both roots. The reported folder is the innermost one, which must not
    // depend on the order in which the roots were given.
    EXPECT_EQ (juce::String (kick.folder), inner.replaceCharacter ('\\', '/'));
    const auto bass = index.findMatch ("bass.wav", std::nullopt);
    EXPECT_EQ (juce::String (bass.folder), outer.replaceCharacter ('\\', '/'));
}

TEST (SampleFolderIndex, anUnreachableRootOrAStoppedWalkMakesEveryMatchUnsearched)
{
    sarnik::test::TempFolder temp;
    writeFile (temp.file ("Samples/kick.wav"), 4);
    const auto missing = temp.file ("NotThere").getFullPathName();

    // The capture has to exist before the index, or the lines about unreachable roots could be
    // missed.
    sarnik::test::LogCapture log;
    auto index = indexOf ({ temp.file ("Samples").getFullPathName(), missing, "relative/folder" });
    // The file was indexed, as the count of 1 below shows, yet the answer is "not searched". The
    // missing root might hold a second kick.wav, so neither "found" nor "none" could be relied
    // upon.
    EXPECT_EQ (index.findMatch ("kick.wav", std::nullopt).status, SampleFolderMatch::notSearched);
    EXPECT_FALSE (index.isComplete());
    EXPECT_EQ (index.fileCount(), 1);
    EXPECT_TRUE (log.contains ("Sample folders | not reachable | " + missing));
    // A relative path is not resolved against the working directory; it is treated as a root that
    // cannot be reached.
    EXPECT_TRUE (log.contains ("Sample folders | not reachable | relative/folder"));
    EXPECT_TRUE (log.contains ("Sample folders | index | roots 3 | files 1 | complete no"));

    // This root exists, but the walk is told to stop from the start, so no file is indexed and the
    // index is as incomplete as with a missing root.
    SampleFolderIndex stopped ({ temp.file ("Samples").getFullPathName() }, [] { return true; });
    EXPECT_EQ (stopped.findMatch ("kick.wav", std::nullopt).status, SampleFolderMatch::notSearched);
    EXPECT_EQ (stopped.fileCount(), 0);
}

TEST (SampleFolderIndex, linksAreNeitherFollowedNorIndexed)
{
    sarnik::test::TempFolder temp;
    writeFile (temp.file ("Elsewhere/hidden.wav"), 4);
    writeFile (temp.file ("Samples/real.wav"), 4);
    // In JUCE the call is made on the target and the argument is the link to create. One link
    // leads to a folder outside the root, the next to a file inside it.
    ASSERT_TRUE (temp.file ("Elsewhere").createSymbolicLink (temp.file ("Samples/linked"), true));
    ASSERT_TRUE (temp.file ("Samples/real.wav").createSymbolicLink (temp.file ("Samples/alias.wav"), true));

    auto index = indexOf ({ temp.file ("Samples").getFullPathName() });
    EXPECT_EQ (index.fileCount(), 1);
    // The answer is "none" and not "not searched": links that were skipped leave the index
    // complete.
    EXPECT_EQ (index.findMatch ("hidden.wav", std::nullopt).status, SampleFolderMatch::none);
    EXPECT_EQ (index.findMatch ("alias.wav", std::nullopt).status, SampleFolderMatch::none);
}

TEST (SampleFolderIndex, namesInComposedAndDecomposedFormAreOneName)
{
    sarnik::test::TempFolder temp;
    // "Café Hit.wav" with the accent as a combining mark, in a folder "Äpfel" likewise.
    writeFile (temp.file (utf8 ("A\xcc\x88pfel/Cafe\xcc\x81 Hit.wav")), 4);
    auto index = indexOf ({ temp.folder.getFullPathName() });

    // The lookup text uses the precomposed letters and other capitals than the file on disk, so
    // both have to be reduced to the same key.
    const auto composed = index.findMatch (utf8 ("D:/\xc3\x84pfel/CAF\xc3\x89 hit.wav"), 4);
    EXPECT_EQ (composed.status, SampleFolderMatch::found);
    // The name alone would be enough here, but the method says "name_groesse" because a size was
    // given and compared.
    EXPECT_EQ (composed.method, "name_groesse");
}

TEST (SampleFolderIndex, nameKeysComposeLatinLettersWithTheirMarksAndLowerThem)
{
    struct Case
    {
        const char* text;
        const char* key;
    };
    // Unicode orders marks by their combining class, the dot below (220) before the circumflex
    // (230). All three spellings of the letter with both marks therefore give the same key.
    // Circumflex and acute share the class 230, so their written order is kept. A mark without a
    // composed letter stays as a separate character.
    const Case cases[] = {
        { "Snare.WAV", "snare.wav" },
        { "A\xcc\x8a", "\xc3\xa5" },                      // A + ring above: å
        { "\xc3\x85", "\xc3\xa5" },                       // Å precomposed
        { "a\xcc\x82\xcc\x81", "\xe1\xba\xa5" },          // a + circumflex + acute: ấ
        { "a\xcc\xa3\xcc\x82", "\xe1\xba\xad" },          // a + dot below + circumflex: ậ
        { "a\xcc\x82\xcc\xa3", "\xe1\xba\xad" },          // the marks in the other order: ậ too
        { "\xc3\xa2\xcc\xa3", "\xe1\xba\xad" },           // â + dot below: ậ
        { "e\xcc\x81\xcc\x81", "\xc3\xa9\xcc\x81" },      // a second acute is blocked by the first
        { "\xc7\xba", "\xc7\xbb" },                       // Ǻ: ǻ
        { "q\xcc\x81", "q\xcc\x81" },                     // no precomposed q with acute
        { "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac" }, // other scripts pass
        { "\xd0\x9a\xd0\x98\xd0\x9a", "\xd0\xba\xd0\xb8\xd0\xba" }, // Cyrillic lowered
    };
    for (const auto& c : cases)
        EXPECT_EQ (sampleNameKey (utf8 (c.text)), utf8 (c.key)) << c.text;
}

TEST (SampleFolderIndex, lookupTextsSplitIntoNameAndParent)
{
    struct Case
    {
        const char* text;
        const char* name;
        const char* parent;
    };
    // Slash and backslash both separate, and empty parts are dropped, so "a//b/" gives "b" in "a".
    // The scheme counts in any letter case and with a single slash. Escapes are decoded before the
    // split, which is why "a%2Fb" falls into two parts, while "+" stays a plus sign and does not
    // turn into a space.
    const Case cases[] = {
        { "C:\\Old\\Drums\\kick.wav", "kick.wav", "Drums" },
        { "kick.wav", "kick.wav", "" },
        { "file:///C:/Old/Snare%2001+x.wav", "Snare 01+x.wav", "Old" },
        { "FILE:/a%2Fb", "b", "a" },
        { "//", "", "" },
        { "", "", "" },
        { "a//b/", "b", "a" },
    };
    for (const auto& c : cases)
    {
        const auto [name, parent] = splitLookupPath (c.text);
        EXPECT_EQ (name, juce::String (c.name)) << c.text;
        EXPECT_EQ (parent, juce::String (c.parent)) << c.text;
    }
}

TEST (SampleFolderIndex, findByNameListsEveryFileOfTheNameWithItsSizeAndTime)
{
    sarnik::test::TempFolder temp;
    writeFile (temp.file ("Kit/Drums/Snare 01.WAV"), 10);
    writeFile (temp.file ("Kit/Loops/snare 01.wav"), 20);
    writeFile (temp.file ("Kit/Plus/a+b.wav"), 3);
    // The month of a juce::Time counts from 0, so this is the 5th of May. There are no
    // milliseconds, so the time also survives on file systems that keep whole seconds.
    const auto modified = juce::Time (2021, 4, 5, 6, 7, 8);
    // Has to happen before the index is built, since the test expects the index to report this
    // time.
    ASSERT_TRUE (temp.file ("Kit/Drums/Snare 01.WAV").setLastModificationTime (modified));
    auto index = indexOf ({ temp.file ("Kit").getFullPathName() });

    struct Case
    {
        const char* text;
        std::optional<std::int64_t> size;
        std::vector<juce::String> paths;
    };
    const auto drums = slashPath (temp.file ("Kit/Drums/Snare 01.WAV"));
    const auto loops = slashPath (temp.file ("Kit/Loops/snare 01.wav"));
    // Unlike findMatch, this lookup treats several candidates as a normal answer: without a size
    // both snares are listed. "a+b.wav" is found with the plus written plainly or as "%2B", but "a
    // b.wav" finds nothing, so a plus is never read as a space. An empty text gives an empty list.
    const Case cases[] = {
        { "C:/Old/Drums/snare 01.wav", 10, { drums } },
        { "file:///C:/Old/Drums/Snare%2001.wav", 10, { drums } },
        { "snare 01.wav", std::nullopt, { drums, loops } },
        { "snare 01.wav", 20, { loops } },
        { "snare 01.wav", -1, {} },
        { "file:///X/a+b.wav", std::nullopt, { slashPath (temp.file ("Kit/Plus/a+b.wav")) } },
        { "file:///X/a%2Bb.wav", std::nullopt, { slashPath (temp.file ("Kit/Plus/a+b.wav")) } },
        { "a b.wav", std::nullopt, {} },
        { "", std::nullopt, {} },
    };
    for (const auto& c : cases)
    {
        const auto found = index.findByName (c.text, c.size);
        EXPECT_TRUE (found.complete) << c.text;
        std::vector<juce::String> paths;
        for (const auto& candidate : found.list)
            paths.push_back (juce::String::fromUTF8 (candidate.path.c_str()));
        // The listing order inside one folder tree is the file system's.
        std::sort (paths.begin(), paths.end());
        // The expected lists are written in sorted order, "Drums" before "Loops", so they can be
        // compared with the sorted result.
        EXPECT_EQ (paths, c.paths) << c.text;
    }

    const auto one = index.findByName ("snare 01.wav", 10);
    // Fatal, because the next lines read the first element.
    ASSERT_EQ (one.list.size(), 1u);
    EXPECT_EQ (one.list[0].size, 10);
    EXPECT_EQ (one.list[0].modified, modified.toMilliseconds());
}

TEST (SampleFolderIndex, findByNameAnswersFromAnIncompleteIndexAndSaysSo)
{
    sarnik::test::TempFolder temp;
    writeFile (temp.file ("Samples/kick.wav"), 4);
    // The missing root comes first on purpose: it must not keep the walk from reaching the second
    // one.
    auto index = indexOf ({ temp.file ("NotThere").getFullPathName(), temp.file ("Samples").getFullPathName() });

    const auto found = index.findByName ("kick.wav", std::nullopt);
    EXPECT_FALSE (found.complete);
    ASSERT_EQ (found.list.size(), 1u);
    EXPECT_EQ (juce::String (found.list[0].path), slashPath (temp.file ("Samples/kick.wav")));
    // The same index that has just listed the file refuses to name it as the match.
    EXPECT_EQ (index.findMatch ("kick.wav", std::nullopt).status, SampleFolderMatch::notSearched);
}

TEST (SampleFolderIndex, sizeTextsReadAsDecimalDigitsOrMinusOne)
{
    struct Case
    {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Only digits are accepted, with -1 as the single exception; other signs, spaces, points and
    // exponents give no value. Leading zeros are allowed. The largest 64-bit number is still read,
    // and the next one gives no value instead of wrapping round to a negative size.
    const Case cases[] = {
        { "0", 0 },
        { "48000", 48000 },
        { "007", 7 },
        { "-1", -1 },
        { "9223372036854775807", std::numeric_limits<std::int64_t>::max() },
        { "9223372036854775808", std::nullopt },
        { "99999999999999999999999", std::nullopt },
        { "", std::nullopt },
        { "-2", std::nullopt },
        { "+5", std::nullopt },
        { " 5", std::nullopt },
        { "5.0", std::nullopt },
        { "1e3", std::nullopt },
        { "\xd9\xa3", std::nullopt }, // an Arabic-Indic digit is not a decimal digit here
    };
    for (const auto& c : cases)
        EXPECT_EQ (sarnik::parseIdText (utf8 (c.text)), c.value) << c.text;
}

namespace
{
/** Runs the check where folders with mode 000 cannot be opened: in this process
    when it is not root, else in a child that has given root up (root opens
    every folder). The check's result is the child's exit code. */
bool runWithoutRoot (const std::function<bool()>& check)
{
    // The effective user is what the system checks when a folder is opened, so that is the one
    // asked for here.
    if (::geteuid() != 0)
        return check();

    // The child gets a copy of this process, including the check and its captured paths. A gtest
    // failure recorded there would not reach the parent, so the check has to answer with a bool.
    const auto child = ::fork();
    if (child == 0)
    {
        // The group goes first, because after setuid the process would no longer be allowed to
        // change it. The child then leaves through _exit, which runs no destructors or exit
        // handlers, so it cannot clean up the temporary folder the parent is still using.
        const bool dropped = ::setgid (65534) == 0 && ::setuid (65534) == 0;
        ::_exit (dropped && check() ? 0 : 1);
    }
    int status = 0;
    // A failed fork (-1), a failed wait, a child ended by a signal and an exit code other than 0
    // all count as false. The order matters: status is valid only after waitpid has returned the
    // child.
    return child > 0 && ::waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace

TEST (SampleFolderIndex, onlyHiddenAndSystemFoldersMayBeUnreadableWithoutLeavingTheIndexIncomplete)
{
    sarnik::test::TempFolder temp;
    writeFile (temp.file ("Quiet/kick.wav"), 4);
    writeFile (temp.file ("Loud/kick.wav"), 4);
    for (const auto* locked : { "Quiet/.cache", "Quiet/$Recycle.Bin", "Quiet/System Volume Information", "Loud/Locked" })
    {
        // The file must be written while the folder is still open. It is there to be missed: were
        // a locked folder read after all, the count of 1 expected below would be too high.
        writeFile (temp.file (locked).getChildFile ("inside.wav"), 4);
        ASSERT_EQ (::chmod (temp.file (locked).getFullPathName().toRawUTF8(), 0), 0) << locked;
    }
    // The child that gives root up must still reach the folders and files above the locked ones.
    for (const auto* open : { "", "Quiet", "Loud" })
        ASSERT_EQ (::chmod (temp.file (open).getFullPathName().toRawUTF8(), 0755), 0);

    const auto quiet = temp.file ("Quiet").getFullPathName();
    const auto loud = temp.file ("Loud").getFullPathName();
    // The index is built inside the lambda, so the walk itself runs without root. An index built
    // out here and passed in could already have read the locked folders.
    EXPECT_TRUE (runWithoutRoot ([quiet]
                                 {
                                     auto index = indexOf ({ quiet });
                                     return index.isComplete() && index.fileCount() == 1
                                            && index.findMatch ("kick.wav", 4).status == SampleFolderMatch::found;
                                 }));
    EXPECT_TRUE (runWithoutRoot ([loud]
                                 {
                                     // "Locked" is neither hidden nor a system folder, so it might
                                     // hold samples the user expects to find. The index then
                                     // counts kick.wav but is incomplete, and findMatch refuses to
                                     // answer.
                                     auto index = indexOf ({ loud });
                                     return ! index.isComplete() && index.fileCount() == 1
                                            && index.findMatch ("kick.wav", 4).status == SampleFolderMatch::notSearched;
                                 }));

    // Gives the folders their permissions back; without them a process that is not root could not
    // empty and remove them.
    for (const auto* locked : { "Quiet/.cache", "Quiet/$Recycle.Bin", "Quiet/System Volume Information", "Loud/Locked" })
        ::chmod (temp.file (locked).getFullPathName().toRawUTF8(), 0755);
}
