// The master file search over real folders: the name rules in their order,
// the claims of other projects, the master subfolders, the user's stored
// choice, and a folder that cannot be listed.

#include "Core/Update/Store/MasterFileSearch.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace sarnik;
using sarnik::test::TempFolder;

namespace
{
/** Makes the files (a trailing "/" makes a folder) and searches for the project. */
MasterSearchResult searchIn (const std::vector<const char*>& entries, const char* project)
{
    // The folder belongs to this one call, so the reported path is checked against it here, and
    // callers compare only status, name and how.
    TempFolder temp;
    for (const auto* entry : entries)
    {
        const juce::String text (entry);
        const auto file = temp.file (text);
        if (text.endsWithChar ('/'))
            EXPECT_TRUE (file.createDirectory().wasOk());
        else
        {
            // An entry such as "Bounces/Song 2.wav" needs its folder first. If that cannot be
            // made, the write below fails and reports it.
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (file.replaceWithText ("x"));
        }
    }
    auto result = findMasterFilesForExport (temp.file (project), {});
    // The name of a hit is relative to the project folder, with "/" between its parts, so
    // resolving it there must give the full path that the search reports.
    if (result.status == MasterSearchResult::found)
    {
        EXPECT_EQ (result.path, temp.file (result.name).getFullPathName());
    }
    return result;
}
} // namespace

TEST (MasterFileSearch, theNameRulesChooseInTheirOrder)
{
    struct Case
    {
        std::vector<const char*> entries;
        const char* project;
        // Relative to the project folder, as in "Bounces/Song 2.wav". An empty name means that
        // nothing may be chosen, and the expected status is derived from it.
        const char* name;
        // 1 is sameName, 2 is nameWithMasterWordOrVersion, and 3 is a master without the project's
        // name in it. Rows that find nothing expect 1 as well, so how says something only together
        // with the status found.
        int how;
    };
    // A tie gives no answer: Bounces/Song.wav and Mixdown/Song.wav leave the choice open until
    // Song final.wav in the project folder settles it. Between extensions the rank decides, so
    // Song.wav goes before Song.mp3. A longer project name claims its files: beside Song
    // Remix.als, "Song Remix master.wav" is not Song's. Final mix.wav, which lacks the project's
    // name, is taken for Track.als, but not once Other.flp or Renders/Master.wav lies there too.
    const Case cases[] = {
        { { "Song.als", "Song.mp3", "Song.wav" }, "Song.als", "Song.wav", 1 },
        { { "Song.als", "Song Master.wav" }, "Song.als", "Song Master.wav", 2 },
        { { "Song.als", "Song Master Stems.wav" }, "Song.als", "", 1 },
        { { "Song.als", "Song Remix.als", "Song Remix master.wav" }, "Song.als", "", 1 },
        { { "Song.als", "Song Remix.logicx/", "Song Remix master.wav" }, "Song.als", "", 1 },
        { { "Song.als", "song.wav" }, "Song.als", "", 1 },
        { { "Song.als", "Bounces/Song 2.wav" }, "Song.als", "Bounces/Song 2.wav", 2 },
        { { "Song.als", "bounces/Song_01.aif" }, "Song.als", "bounces/Song_01.aif", 2 },
        { { "Song.als", "Bounces/Song.wav", "Mixdown/Song.wav" }, "Song.als", "", 1 },
        { { "Song.als", "Bounces/Song.wav", "Mixdown/Song.wav", "Song final.wav" }, "Song.als", "Song final.wav", 2 },
        { { "Song.als", "Bounces/Song.flac", "Bounces/Song.wav" }, "Song.als", "Bounces/Song.wav", 1 },
        { { "Song.als", "Exports/Song v2.wav" }, "Song.als", "", 1 },
        { { "Song.als", "Exports/Song - Mixdown.wav" }, "Song.als", "Exports/Song - Mixdown.wav", 2 },
        { { "Track.als", "Final mix.wav" }, "Track.als", "Final mix.wav", 3 },
        { { "Track.als", "Other.flp", "Final mix.wav" }, "Track.als", "", 1 },
        { { "Track.als", "Final mix.wav", "Renders/Master.wav" }, "Track.als", "", 1 },
        { { "Song.als", "Songbook.wav" }, "Song.als", "", 1 },
        { { "Song.als", "Song.txt", ".wav", "Deep/Song.wav" }, "Song.als", "", 1 },
        // A longer project name claims only where its word ends.
        { { "Song.als", "Song Remix.als", "Song Remixed master.wav" }, "Song.als", "Song Remixed master.wav", 2 },
        { { "Song.als", "Song Remix.als", "Song Remix 2.als", "Bounces/Song Remix 2 final.wav" }, "Song.als", "", 1 },
        { { "Song Remix.als", "Song.als", "Song Remix master.wav" }, "Song Remix.als", "Song Remix master.wav", 2 },
        { { "Track.als", "Track.flp", "Final mix.wav" }, "Track.als", "", 1 },
        // Extensions in any letter case, among many other files; one that is not ASCII is no audio.
        { { "Song.als", "Song.AIFF", "Song.Wav", "Song.txt", "Notes.md" }, "Song.als", "Song.Wav", 1 },
        { { "Track.als", "Other.FLP", "Final mix.wav" }, "Track.als", "", 1 },
        { { "Song.als", "Song.w\xc3\xa4v" }, "Song.als", "", 1 },
    };
    for (const auto& c : cases)
    {
        const auto result = searchIn (c.entries, c.project);
        const juce::String expected (c.name);
        // Names the failing row by its files, since the table has no titles.
        SCOPED_TRACE (juce::StringArray (c.entries.data(), (int) c.entries.size()).joinIntoString (", ").toStdString());
        EXPECT_EQ (result.status, expected.isEmpty() ? MasterSearchResult::noneFound : MasterSearchResult::found);
        EXPECT_EQ (result.name, expected);
        EXPECT_EQ (result.how, c.how);
    }
}

