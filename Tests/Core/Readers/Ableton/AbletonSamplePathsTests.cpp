/*
 * Checks how a sample reference from an Ableton set is matched against a list of known files. The
 * order is the expected relative path, then the stored hints whose file size agrees, then files in
 * the project named like the sample plus a number. The first tests pin down single rules with
 * handmade lists. The last one compares the resolver on random lists with a plain walk over the
 * same files, so a change to the rules has to be made in that walk too.
 */
#include "Core/Readers/Ableton/AbletonSamplePaths.h"

#include "Core/Readers/Ableton/AbletonSampleRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

using sarnik::AbletonLibraryFolders;
using sarnik::KnownFile;
using sarnik::PendingAudioClip;
using sarnik::SampleResolution;

namespace
{
const char* const root = "/Music/Song Project";

// The defaults describe a reference of type 3 and size 100 that counts from the project root.
// Tests override single fields to isolate one rule.
PendingAudioClip reference (std::optional<std::string> relative, std::optional<std::string> size = "100",
                            std::optional<std::string> type = "3")
{
    PendingAudioClip clip;
    clip.relativerPfad = std::move (relative);
    clip.originalGroesse = std::move (size);
    clip.relativerPfadtyp = std::move (type);
    clip.projektwurzel = root;
    return clip;
}

// A failed size check does not leave this function, since the fatal ASSERT form needs a void
// return type. at() then throws on an empty result instead of reading past its end.
SampleResolution resolveOne (const PendingAudioClip& clip, const std::vector<KnownFile>& files,
                             const AbletonLibraryFolders& libraries = {})
{
    const auto results = sarnik::resolveAbletonSamplePath ({clip}, files, libraries);
    EXPECT_EQ (results.size(), 1u);
    return results.at (0);
}

// Joins state, path and evidence so that one comparison covers all three. An empty path shows up
// as two blanks between the bars.
std::string outcome (const SampleResolution& result)
{
    return result.state + " | " + result.path + " | " + result.evidence;
}
} // namespace

TEST (AbletonSamplePaths, ExpectedRelativePathWinsWithoutComparingTheSize)
{
    // The listed size is 7 and the reference says 100, yet the file is taken: a hit on the
    // expected path is not checked for size. The "./" is dropped before comparing.
    const auto result = resolveOne (reference ("Samples/./Kick.wav"), {{"/Music/Song Project/Samples/Kick.wav", 7}});
    EXPECT_EQ (outcome (result), "zu_pruefen | /Music/Song Project/Samples/Kick.wav | erwarteter relativer Pfad");
    EXPECT_FALSE (result.storedPath);
    EXPECT_FALSE (result.header || result.candidate || result.chosenByHand);
}

