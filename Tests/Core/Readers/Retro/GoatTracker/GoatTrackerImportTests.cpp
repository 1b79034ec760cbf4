// The GoatTracker import of whole files: the song's name, author and
// copyright texts become the project's facts.

#include "Core/Readers/Retro/GoatTracker/GoatTrackerBytes.h"
#include "Core/Readers/Retro/GoatTracker/GoatTrackerImport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace retrotest;

// Each case is written to disk and goes through the whole import, so the two layouts, the parser
// and the step from song texts to project facts are checked together.
TEST (GoatTrackerImport, theSongTextsBecomeTitleArtistAndComment)
{
    struct Case
    {
        const char* identifier;
        std::string name, author, copyright;
        std::optional<std::string> title, artist, comment;
    };
    const Case cases[] = {
        { "GTS5", "Cybernoid Remix", "Some Author", "2024 Tests", "Cybernoid Remix", "Some Author",
          "Copyright: 2024 Tests" },
        // Texts of PC keyboards come as single bytes and are stored as UTF-8.
        { "GTS3", "Caf\xE9", "J\xF6rg", "", "Caf\xC3\xA9", "J\xC3\xB6rg", std::nullopt },
        { "GTS!", "", "", "", std::nullopt, std::nullopt, std::nullopt },
    };

    test::TempFolder folder;
    const auto file = folder.file ("Song.sng");
    for (const auto& c : cases)
    {
        GoatTrackerBytes song;
        song.identifier = c.identifier;
        song.name = c.name;
        song.author = c.author;
        song.copyright = c.copyright;
        song.subtunes = { std::vector<Bytes> (3, orderlist ({ 0 })) };
        song.patterns = { pattern (4, { { 0, { 0x70, 1, 0, 0 } } }) };
        // Legacy rows use other codes, so the pattern set above does not fit: a first byte of 0
        // would be the note 0x60, and 0xA0 is the empty row. The bytes 0x10, 0x08 give the same
        // row as 0x70, 1 does in the table layout.
        if (std::string (c.identifier) == "GTS!")
            song.patterns[0] = pattern (4, { { 0, { 0x10, 0x08, 0, 0 } }, { 1, { 0xA0, 0, 0, 0 } },
                                             { 2, { 0xA0, 0, 0, 0 } }, { 3, { 0xA0, 0, 0, 0 } } });
        const auto bytes = song.identifier == "GTS!" ? song.legacyLayout() : song.tableLayout();
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

        // A new result for each case, so that no text of the case before can show up where nullopt
        // is expected.
        ScanResult result;
        importGoatTrackerSong (result, file, nullptr, nullptr, {}, nullptr);
        ASSERT_TRUE (result.error.isEmpty()) << c.identifier << ": " << result.error;
        EXPECT_EQ (result.project.title, c.title) << c.identifier;
        EXPECT_EQ (result.project.artist, c.artist) << c.identifier;
        EXPECT_EQ (result.project.comment, c.comment) << c.identifier;
    }
}

} // namespace
} // namespace sarnik