TEST (MasterFileSearch, aStoredChoiceWinsWhileItExistsAndAnUnlistableFolderSaysSo)
{
    TempFolder temp;
    ASSERT_TRUE (temp.file ("Song.als").replaceWithText ("x"));
    ASSERT_TRUE (temp.file ("Song.wav").replaceWithText ("x"));
    // Neither the name Take.wav nor the folder Elsewhere fits a rule for Song.als, so this file
    // can only come from the stored choice. Song.wav lies ready as the answer the rules would
    // give.
    const auto chosen = temp.file ("Elsewhere/Take.wav");
    chosen.getParentDirectory().createDirectory();
    ASSERT_TRUE (chosen.replaceWithText ("x"));

    auto result = findMasterFilesForExport (temp.file ("Song.als"), chosen.getFullPathName());
    EXPECT_EQ (result.status, MasterSearchResult::found);
    EXPECT_EQ (result.how, MasterSearchResult::storedChoice);
    // A stored choice is reported by its bare file name, although it lies in a subfolder, unlike a
    // hit in a master subfolder.
    EXPECT_EQ (result.name, "Take.wav");
    EXPECT_EQ (result.path, chosen.getFullPathName());

    // Two choices that no longer hold: a file that does not exist, and a path that exists but is a
    // folder. Both must fall back to the name rules, which find Song.wav.
    for (const auto& gone : { temp.file ("gone.wav").getFullPathName(), temp.file ("Elsewhere").getFullPathName() })
    {
        result = findMasterFilesForExport (temp.file ("Song.als"), gone);
        EXPECT_EQ (result.how, MasterSearchResult::sameName) << gone;
        EXPECT_EQ (result.name, "Song.wav") << gone;
    }

    // On POSIX a backslash is part of the project's name.
    ASSERT_TRUE (temp.file ("back\\slash.als").replaceWithText ("x"));
    // A search that cut the name at the backslash would look for slash.wav and miss this file.
    ASSERT_TRUE (temp.file ("back\\slash.wav").replaceWithText ("x"));
    result = findMasterFilesForExport (temp.file ("back\\slash.als"), {});
    EXPECT_EQ (result.how, MasterSearchResult::sameName);
    EXPECT_EQ (result.name, "back\\slash.wav");

    // A folder that cannot be listed is told apart from one without a master, which would be
    // noneFound. Name and path stay empty.
    result = findMasterFilesForExport (temp.file ("No Folder/Song.als"), {});
    EXPECT_EQ (result.status, MasterSearchResult::folderNotReadable);
    EXPECT_EQ (result.name, "");
    EXPECT_EQ (result.path, "");

    // Only the project folder and its master subfolders are listed, each once per lister.
    int listed = 0;
    findMasterForProject (temp.file ("Song.als"), {},
                          [&listed] (const juce::File& folder)
                          {
                              ++listed;
                              return listAndIndexFolder (folder);
                          });
    // Elsewhere exists by now, but it is no master subfolder, so the project folder is the one
    // listing asked for.
    EXPECT_EQ (listed, 1);
}

