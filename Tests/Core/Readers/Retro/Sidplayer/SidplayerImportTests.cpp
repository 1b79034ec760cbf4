// Sidplayer songs imported from files: the header checks, the Finale
// refusal, and the .str sidecar: found ignoring case, refused when two
// match, dropped when it does not fit, joined as voices 4 to 6, and always
// part of the source facts once it was read; the file stamp of the library
// update takes the sidecar in as the import does.

#include "Core/Formats/ContentHash.h"
#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerBytes.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerFile.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerImport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace retrotest;

const Voice played { quarterC(), halt() };
const Voice silent { rest (4), halt() };

bool write (const juce::File& file, const Bytes& bytes)
{
    return file.replaceWithData (bytes.data(), bytes.size());
}

ScanResult import (const juce::File& file)
{
    ScanResult result;
    importSidplayerFile (result, file, nullptr, nullptr, {}, nullptr);
    return result;
}

std::vector<std::string> trackIds (const Project& project)
{
    std::vector<std::string> ids;
    for (const auto& track : project.tracks)
        ids.push_back (track.id);
    return ids;
}

TEST (SidplayerImport, headersThatDoNotHoldTheirVoicesAndFinaleFilesFail)
{
    const auto song = sidplayerFile (played, played, played);
    auto oddLength = song;
    oddLength[2] = 3;
    auto zeroLength = song;
    zeroLength[4] = 0;
    auto tooLong = song;
    tooLong[6] = 200;
    auto finale = song;
    const std::string enigma = "ENIGMA BINARY FILE";
    finale.insert (finale.begin(), enigma.begin(), enigma.end());

    const char* const invalid = "The Sidplayer file could not be read because its header or voice lengths are invalid";
    const struct
    {
        const char* what;
        Bytes bytes;
        const char* error;
    } cases[] = {
        { "seven bytes", Bytes (7, 0), invalid },
        { "odd voice length", oddLength, invalid },
        { "zero voice length", zeroLength, invalid },
        { "voices beyond the file", tooLong, invalid },
        { "Finale", finale, "This is a Finale or MakeMusic notation file; Finale files are not imported" },
        { "no notes", sidplayerFile (silent, silent, silent), "The Sidplayer file contains no readable notes" },
    };
    test::TempFolder folder;
    for (const auto& c : cases)
    {
        const auto file = folder.file ("song.mus");
        ASSERT_TRUE (write (file, c.bytes));
        const auto result = import (file);
        EXPECT_EQ (result.error.toStdString(), c.error) << c.what;
        EXPECT_TRUE (result.project.tracks.empty()) << c.what;
    }

    // Lengths that fill the file exactly, with bytes of their own behind the header.
    const auto file = folder.file ("exact.mus");
    ASSERT_TRUE (write (file, song));
    const auto exact = import (file);
    EXPECT_TRUE (exact.error.isEmpty()) << exact.error;
    EXPECT_EQ (exact.project.tracks.size(), 3u);
    EXPECT_EQ (exact.project.sourceFormat, "c64");
    EXPECT_EQ (import (folder.file ("missing.mus")).error, "The Sidplayer file could not be read");

    EXPECT_TRUE (isFinaleFile ("Finale\xAA 1 more", 13));
    EXPECT_FALSE (isFinaleFile ("Finale\xAA", 7));
    EXPECT_TRUE (isFinaleFile ("Finale(R) PC 2", 14));
}

