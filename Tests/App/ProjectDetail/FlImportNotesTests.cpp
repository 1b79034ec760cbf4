// The import notes of an FL Studio project say what became of its parts: an
// audio clip whose sample is not found stays in the arrangement, without sound;
// placed patterns without notes are left out as such, not as pointing nowhere.

#include "App/ProjectDetail/ProjectDetails.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/FlStudio/FlpTestStreams.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace fltest;

TEST (FlImportNotes, audioClipsWithoutTheirSampleAreNotedAsKeptWithoutSound)
{
    FlpStream stream;
    stream.version ("20.8.4.2576").dword (0x9C, 120000);
    stream.word (0x40, 0).byte (0x15, 4).text16 (0xCB, u"Loop").text16 (0xC4, u"/nowhere/loop.wav");
    std::vector<PlaylistItem> items (3);
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        items[i].index = 0;
        items[i].position = (std::uint32_t) (384 * i);
    }
    stream.data (0xE9, playlist (items));
    test::TempFolder temp;
    const auto file = temp.file ("Loops.flp");
    const auto bytes = stream.file();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    const auto scan = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (scan.error, juce::String());
    // The three clips are there, drawn as missing.
    EXPECT_EQ (scan.project.clips.size(), 3u);

    ProjectDetails details;
    details.buildImportNotes (scan.project.importFindings);
    std::vector<std::string> notes;
    for (const auto& row : details.importNotes)
        if (row.text.contains ("FL Studio audio clips"))
            notes.push_back ((row.text + "|" + row.detail).toStdString());
    ASSERT_EQ (notes.size(), 1u) << scan.project.importFindings;
    EXPECT_EQ (notes[0].substr (0, notes[0].find ('|')),
               "FL Studio audio clips were imported without sound, for example because the file was not found");
}

TEST (FlImportNotes, placedPatternsWithoutNotesAreNotedAsEmptyPatterns)
{
    FlpStream stream;
    stream.version ("20.8.4.2576").dword (0x9C, 120000);
    stream.word (0x40, 0).byte (0x15, 2).text16 (0xC9, u"3x Osc").text16 (0xCB, u"Synth");
    stream.word (0x41, 1).word (0x41, 2);
    std::vector<PlaylistItem> items (4);
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        items[i].index = (std::uint16_t) (0x5001 + i % 2);
        items[i].position = (std::uint32_t) (384 * i);
    }
    stream.data (0xE9, playlist (items));
    test::TempFolder temp;
    const auto file = temp.file ("Empty.flp");
    const auto bytes = stream.file();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    const auto scan = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (scan.error, juce::String());
    EXPECT_TRUE (scan.project.clips.empty());

    ProjectDetails details;
    details.buildImportNotes (scan.project.importFindings);
    std::vector<std::string> notes;
    for (const auto& row : details.importNotes)
        if (row.text.startsWith ("Playlist entries"))
            notes.push_back ((row.text + "|" + row.detail).toStdString());
    ASSERT_EQ (notes.size(), 1u) << scan.project.importFindings;
    // The patterns are there: the note must not say that the entries point nowhere alone.
    EXPECT_NE (notes[0].find ("pattern they place holds no notes"), std::string::npos) << notes[0];
    EXPECT_EQ (notes[0].substr (notes[0].find ('|')), "|4");
}

} // namespace
} // namespace sarnik