TEST (MasterFileSearch, listingsHoldPlainFilesAndFoldersButNoLinks)
{
    TempFolder temp;
    // Made in reverse order, so that the expected "a.wav", "b.wav" shows sorting rather than the
    // order of creation.
    ASSERT_TRUE (temp.file ("b.wav").replaceWithText ("x"));
    ASSERT_TRUE (temp.file ("a.wav").replaceWithText ("x"));
    ASSERT_TRUE (temp.file ("Bounces").createDirectory().wasOk());
    ASSERT_TRUE (temp.file ("MIXDOWN").createDirectory().wasOk());
    ASSERT_TRUE (temp.file ("Samples").createDirectory().wasOk());
    // JUCE calls this on the target and takes the link to make as the argument. The target is a
    // real audio file, so link.wav can be left out only because it is a link.
    ASSERT_TRUE (temp.file ("a.wav").createSymbolicLink (temp.file ("link.wav"), true));

    const auto listing = listFolderEntries (temp.folder);
    EXPECT_TRUE (listing.ok);
    EXPECT_EQ (listing.files, juce::StringArray ("a.wav", "b.wav"));
    EXPECT_EQ (listing.folders, juce::StringArray ("Bounces", "MIXDOWN", "Samples"));
    // Letter case does not matter for the match, but the folder keeps the spelling it has on disk.
    // Samples is a plain folder and drops out.
    EXPECT_EQ (masterSubfolders (listing), juce::StringArray ("Bounces", "MIXDOWN"));
    EXPECT_FALSE (listFolderEntries (temp.file ("a.wav")).ok);

    // A lower rank is preferred, which is why Song.wav beats Song.mp3 above. -1 means no audio
    // file: ".wav" has no name before its extension, and "wav" has no extension.
    EXPECT_EQ (audioExtensionRank ("x.WAV"), 0);
    EXPECT_EQ (audioExtensionRank ("x.ogg"), 6);
    EXPECT_EQ (audioExtensionRank (".wav"), -1);
    EXPECT_EQ (audioExtensionRank ("wav"), -1);
    EXPECT_TRUE (isOtherProjectFile ("Beat.FLP"));
    EXPECT_FALSE (isOtherProjectFile (".als"));
    EXPECT_TRUE (hasMasterWord ("My REMIX"));
    // A bare number is no master word. "Bounces/Song 2.wav" is still found above, because a
    // version after the project's name counts by itself.
    EXPECT_FALSE (hasMasterWord ("Song 2"));
}

TEST (MasterFileSearch, projectsOfOneFolderShareItsListingAndEachFindsItsOwnMixdown)
{
    // As exports and downloads lie: hundreds of projects beside their mixdowns in one folder.
    TempFolder temp;
    constexpr int projects = 300;
    for (int i = 0; i < projects; ++i)
    {
        ASSERT_TRUE (temp.file ("Song " + juce::String (i) + ".rpp").replaceWithText ("x"));
        const auto name = "Song " + juce::String (i);
        // Projects come in threes: Song 0 has "Song 0 master.wav", Song 1 has "Song 1.flac", and
        // Song 2 has no mixdown of its own, but a neighbour project "Song 2 Remix" that has one.
        // Names such as "Song 12 master.wav" also begin with "Song 1" and must not be taken for
        // it.
        if (i % 3 == 2)
        {
            ASSERT_TRUE (temp.file (name + " Remix.rpp").replaceWithText ("x"));
            ASSERT_TRUE (temp.file (name + " Remix master.wav").replaceWithText ("x"));
        }
        else
            ASSERT_TRUE (temp.file (name + (i % 3 == 0 ? " master.wav" : ".flac")).replaceWithText ("x"));
    }
    std::map<juce::String, SharedListing> cache;
    int listed = 0;
    const FolderLister lister = [&] (const juce::File& folder)
    {
        auto& known = cache[folder.getFullPathName()];
        // A new map entry starts as a null pointer, so null means not listed yet. The reference
        // stays valid while the map grows.
        if (known == nullptr)
        {
            ++listed;
            known = listAndIndexFolder (folder);
        }
        return known;
    };
    for (int i = 0; i < projects; ++i)
    {
        const auto name = "Song " + juce::String (i);
        const auto result = findMasterForProject (temp.file (name + ".rpp"), {}, lister);
        SCOPED_TRACE (name.toStdString());
        // "Song 2 Remix master.wav" belongs to the project "Song 2 Remix", not to "Song 2".
        if (i % 3 == 2)
        {
            EXPECT_EQ (result.status, MasterSearchResult::noneFound);
            EXPECT_EQ (findMasterForProject (temp.file (name + " Remix.rpp"), {}, lister).name, name + " Remix master.wav");
            continue;
        }
        EXPECT_EQ (result.name, name + (i % 3 == 0 ? " master.wav" : ".flac"));
        EXPECT_EQ (result.how, i % 3 == 0 ? MasterSearchResult::nameWithMasterWordOrVersion : MasterSearchResult::sameName);
    }
    // 300 projects and 100 remixes make 400 searches over the same folder, and the cache answers
    // them all from the first listing. The folder has no master subfolders that would add to the
    // count.
    EXPECT_EQ (listed, 1);
}
