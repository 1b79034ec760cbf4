#include "Core/Readers/Ableton/AbletonSamplePaths.h"

#include "Core/Readers/Ableton/AbletonSampleRef.h"

#include <gtest/gtest.h>

using sarnik::AbletonLibraryFolders;
using sarnik::KnownFile;
using sarnik::PendingAudioClip;
using sarnik::SampleResolution;

namespace
{
const char* const root = "/Music/Song Project";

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

SampleResolution resolveOne (const PendingAudioClip& clip, const std::vector<KnownFile>& files,
                             const AbletonLibraryFolders& libraries = {})
{
    const auto results = sarnik::resolveAbletonSamplePath ({clip}, files, libraries);
    EXPECT_EQ (results.size(), 1u);
    return results.at (0);
}

std::string outcome (const SampleResolution& result)
{
    return result.state + " | " + result.path + " | " + result.evidence;
}
} // namespace

TEST (AbletonSamplePaths, ExpectedRelativePathWinsWithoutComparingTheSize)
{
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

    clip.packId = "www.ableton.com/123";
    EXPECT_EQ (outcome (resolveOne (clip, files, libraries)),
               "zu_pruefen | /Users/me/Kick.wav | Live-10-Pfadhinweis, Groesse 100");

    clip.originalGroesse = "101";
    EXPECT_EQ (outcome (resolveOne (clip, files, libraries)),
               "nicht_zugaenglich |  | relativer Pfad zaehlt ab einer Ableton-Bibliothek (Typ 5)");
}

TEST (AbletonSamplePaths, OnlyTheFirstEntryOfAPathCounts)
{
    auto clip = reference ("/Abs/Kick.wav");
    clip.originalPfad = "C:/Old/Kick.wav";
    EXPECT_EQ (resolveOne (clip, {{"C:/Old/Kick.wav", 5}, {"C:/Old/Kick.wav", 100}}).state, "nicht_zugaenglich");
}

TEST (AbletonSamplePaths, StoredPathWithoutAnySizeIsNotTaken)
{
    const std::vector<KnownFile> files{{"C:/Old/Kick.wav", 100}};
    auto clip = reference ("Samples/Kick.wav", std::nullopt);
    clip.originalPfad = "C:/Old/Kick.wav";
    EXPECT_EQ (outcome (resolveOne (clip, files)), "nicht_gefunden |  | erwarteter Pfad und Kandidat fehlen");
    clip.relativerPfad.reset();
    EXPECT_EQ (outcome (resolveOne (clip, files)),
               "nicht_zugaenglich |  | kein relativer Pfad innerhalb der Projektwurzel");
}

TEST (AbletonSamplePaths, SizeZeroFindsOnlyNumberedEmptyFiles)
{
    auto clip = reference ("Samples/Kick.wav", "000");
    clip.originalPfad = "C:/Old/Kick.wav";
    const auto result = resolveOne (clip, {{"C:/Old/Kick.wav", 0}, {"/Music/Song Project/Other/Kick-3.wav", 0}});
    EXPECT_EQ (outcome (result), "kandidat | /Music/Song Project/Other/Kick-3.wav | Name mit -Ziffern und Groesse 0");
}

TEST (AbletonSamplePaths, NumberedNameCandidates)
{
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
    one.push_back ({"/Music/Song Project/Samples/Processed/Kick-0015.WAV", 100});
    EXPECT_EQ (outcome (resolveOne (clip, one)),
               "kandidat | /Music/Song Project/Samples/Processed/Kick-0015.WAV | Name mit -Ziffern und Groesse 100");

    auto two = one;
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
    EXPECT_EQ (resolveOne (reference ("Samples/../Kick.wav"), files).state, "nicht_zugaenglich");
    EXPECT_EQ (outcome (resolveOne (reference ("Samples/../Kick.wav", "100", "1"), files)),
               "zu_pruefen | /Music/Song Project/Kick.wav | erwarteter relativer Pfad");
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
    for (const auto& c :
         {Case{"a//b/./c", "a/b/c"}, Case{"a/../../b", "../b"}, Case{"../../a", "../../a"}, Case{"/../a/b/..", "/a"},
          Case{"C:/x/../y", "C:/y"}, Case{"C:/../..", ".."}, Case{"", ""}, Case{"/", "/"}})
        EXPECT_EQ (sarnik::normalizeSlashPath (c.in), c.out) << c.in;
}

TEST (AbletonSamplePaths, LibraryRelativeReferenceWithoutLibrary)
{
    const auto result = resolveOne (reference ("Drums/Kick.wav", "100", "6"), {{"Drums/Kick.wav", 100}});
    EXPECT_EQ (outcome (result), "nicht_zugaenglich |  | relativer Pfad zaehlt ab einer Ableton-Bibliothek (Typ 6)");
    EXPECT_TRUE (sarnik::isLibraryRelative (reference ("x", "1", "5")));
    EXPECT_FALSE (sarnik::isLibraryRelative (reference ("x", "1", "6 ")));
    EXPECT_FALSE (sarnik::isLibraryRelative (reference ("x", "1", std::nullopt)));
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