TEST (AbletonSamplePaths, DirectHintsAreTriedInOrderAndNeedTheSize)
{
    AbletonLibraryFolders libraries{"D:/Ableton/User Library",
                                    "C:/ProgramData/Ableton/Live 12 Suite/Resources/Core Library"};
    const std::vector<KnownFile> files{
        {"C:/Old/Kick.wav", 100},
        {"C:/Data/Kick.wav", 100},
        {"D:/Ableton/User Library/Drums/Kick.wav", 100},
        {"C:/ProgramData/Ableton/Live 12 Suite/Resources/Core Library/Drums/Kick.wav", 100},
        {"/Users/me/Kick.wav", 100},
    };

    // The stored size "0100" has to match a file of 100 bytes, so leading zeros are dropped. Type
    // 6 leaves no expected path in the project, which lets the hints decide. The steps below
    // disable one hint after another to show which one comes next.
    auto clip = reference ("Drums/Kick.wav", "0100", "6");
    clip.originalPfad = "C:/Old/Kick.wav";
    clip.dataPfad = "C:/Data/Kick.wav";
    clip.suchhinweisPfad = "/Users/me/Kick.wav";
    auto result = resolveOne (clip, files, libraries);
    EXPECT_EQ (outcome (result), "zu_pruefen | C:/Old/Kick.wav | gespeicherter voller Pfad, Groesse 100");
    EXPECT_EQ (result.storedPath, "C:/Old/Kick.wav");

    clip.originalPfad = "C:/Elsewhere/Kick.wav";
    EXPECT_EQ (outcome (resolveOne (clip, files, libraries)),
               "zu_pruefen | C:/Data/Kick.wav | gespeicherter Windows-Pfad aus Data, Groesse 100");
    clip.dataPfad.reset();
    EXPECT_EQ (outcome (resolveOne (clip, files, libraries)),
               "zu_pruefen | D:/Ableton/User Library/Drums/Kick.wav | Ableton-Bibliothek, Groesse 100");

    clip.relativerPfadtyp = "5";
    clip.packId = "www.ableton.com/0";
    EXPECT_EQ (outcome (resolveOne (clip, files, libraries)),
               "zu_pruefen | C:/ProgramData/Ableton/Live 12 Suite/Resources/Core Library/Drums/Kick.wav"
               " | Ableton-Bibliothek, Groesse 100");

    // Another pack id gives no library path, so the last hint, suchhinweisPfad, gets its turn.
    clip.packId = "www.ableton.com/123";
    EXPECT_EQ (outcome (resolveOne (clip, files, libraries)),
               "zu_pruefen | /Users/me/Kick.wav | Live-10-Pfadhinweis, Groesse 100");

    // No listed file has 101 bytes, so every hint fails. As a type 5 path does not count from the
    // project, the numbered name search is not reached either.
    clip.originalGroesse = "101";
    EXPECT_EQ (outcome (resolveOne (clip, files, libraries)),
               "nicht_zugaenglich |  | relativer Pfad zaehlt ab einer Ableton-Bibliothek (Typ 5)");
}

TEST (AbletonSamplePaths, OnlyTheFirstEntryOfAPathCounts)
{
    auto clip = reference ("/Abs/Kick.wav");
    clip.originalPfad = "C:/Old/Kick.wav";
    // The second entry has the right size, but the lookup stops at the first one for that path,
    // whose 5 bytes do not match 100. The absolute relative path gives no expected path to fall
    // back on.
    EXPECT_EQ (resolveOne (clip, {{"C:/Old/Kick.wav", 5}, {"C:/Old/Kick.wav", 100}}).state, "nicht_zugaenglich");
}

TEST (AbletonSamplePaths, StoredPathWithoutAnySizeIsNotTaken)
{
    const std::vector<KnownFile> files{{"C:/Old/Kick.wav", 100}};
    auto clip = reference ("Samples/Kick.wav", std::nullopt);
    clip.originalPfad = "C:/Old/Kick.wav";
    // A stored path cannot be confirmed without a size, even though the file is listed. The
    // outcome then depends on the relative path: present, it leads to a search that finds nothing;
    // removed, there is no place in the project to look at.
    EXPECT_EQ (outcome (resolveOne (clip, files)), "nicht_gefunden |  | erwarteter Pfad und Kandidat fehlen");
    clip.relativerPfad.reset();
    EXPECT_EQ (outcome (resolveOne (clip, files)),
               "nicht_zugaenglich |  | kein relativer Pfad innerhalb der Projektwurzel");
}

TEST (AbletonSamplePaths, SizeZeroFindsOnlyNumberedEmptyFiles)
{
    auto clip = reference ("Samples/Kick.wav", "000");
    clip.originalPfad = "C:/Old/Kick.wav";
    // "000" means size 0. Two empty files agree in size by chance too easily for a stored path to
    // count, but a numbered name inside the project is still offered as a candidate.
    const auto result = resolveOne (clip, {{"C:/Old/Kick.wav", 0}, {"/Music/Song Project/Other/Kick-3.wav", 0}});
    EXPECT_EQ (outcome (result), "kandidat | /Music/Song Project/Other/Kick-3.wav | Name mit -Ziffern und Groesse 0");
}

