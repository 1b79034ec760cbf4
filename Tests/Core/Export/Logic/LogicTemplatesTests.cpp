// The generated templates, checked once against what the Logic steps rely
// on: every image reads with the import's strict reader, the base holds one
// track of each kind and 63 free strips of each kind, 69 channel rows and a
// drummer entry per track, the time line sequences and a song block long
// enough for every field, and the other templates are the base with one
// more track or the region prototypes.

#include "Core/Export/Logic/LogicTemplates.h"
#include "Core/Export/Logic/LogicTemplateObjects.h"
#include "Core/Readers/Logic/LogicSong.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sarnik
{
namespace
{
std::size_t count (const LogicFlatBlocks& flat, const std::string& tag, std::uint32_t key)
{
    return (std::size_t) std::count_if (flat.begin(), flat.end(), [&] (const LogicFlatBlock& b)
                                        { return b.tag == tag && objectKey (b) == key && b.bytes.size() == 93; });
}

TEST (LogicTemplates, theGeneratedTemplatesHoldWhatTheStepsRelyOn)
{
    const auto& images = logicTemplateImages();
    for (const auto* image : { &images.base, &images.instrument, &images.instrumentMany, &images.audio, &images.regions })
    {
        const auto file = readLogicBlocks (*image);
        EXPECT_EQ (file.error, "");
        EXPECT_EQ (file.headerVersion, 2511);
        const auto kept = readLogicTemplateBlocks (*image);
        EXPECT_EQ (writeLogicProjectData (kept), *image);
    }

    const auto base = readLogicTemplateBlocks (images.base);
    const auto flat = flattenLogicBlocks (base);
    EXPECT_EQ (logicInstrumentTrackCapacity (base), 64);
    EXPECT_EQ (logicAudioTrackCapacity (base), 64);
    EXPECT_EQ (std::count_if (flat.begin(), flat.end(), isFreeAudioChannelStrip), 63);
    EXPECT_EQ (std::count_if (flat.begin(), flat.end(), isFreeInstrumentChannelStrip), 63);
    EXPECT_EQ (count (flat, "karT", 0x40000), 3u);
    EXPECT_EQ (count (flat, "karT", 0x80000), 69u);
    const auto audio = listLogicAudioChannelStrips (flat);
    ASSERT_EQ (audio.size(), 1u);
    EXPECT_EQ (audio[0].first, 0x5C0000u);
    EXPECT_EQ (listLogicChannelStrips (base, true).size(), 1u);
    EXPECT_EQ (listLogicChannelStrips (base, false).size(), 1u);

    const auto song = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b) { return b.tag == "gnoS"; });
    ASSERT_NE (song, flat.end());
    EXPECT_GE (song->bytes.size(), 36u + 1088u);
    EXPECT_EQ (leU32At (song->bytes, 128), 0x5C0000u);
    EXPECT_EQ (leU32At (song->bytes, 36 + 110), 1200000u);
    EXPECT_EQ (leU32At (song->bytes, 36 + 384), 491520u + 38400u);
    const auto genm = std::find_if (flat.begin(), flat.end(), [] (const LogicFlatBlock& b) { return b.tag == "MneG"; });
    ASSERT_NE (genm, flat.end());
    const std::string drummer (genm->bytes.begin() + 72, genm->bytes.end());
    EXPECT_EQ (leU32At (genm->bytes, 64), drummer.size());
    std::size_t entries = 0;
    for (auto at = drummer.find ("\":{\"keepDrumKit"); at != std::string::npos; at = drummer.find ("\":{\"keepDrumKit", at + 1))
        ++entries;
    EXPECT_EQ (entries, 2u);
    EXPECT_NE (drummer.find ("}},\"autoSelectRegions\""), std::string::npos);

    // The song reader sees the two tracks, their strips and the time line.
    const auto parsed = parseLogicProjectData (images.base);
    ASSERT_EQ (parsed.error, "");
    EXPECT_EQ (parsed.song.trackRows.size(), 3u);
    EXPECT_TRUE (parsed.song.sequences.contains ({ 3u, 0u }));
    EXPECT_TRUE (parsed.song.sequences.contains ({ 1u, 0u }));
    EXPECT_TRUE (parsed.song.sequences.contains ({ 22u, 4u }));
    EXPECT_TRUE (parsed.song.sequences.contains ({ 23u, 4u }));

    const auto audioTemplate = flattenLogicBlocks (readLogicTemplateBlocks (images.audio));
    EXPECT_EQ (count (audioTemplate, "karT", 0x40000), 4u);
    EXPECT_EQ (listLogicAudioChannelStrips (audioTemplate).size(), 2u);
    const auto instrument = flattenLogicBlocks (readLogicTemplateBlocks (images.instrument));
    EXPECT_EQ (count (instrument, "karT", 0x40000), 4u);
    EXPECT_TRUE (std::any_of (instrument.begin(), instrument.end(),
                              [] (const LogicFlatBlock& b) { return b.tag == "OCuA" && b.bytes.size() == 241; }));
    EXPECT_TRUE (std::any_of (flat.begin(), flat.end(),
                              [] (const LogicFlatBlock& b) { return b.tag == "OCuA" && b.bytes.size() == 221; }));
    const auto regions = flattenLogicBlocks (readLogicTemplateBlocks (images.regions));
    EXPECT_TRUE (std::any_of (regions.begin(), regions.end(), [] (const LogicFlatBlock& b)
                              { return b.tag == "lFuA" && objectKey (b) == 0 && b.bytes.size() > 520
                                       && std::string (b.bytes.begin() + 516, b.bytes.begin() + 520) == "EVAW"; }));
}
} // namespace
} // namespace sarnik
