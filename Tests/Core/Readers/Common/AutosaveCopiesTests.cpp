// Copies recognised from their paths: Studio One history and autosave songs,
// numbered autosaves, and the owner each copy names; as written text paths in
// both separator styles and as the full paths of files laid out in a folder.

#include "Core/Readers/Common/AutosaveCopies.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sarnik;
using sarnik::test::TempFolder;

namespace
{
const std::string stamp = " 20240101-120000";

TEST (AutosaveCopies, NameHelpersFollowTheirByteRules)
{
    EXPECT_EQ (fileNameOf ("C:\\Music/Song\\Song.song"), "Song.song");
    EXPECT_EQ (fileNameOf ("Song.song"), "Song.song");
    EXPECT_EQ (fileNameOf ("Music/"), "");

    // Only ASCII letters change; UTF-8 bytes of other letters stay as they are.
    EXPECT_EQ (lowerCase ("AutoSAVES \xC3\x84Z"), "autosaves \xC3\x84z");

    EXPECT_TRUE (hasSongExtension ("Song.song"));
    EXPECT_TRUE (hasSongExtension ("Song.SONG"));
    EXPECT_TRUE (hasSongExtension (".song"));
    EXPECT_FALSE (hasSongExtension ("Song.song.bak"));
    EXPECT_FALSE (hasSongExtension ("Song"));
    EXPECT_FALSE (hasSongExtension ("Songsong"));

    EXPECT_EQ (fileStem ("Song (2).song"), "Song (2)");
    EXPECT_EQ (fileStem ("Beat.autosave 3.mdproject"), "Beat.autosave 3");
    EXPECT_EQ (fileStem ("README"), "README");
    EXPECT_EQ (fileStem (".song"), ".song");
    EXPECT_EQ (fileStem ("Song."), "Song");

    EXPECT_TRUE (isAllDigits ("0123456789"));
    EXPECT_FALSE (isAllDigits (""));
    EXPECT_FALSE (isAllDigits ("12a"));
}

TEST (AutosaveCopies, AutosaveCounterIsDigitsOrTwoDigitRunsAroundOneSpace)
{
    const struct
    {
        const char* text;
        bool counter;
    } cases[] = {
        {"3", true},   {"3 12", true}, {"007", true}, {"", false},      {"3 ", false},
        {" 3", false}, {"3 a", false}, {"x", false},  {"3 1 2", false}, {"3  1", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (isAutosaveCounter (c.text), c.counter) << '"' << c.text << '"';
}

TEST (AutosaveCopies, AutosavedBaseNameNeedsTheWholeStampAndSomethingBeforeIt)
{
    const struct
    {
        std::string stem;
        std::string base;
    } cases[] = {
        {"My Song" + stamp + " (Autosaved)", "My Song"},
        {"X" + stamp + " (Autosaved)", "X"},
        {stamp + " (Autosaved)", ""},             // exactly 28 characters
        {"Song (Autosaved)", ""},                 // no stamp
        {"Song 2024010-1120000 (Autosaved)", ""}, // "-" out of place
        {"Song 20240101-12000x (Autosaved)", ""}, // a letter among the digits
        {"Song_20240101-120000 (Autosaved)", ""}, // no space before the stamp
        {"Song" + stamp + " (autosaved)", ""},    // suffix compared exactly
        {"Song" + stamp + " (Autosaved) 2", ""},
    };

    for (const auto& c : cases)
        EXPECT_EQ (autosavedBaseName (c.stem), c.base) << c.stem;
}

struct PathCase
{
    std::string path;
    std::string copyKey;
    std::string ownerKey;
    bool historyCopy;
    bool songAutosave;
};

void expectCase (const PathCase& c)
{
    const auto keys = songAutosaveInfo (c.path);
    EXPECT_EQ (keys.copyKey, c.copyKey) << c.path;
    EXPECT_EQ (keys.ownerKey, c.ownerKey) << c.path;
    EXPECT_EQ (isStudioOneHistoryCopy (c.path), c.historyCopy) << c.path;
    EXPECT_EQ (isSongAutosave (c.path), c.songAutosave) << c.path;
}

TEST (AutosaveCopies, KeysOfWrittenPathsInBothSeparatorStyles)
{
    const auto autosaved = "Song" + stamp + " (Autosaved)";

    const PathCase cases[] = {
        {"C:/Music/Song/Song.song", "C:/Music/Song/Song", "", false, false},
        {"C:/Music/Song/History/Song (2).song", "C:/Music/Song/History/Song (2)", "C:/Music/Song/Song", true, false},
        {"C:/Music/Song/History/" + autosaved + ".song", "C:/Music/Song/History/" + autosaved, "C:/Music/Song/Song",
         true, true},
        {"C:/Music/Beat/Autosaves/Beat.autosave 3.mdproject", "C:/Music/Beat/Autosaves/Beat.autosave 3",
         "C:/Music/Beat/Beat", false, false},
        {"C:/Music/Beat/Backup/Beat.autosave 3.mdproject", "C:/Music/Beat/Backup/Beat.autosave 3", "", false, false},

        // Windows separators stay in the folder; the key joins with "/", so a
        // copy's owner key meets its owner's copy key.
        {"C:\\Music\\Song\\Song.song", "C:\\Music\\Song/Song", "", false, false},
        {"C:\\Music\\Song\\History\\Song (2).song", "C:\\Music\\Song\\History/Song (2)", "C:\\Music\\Song/Song", true,
         false},
        {"C:\\Music\\Beat\\AUTOSAVES\\Beat.autosave 3 7.als", "C:\\Music\\Beat\\AUTOSAVES/Beat.autosave 3 7",
         "C:\\Music\\Beat/Beat", false, false},
        {"C:\\Music/Beat\\autoSaves/Beat.autosave 1.als", "C:\\Music/Beat\\autoSaves/Beat.autosave 1",
         "C:\\Music/Beat/Beat", false, false},

        // No separator: empty folder. A top-level "History" or "Autosaves"
        // folder has nothing above it.
        {"Song.song", "/Song", "", false, false},
        {autosaved + ".song", "/" + autosaved, "", false, true},
        {"History/Song (2).song", "History/Song (2)", "/Song", true, false},
        {"Autosaves/Beat.autosave 3.als", "Autosaves/Beat.autosave 3", "", false, false},
        {"", "/", "", false, false},
        {"Music/", "Music/", "", false, false},
        // A name that is all extension is its own stem.
        {"C:/Music/Song/History/.song", "C:/Music/Song/History/.song", "", true, false},
        {"C:/Music/Song/History/.Song.song", "C:/Music/Song/History/.Song", "", true, false},
    };

    for (const auto& c : cases)
        expectCase (c);
}

TEST (AutosaveCopies, KeysOfFilesLaidOutInAFolder)
{
    TempFolder temp;
    const auto root = temp.folder.getFullPathName().toStdString();
    const auto autosaved = "Song" + stamp + " (Autosaved)";

    // Paths below the root; keys are written relative to it and get the root's
    // path in front, as the folder scan hands them over.
    const PathCase cases[] = {
        {"Song/Song.song", "Song/Song", "", false, false},
        {"Song/History/Song (2).song", "Song/History/Song (2)", "Song/Song", true, false},
        {"Song/History/" + autosaved + ".song", "Song/History/" + autosaved, "Song/Song", true, true},
        {"Song/History/Song (a (b)).song", "Song/History/Song (a (b))", "Song/Song", true, false},
        {"Song/History/Song(2).song", "Song/History/Song(2)", "", true, false},
        {"Song/History/Song (2.song", "Song/History/Song (2", "", true, false},
        {"Song/History/Song (2)).song", "Song/History/Song (2))", "", true, false},
        {"Song/History/(2).song", "Song/History/(2)", "", true, false},
        {"Song/History/Notes (2).txt", "Song/History/Notes (2)", "", false, false},
        {"Song/History/Song (2).SONG", "Song/History/Song (2)", "Song/Song", true, false},
        // The stamp alone is no autosave name; the final group still names an owner.
        {"Song/History/" + stamp + " (Autosaved).song", "Song/History/" + stamp + " (Autosaved)", "Song/" + stamp, true,
         false},
        // "History" is compared exactly.
        {"Song/history/Song (2).song", "Song/history/Song (2)", "", false, false},
        {"Song/HISTORY/Song (2).song", "Song/HISTORY/Song (2)", "", false, false},
        // Autosave songs are recognised in any folder.
        {"Song/" + autosaved + ".song", "Song/" + autosaved, "", false, true},
        {"Song/Song (Autosaved).song", "Song/Song (Autosaved)", "", false, false},

        {"Beat/Beat.mdproject", "Beat/Beat", "", false, false},
        {"Beat/Autosaves/Beat.autosave 3.mdproject", "Beat/Autosaves/Beat.autosave 3", "Beat/Beat", false, false},
        {"Beat/AUTOSAVES/Beat.autosave 3 7.mdproject", "Beat/AUTOSAVES/Beat.autosave 3 7", "Beat/Beat", false, false},
        {"Beat/Autosaves/Beat.autosave x.mdproject", "Beat/Autosaves/Beat.autosave x", "", false, false},
        {"Beat/Autosaves/Beat.autosave 3 .mdproject", "Beat/Autosaves/Beat.autosave 3 ", "", false, false},
        {"Beat/Autosaves/.autosave 3.mdproject", "Beat/Autosaves/.autosave 3", "", false, false},
        {"Beat/Autosaves/Beat.autosave3.mdproject", "Beat/Autosaves/Beat.autosave3", "", false, false},
        {"Beat/Autosaves/Beat.als.autosave 2.autosave 5.als", "Beat/Autosaves/Beat.als.autosave 2.autosave 5",
         "Beat/Beat.als.autosave 2", false, false},
        {"Beat/Autosaves/Song (2).song", "Beat/Autosaves/Song (2)", "", false, false},
        {"Beat/Backup/Beat.autosave 3.mdproject", "Beat/Backup/Beat.autosave 3", "", false, false},
        {"Beat/Autosaves/old/Beat.autosave 3.mdproject", "Beat/Autosaves/old/Beat.autosave 3", "", false, false},
    };

    for (const auto& c : cases)
    {
        const auto file = temp.file (c.path);
        ASSERT_TRUE (file.create().wasOk()) << c.path;

        const auto full = file.getFullPathName().toStdString();
        ASSERT_EQ (full, root + "/" + c.path);
        expectCase ({full, root + "/" + c.copyKey, c.ownerKey.empty() ? "" : root + "/" + c.ownerKey, c.historyCopy,
                     c.songAutosave});
    }

    // Each recognised copy names its owner by the owner's own copy key.
    const auto copyKeyOf = [&temp] (const char* path)
    { return songAutosaveInfo (temp.file (path).getFullPathName().toStdString()).copyKey; };
    const auto ownerKeyOf = [&temp] (const std::string& path)
    { return songAutosaveInfo (temp.file (path).getFullPathName().toStdString()).ownerKey; };

    EXPECT_EQ (ownerKeyOf ("Song/History/Song (2).song"), copyKeyOf ("Song/Song.song"));
    EXPECT_EQ (ownerKeyOf ("Song/History/" + autosaved + ".song"), copyKeyOf ("Song/Song.song"));
    EXPECT_EQ (ownerKeyOf ("Beat/Autosaves/Beat.autosave 3.mdproject"), copyKeyOf ("Beat/Beat.mdproject"));
}
} // namespace