TEST (AbletonSamplePaths, NumberedNameCandidates)
{
    // Each entry misses at least one condition: no number, different case in the base name, a
    // letter after the digits, no digits, an .asd file, a wrong size, a place outside the project,
    // another extension or none at all.
    const std::vector<KnownFile> noise{
        {"/Music/Song Project/Kick.wav", 100},       {"/Music/Song Project/kick-2.wav", 100},
        {"/Music/Song Project/Kick-2b.wav", 100},    {"/Music/Song Project/Kick-.wav", 100},
        {"/Music/Song Project/Kick-1.wav.asd", 100}, {"/Music/Song Project/Kick-1.WAV.ASD", 100},
        {"/Music/Song Project/Kick-4.wav", 99},      {"/Music/Other/Kick-5.wav", 100},
        {"/Music/Song Project/Kick-6.aif", 100},     {"/Music/Song Project/Kick-7", 100},
    };
    const auto clip = reference ("Samples/Kick.wav");
    EXPECT_EQ (resolveOne (clip, noise).state, "nicht_gefunden");

    auto one = noise;
    // The extension may differ in case, the number may have leading zeros and the file may lie in
    // any folder below the project root.
    one.push_back ({"/Music/Song Project/Samples/Processed/Kick-0015.WAV", 100});
    EXPECT_EQ (outcome (resolveOne (clip, one)),
               "kandidat | /Music/Song Project/Samples/Processed/Kick-0015.WAV | Name mit -Ziffern und Groesse 100");

    auto two = one;
    // With two matches no path is chosen; the evidence gives just their number.
    two.push_back ({"/Music/Song Project/Kick-2.wav", 100});
    EXPECT_EQ (outcome (resolveOne (clip, two)), "mehrdeutig |  | 2 Kandidaten mit Name und Groesse");
}

TEST (AbletonSamplePaths, ExpectedSizeRules)
{
    struct Case
    {
        std::optional<std::string> original, search;
        std::string expected;
    };
    // The search size is used only when the original size is absent. A present but unusable value,
    // such as "" or "12a", gives no size at all even though 77 is at hand.
    for (const auto& c :
         {Case{"0012", "5", "12"}, Case{"000", std::nullopt, "0"}, Case{std::nullopt, "77", "77"}, Case{"", "77", ""},
          Case{"12a", "77", ""}, Case{"-1", std::nullopt, ""}, Case{std::nullopt, std::nullopt, ""}})
    {
        PendingAudioClip clip;
        clip.originalGroesse = c.original;
        clip.suchGroesse = c.search;
        EXPECT_EQ (sarnik::expectedSampleSize (clip), c.expected)
            << c.original.value_or ("-") << "/" << c.search.value_or ("-");
    }
}

TEST (AbletonSamplePaths, RelativePathsThatLeaveTheProjectNeedType1)
{
    const std::vector<KnownFile> files{{"/Music/Song Project/Kick.wav", 100}};
    // The path would end up inside the project again, but for type 3 a ".." step is refused before
    // that is considered. Type 1 permits it.
    EXPECT_EQ (resolveOne (reference ("Samples/../Kick.wav"), files).state, "nicht_zugaenglich");
    EXPECT_EQ (outcome (resolveOne (reference ("Samples/../Kick.wav", "100", "1"), files)),
               "zu_pruefen | /Music/Song Project/Kick.wav | erwarteter relativer Pfad");
    // Two steps lead from "/Music/Song Project" up to "/", and the two left over have no effect
    // there.
    EXPECT_EQ (sarnik::expectedRelativePath (reference ("../../../../x.wav", "1", "1")), "/x.wav");
    EXPECT_EQ (sarnik::expectedRelativePath (reference ("/Users/a/Kick.wav")), "");
    EXPECT_EQ (sarnik::expectedRelativePath (reference ("", "1")), "");
    EXPECT_EQ (sarnik::expectedRelativePath (reference ("Kick.wav", "1", "6")), "");
    auto rootless = reference ("Samples/Kick.wav");
    rootless.projektwurzel.clear();
    EXPECT_EQ (sarnik::expectedRelativePath (rootless), "Samples/Kick.wav");
}