TEST (SidplayerImport, aFittingSidecarAddsVoicesFourToSixAndTheFactsCoverBothFiles)
{
    test::TempFolder folder;
    const auto mus = folder.file ("Song.MUS");
    const auto musBytes = sidplayerFile (played, silent, silent);
    const auto strBytes = sidplayerFile (silent, played, played);
    ASSERT_TRUE (write (mus, musBytes));
    ASSERT_TRUE (write (folder.file ("song.str"), strBytes));

    const auto result = import (mus);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (trackIds (result.project),
               (std::vector<std::string> { "sidplayer_voice_1", "sidplayer_voice_5", "sidplayer_voice_6" }));
    Bytes both = musBytes;
    both.push_back (0xFF);
    both.insert (both.end(), strBytes.begin(), strBytes.end());
    EXPECT_EQ (result.project.sourceChecksum, sha256Hex (both.data(), both.size()));
    EXPECT_EQ (result.project.sourceSize, (std::int64_t) both.size() - 1);

    // The library's stamp of the file is the same time and size.
    const auto later = juce::Time::getCurrentTime() + juce::RelativeTime::hours (1);
    folder.file ("song.str").setLastModificationTime (later);
    const auto facts = probeProjectPackage (mus);
    EXPECT_EQ (facts.sizeBytes, (std::int64_t) both.size() - 1);
    EXPECT_EQ (facts.modifiedMs, folder.file ("song.str").getLastModificationTime().toMilliseconds());
    EXPECT_EQ (import (mus).project.sourceModified, facts.modifiedMs);
}

TEST (SidplayerImport, sidecarsThatCannotJoinAreReportedAndTheSongStays)
{
    test::TempFolder folder;
    const auto mus = folder.file ("tune.mus");
    const auto findingsOf = [] (const ScanResult& r) { return r.project.importFindings; };

    // A sidecar with a bad header: the three .mus voices, the finding, the facts with the sidecar.
    ASSERT_TRUE (write (mus, sidplayerFile (played, played, played)));
    ASSERT_TRUE (write (folder.file ("tune.str"), Bytes (5, 0)));
    auto result = import (mus);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.project.tracks.size(), 3u);
    EXPECT_NE (findingsOf (result).find ("\"code\":\"sidplayer_str_unlesbar\""), std::string::npos);
    EXPECT_EQ (result.project.sourceSize, mus.getSize() + 5);

    // A song with a jiffy-rate word, and a sidecar whose tempo words stand elsewhere.
    ASSERT_TRUE (write (mus, sidplayerFile ({ { 0x3E, 1 }, tempoWord (100), quarterC(), halt() }, played, played)));
    ASSERT_TRUE (write (folder.file ("tune.str"), sidplayerFile ({ quarterC(), tempoWord (100), quarterC(), halt() }, played, played)));
    result = import (mus);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.project.tracks.size(), 3u);
    EXPECT_NE (findingsOf (result).find ("sidplayer_str_unlesbar"), std::string::npos);

    // Neither file has notes in the strict pass: the .mus voices are read leniently, the sidecar is dropped.
    ASSERT_TRUE (write (mus, sidplayerFile ({ quarterC(), quarterC() }, silent, silent)));
    ASSERT_TRUE (write (folder.file ("tune.str"), sidplayerFile (silent, silent, silent)));
    result = import (mus);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (trackIds (result.project), (std::vector<std::string> { "sidplayer_voice_1" }));
    EXPECT_NE (findingsOf (result).find ("sidplayer_str_unlesbar"), std::string::npos);
    EXPECT_NE (findingsOf (result).find ("sidplayer_voices_end_early"), std::string::npos);

    // Two sidecars that differ only in case: neither is used.
    ASSERT_TRUE (write (mus, sidplayerFile (played, played, played)));
    ASSERT_TRUE (write (folder.file ("TUNE.str"), sidplayerFile (played, played, played)));
    result = import (mus);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.project.tracks.size(), 3u);
    EXPECT_NE (findingsOf (result).find ("\"code\":\"sidplayer_str_uneindeutig\",\"detail\":\"Multiple same-name STR sidecars were found\""),
               std::string::npos);
    EXPECT_EQ (result.project.sourceSize, mus.getSize());
    EXPECT_EQ (probeProjectPackage (mus).sizeBytes, mus.getSize());
}

} // namespace
} // namespace sarnik