TEST (AbletonSamplePaths, NormalisingSlashPaths)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Steps above "/" are dropped, while in a relative path they are kept, as in "../b". A drive
    // letter is treated like an ordinary folder: in "C:/../.." the first step removes "C:" and the
    // second one remains.
    for (const auto& c :
         {Case{"a//b/./c", "a/b/c"}, Case{"a/../../b", "../b"}, Case{"../../a", "../../a"}, Case{"/../a/b/..", "/a"},
          Case{"C:/x/../y", "C:/y"}, Case{"C:/../..", ".."}, Case{"", ""}, Case{"/", "/"}})
        EXPECT_EQ (sarnik::normalizeSlashPath (c.in), c.out) << c.in;
}

TEST (AbletonSamplePaths, LibraryRelativeReferenceWithoutLibrary)
{
    // The listed path equals the relative path letter for letter, but without a library folder it
    // must not be matched as it stands.
    const auto result = resolveOne (reference ("Drums/Kick.wav", "100", "6"), {{"Drums/Kick.wav", 100}});
    EXPECT_EQ (outcome (result), "nicht_zugaenglich |  | relativer Pfad zaehlt ab einer Ableton-Bibliothek (Typ 6)");
    EXPECT_TRUE (sarnik::isLibraryRelative (reference ("x", "1", "5")));
    // The type is compared exactly, so a trailing blank makes it a different type.
    EXPECT_FALSE (sarnik::isLibraryRelative (reference ("x", "1", "6 ")));
    EXPECT_FALSE (sarnik::isLibraryRelative (reference ("x", "1", std::nullopt)));
    // A path that climbs out of the library folder gives no library path.
    EXPECT_EQ (sarnik::abletonLibraryPath (reference ("../Kick.wav", "1", "6"), {"D:/Lib", ""}), "");
    EXPECT_EQ (sarnik::abletonLibraryPath (reference ("Kick.wav", "1", "6"), {"D:/Lib", ""}), "D:/Lib/Kick.wav");
}

TEST (AbletonSamplePaths, SetInABackupFolderResolvesAgainstItsProject)
{
    std::vector<sarnik::XmlNode> fileRef;
    fileRef.push_back (sarnik::makeXmlNode ("RelativePath", {{"Value", "Samples/Kick.wav"}}, {}));
    std::vector<sarnik::XmlNode> sampleRef;
    sampleRef.push_back (sarnik::makeXmlNode ("FileRef", {}, std::move (fileRef)));
    std::vector<sarnik::XmlNode> clip;
    clip.push_back (sarnik::makeXmlNode ("SampleRef", {}, std::move (sampleRef)));
    const auto element = sarnik::makeXmlNode ("AudioClip", {}, std::move (clip));

    PendingAudioClip backup, libraryBelowBackup;
    // A set lying directly in a Backup folder takes the folder above as its project root. In the
    // second set Backup is further up the path, where it must not shift the root away from "Song
    // Project".
    sarnik::readAbletonSampleRef (element, "a", "/Music/Song Project/Backup/Song [2021].als", backup);
    sarnik::readAbletonSampleRef (element, "b", "D:/Backup/Library/Song Project/Song.als", libraryBelowBackup);
    const std::vector<KnownFile> files{{"/Music/Song Project/Samples/Kick.wav", 1},
                                       {"D:/Backup/Library/Song Project/Samples/Kick.wav", 1}};
    const auto results = sarnik::resolveAbletonSamplePath ({backup, libraryBelowBackup}, files, {});
    ASSERT_EQ (results.size(), 2u);
    EXPECT_EQ (results[0].path, "/Music/Song Project/Samples/Kick.wav");
    EXPECT_EQ (results[1].path, "D:/Backup/Library/Song Project/Samples/Kick.wav");
    EXPECT_TRUE (sarnik::resolveAbletonSamplePath ({}, files, {}).empty());
}

namespace
{
/** The resolution walked over the list itself, file by file: what the indexed
    lookups must answer alike. */
SampleResolution resolveByWalking (const PendingAudioClip& clip, const std::vector<KnownFile>& files,
                                   const AbletonLibraryFolders& libraries)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of non-ASCII names can be where char is signed.
    const auto lower = [] (std::string text)
    {
        for (auto& c : text)
            c = (char)std::tolower ((unsigned char)c);
        return text;
    };
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is the name.
    const auto fileName = [] (const std::string& path) { return path.substr (path.rfind ('/') + 1); };
    SampleResolution result;
    result.storedPath = clip.originalPfad;
    const auto expected = sarnik::expectedRelativePath (clip);
    for (const auto& file : files)
        if (!expected.empty() && file.path == expected)
        {
            result.state = "zu_pruefen";
            result.path = expected;
            result.evidence = "erwarteter relativer Pfad";
            return result;
        }
    const auto size = sarnik::expectedSampleSize (clip);
    // The order of this array is the order of preference. A hint that is not set becomes an empty
    // string and is skipped in the loop.
    const std::pair<std::string, const char*> direct[] = {
        {clip.originalPfad.value_or (""), "gespeicherter voller Pfad, Groesse "},
        {clip.dataPfad.value_or (""), "gespeicherter Windows-Pfad aus Data, Groesse "},
        {sarnik::abletonLibraryPath (clip, libraries), "Ableton-Bibliothek, Groesse "},
        {clip.suchhinweisPfad.value_or (""), "Live-10-Pfadhinweis, Groesse "},
    };
    for (const auto& [candidate, evidence] : direct)
    {
        if (candidate.empty() || size.empty() || size == "0")
            continue;
        // Stops at the first entry for the path. If its size differs, the hint is given up,
        // whatever later entries for the same path say.
        const auto first =
            std::find_if (files.begin(), files.end(), [&path = candidate] (const KnownFile& file) { return file.path == path; });
        if (first != files.end() && std::to_string (first->size) == size)
        {
            result.state = "zu_pruefen";
            result.path = first->path;
            result.evidence = evidence + std::to_string (first->size);
            return result;
        }
    }
    // Has to come after the hints, which can succeed without an expected path. The type may be
    // dereferenced below because isLibraryRelative is false when it is missing.
    if (expected.empty())
    {
        result.state = "nicht_zugaenglich";
        result.evidence = sarnik::isLibraryRelative (clip)
                              ? "relativer Pfad zaehlt ab einer Ableton-Bibliothek (Typ " + *clip.relativerPfadtyp + ")"
                              : "kein relativer Pfad innerhalb der Projektwurzel";
        return result;
    }
    std::vector<const KnownFile*> candidates;
    // An expected path exists at this point, which requires a relative path, so the dereference is
    // valid.
    const auto wanted = fileName (*clip.relativerPfad);
    const auto dot = wanted.rfind ('.');
    for (const auto& file : files)
    {
        const auto name = fileName (file.path);
        const auto ownDot = name.rfind ('.');
        // The checks for a missing dot must precede the substr calls, which throw when given npos.
        // The slash after the root keeps a sibling folder such as "/Music/Song Project 2" from
        // counting as part of the project.
        if (size.empty() || dot == std::string::npos || ownDot == std::string::npos ||
            file.path.rfind (clip.projektwurzel + "/", 0) != 0 || lower (file.path).ends_with (".asd") ||
            std::to_string (file.size) != size || lower (name.substr (ownDot)) != lower (wanted.substr (dot)))
            continue;
        const auto base = wanted.substr (0, dot), ownBase = name.substr (0, ownDot);
        // The name needs a dash and at least one digit: for "Kick", "Kick-1" has 6 characters and
        // passes, "Kick-" has 5 and fails. Without the length check "Kick-" would pass, since a
        // search starting at its end finds no foreign character. In "Kick-2b" the search finds the
        // b.
        if (ownBase.size() >= base.size() + 2 && ownBase.rfind (base + "-", 0) == 0 &&
            ownBase.find_first_not_of ("0123456789", base.size() + 1) == std::string::npos)
            candidates.push_back (&file);
    }
    result.state = candidates.size() == 1 ? "kandidat" : candidates.empty() ? "nicht_gefunden" : "mehrdeutig";
    result.path = candidates.size() == 1 ? candidates.front()->path : std::string();
    result.evidence = candidates.size() == 1
                          ? "Name mit -Ziffern und Groesse " + std::to_string (candidates.front()->size)
                      : candidates.empty() ? std::string ("erwarteter Pfad und Kandidat fehlen")
                                           : std::to_string (candidates.size()) + " Kandidaten mit Name und Groesse";
    return result;
}
} // namespace

TEST (AbletonSamplePaths, ManyReferencesOverALongListAnswerAsAWalkOverTheList)
{
    const AbletonLibraryFolders libraries{"D:/User Library", "C:/Core Library"};
    const std::vector<std::string> folders{"/Music/Song Project/Samples", "/Music/Song Project/Samples/Imported",
                                           "/Music/Song Project",         "/Music/Other",
                                           "D:/User Library/Drums",       "C:/Old"};
    const std::vector<std::string> names{"Kick.wav",       "Kick-1.wav", "Kick-22.WAV", "Kick-x.wav",  "kick-3.wav",
                                         "Kick-4.wav.asd", "Kick-5.aif", "Snare.wav",   "Snare-01.wav"};
    // No expected size can be -1, so such files are found by their expected path alone.
    const std::vector<std::int64_t> sizes{0, 100, 200, -1};
    // Mixes spellings of the same size with unusable ones. The number of twenty nines exceeds 64
    // bits and equals no listed size.
    const std::vector<std::optional<std::string>> sizeTexts{
        "100", "0100", "0", "000", "", "12a", "200", "99999999999999999999", std::nullopt};
    // A fixed seed lets a failing round be repeated.
    std::mt19937 random (7);
    // Returns a copy, as the plain auto return type drops the reference, so it can also draw from
    // the temporary lists below. The list must not be empty because of the modulo.
    const auto any = [&random] (const auto& list) { return list[random() % list.size()]; };
    std::map<std::string, int> states;

    // The list grows from 8 files in the first round to 388 in the last, drawn from just 54
    // different paths, so later rounds hold many duplicates.
    for (int round = 0; round < 20; ++round)
    {
        std::vector<KnownFile> files;
        // Short lists give single candidates, long ones many entries per path and size.
        for (int i = 0; i < 8 + 20 * round; ++i)
            files.push_back ({any (folders) + "/" + any (names), any (sizes)});

        std::vector<PendingAudioClip> clips;
        for (int i = 0; i < 60; ++i)
        {
            auto clip = reference (std::nullopt, any (sizeTexts),
                                   any (std::vector<std::optional<std::string>>{"1", "3", "6", std::nullopt}));
            // "Kick.wav" is favoured because most numbered names above derive from it; an even
            // draw would seldom lead to candidates.
            const auto name = random() % 2 == 0 ? std::string ("Kick.wav") : any (names);
            // The folders are chosen to meet the file list: "../Other/" reaches "/Music/Other"
            // with type 1, and "Drums/" reaches the user library with type 6.
            clip.relativerPfad = any (std::vector<std::optional<std::string>>{
                "Samples/" + name, "Samples/Imported/" + name, "../Other/" + name, "Drums/" + name, std::nullopt});
            if (random() % 3 == 0)
                clip.originalPfad = any (folders) + "/" + any (names);
            if (random() % 4 == 0)
                clip.dataPfad = any (folders) + "/" + any (names);
            if (random() % 4 == 0)
                clip.suchhinweisPfad = any (folders) + "/" + any (names);
            if (random() % 5 == 0)
                clip.suchGroesse = any (sizeTexts);
            clips.push_back (std::move (clip));
        }

        // All 60 references go in with one call, so a result that depended on its neighbours would
        // differ from the walk, which handles each alone.
        const auto results = sarnik::resolveAbletonSamplePath (clips, files, libraries);
        ASSERT_EQ (results.size(), clips.size());
        for (std::size_t i = 0; i < clips.size(); ++i)
        {
            EXPECT_EQ (outcome (results[i]), outcome (resolveByWalking (clips[i], files, libraries)))
                << "round " << round << ", reference " << i;
            ++states[results[i].state];
        }
    }
    // The map is sorted by key, so the states appear in alphabetical order, each followed by a
    // blank. If a change to the lists above stopped producing one of the five, the comparison
    // would no longer exercise that outcome, and this check reports it.
    std::string met;
    for (const auto& [state, count] : states)
        met += state + " ";
    EXPECT_EQ (met, "kandidat mehrdeutig nicht_gefunden nicht_zugaenglich zu_pruefen ") << "every state is met";
}
