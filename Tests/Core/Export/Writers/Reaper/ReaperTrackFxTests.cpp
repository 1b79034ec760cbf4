// The FX chain of a written REAPER track: the plugins in slot order, each as
// its bypass line, its chunk with the state as indented base64 lines and its
// window and id lines; refused plugins alone give no block.

#include "Core/Export/Writers/Reaper/ReaperTrackFx.h"

#include "Core/Export/PluginStates/ReaperPluginChunk.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace sarnik;

// Builds plugin records by hand, runs them through writeReaperTrackFx and checks the text line by
// line, along with the counts and omissions in the result. The records are listed out of slot
// order on purpose, so the expected order comes from their position. Expected chunks come from
// reaperPluginChunk, which leaves the layout around them as the thing under test: indentation,
// line order and closing marks. The track and the records share the key "lead", which ties the
// plugins to the track.
PluginStateRecord vst2Plugin (std::int32_t position, std::string name, std::size_t parameters = 3)
{
    PluginStateRecord record;
    record.trackKey = "lead";
    record.position = position;
    record.format = "vst2";
    record.name = std::move (name);
    record.pluginId = "vst2:1234";
    EXPECT_TRUE (writeFxpParams (1234, 1, "", std::vector<std::uint32_t> (parameters, 0x3f000000), record.state));
    return record;
}

ExportTrack leadTrack (std::string name = "Lead")
{
    ExportTrack track;
    track.id = "lead";
    track.name = std::move (name);
    return track;
}

/** The text's lines without their CR LF; a line without one fails. */
std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> lines;
    // Stepping past each CR LF brings from exactly to the end when the last line is ended too.
    // Empty text gives no lines and no failure.
    for (std::size_t from = 0; from < text.size();)
    {
        const auto end = text.find ("\r\n", from);
        if (end == std::string::npos)
        {
            ADD_FAILURE() << "a line without CR LF";
            break;
        }
        lines.push_back (text.substr (from, end - from));
        from = end + 2;
    }
    return lines;
}
} // namespace

TEST (ReaperTrackFx, PluginsInSlotOrderWithTheirChunksAndIds)
{
    // Forty parameters instead of three give this plugin a larger state than the others.
    auto bypassed = vst2Plugin (2, "Third", 40);
    bypassed.enabled = false;
    auto on = vst2Plugin (0, "First");
    on.enabled = true;
    ExportTimeline timeline;
    // Stored as positions 2, 0, 1 and expected out as 0, 1, 2.
    timeline.pluginStates = {bypassed, on, vst2Plugin (1, "Second")};
    ProjectWriteResult result;
    const auto lines = linesOf (writeReaperTrackFx (leadTrack(), timeline, result));
    EXPECT_EQ (result.pluginsWritten, 3);
    EXPECT_TRUE (result.omissions.empty());
    // The four head lines and the closing one are the least a block can have; without them,
    // begin() + 4 and back() below would not be valid.
    ASSERT_GE (lines.size(), 5u);
    EXPECT_EQ (std::vector<std::string> (lines.begin(), lines.begin() + 4),
               (std::vector<std::string>{"    <FXCHAIN", "      SHOW 0", "      LASTSEL 0", "      DOCKED 0"}));
    EXPECT_EQ (lines.back(), "    >");

    std::vector<std::string> bypass, headers;
    std::set<std::string> fxIds;
    std::size_t at = 4;
    // Walks the records in the expected order. "Second" exists only inside the timeline, so its
    // pointer goes into pluginStates, which must not change during the loop.
    for (const auto* record : {&on, &timeline.pluginStates[2], &bypassed})
    {
        SCOPED_TRACE (record->name);
        ReaperPluginChunk chunk;
        ASSERT_TRUE (reaperPluginChunk (*record, chunk));
        ASSERT_LT (at + 2, lines.size());
        bypass.push_back (lines[at++]);
        EXPECT_EQ (lines[at++], "      " + chunk.header);
        // The body's lines, each indented by eight.
        std::string body;
        // The prefix of eight spaces marks a body line; the closing "      >" has only six and
        // ends the loop. The LF is put back because stateText ends its lines that way.
        while (at < lines.size() && lines[at].rfind ("        ", 0) == 0)
            body += lines[at++].substr (8) + "\n";
        EXPECT_EQ (body, chunk.stateText);
        // Four lines still follow the body: the closing mark, FLOATPOS, FXID and WAK.
        ASSERT_LE (at + 4, lines.size());
        EXPECT_EQ (lines[at++], "      >");
        EXPECT_EQ (lines[at++], "      FLOATPOS 0 0 0 0");
        const auto fxId = lines[at++];
        // Six spaces, six characters of "FXID {", 32 hex digits and the closing brace make 45.
        ASSERT_EQ (fxId.size(), 6 + 6 + 32 + 1);
        EXPECT_EQ (fxId.substr (0, 12), "      FXID {");
        EXPECT_EQ (fxId.back(), '}');
        EXPECT_EQ (fxId.substr (12, 32).find_first_not_of ("0123456789ABCDEF"), std::string::npos) << fxId;
        fxIds.insert (fxId);
        EXPECT_EQ (lines[at++], "      WAK 0 0");
    }
    // "Second" never sets enabled and is written like the enabled "First"; only an explicit false
    // gives BYPASS 1.
    EXPECT_EQ (bypass, (std::vector<std::string>{"      BYPASS 0 0 0", "      BYPASS 0 0 0", "      BYPASS 1 0 0"}));
    // The set merges equal lines, so a repeated id would leave fewer than three.
    EXPECT_EQ (fxIds.size(), 3u) << "every plugin gets its own FXID";
    // Only the block's closing line may remain, so extra lines after the last plugin fail here.
    EXPECT_EQ (at + 1, lines.size());
}

TEST (ReaperTrackFx, RefusedPluginsAloneGiveNoBlock)
{
    // Has a usable state but already carries an omission, which alone keeps it out and is passed
    // on word for word as the reason.
    auto noted = vst2Plugin (0, "Noted");
    noted.omission = "Plugin settings exceed the size limit";
    // Without a name, the omission names the track instead, hence "Lead" as the item below.
    auto empty = vst2Plugin (1, "");
    empty.state.clear();
    auto stock = vst2Plugin (2, "Operator");
    stock.format = "stock";
    ExportTimeline timeline;
    timeline.pluginStates = {stock, empty, noted};
    ProjectWriteResult result;
    EXPECT_EQ (writeReaperTrackFx (leadTrack(), timeline, result), "");
    // Stops the test before the loop below indexes omissions that are not there.
    ASSERT_EQ (result.omissions.size(), 3u);
    const std::vector<std::vector<std::string>> expected{
        {"Noted", "Plugin settings exceed the size limit", "track Lead"},
        {"Lead", "Plugin settings are empty", "track Lead"},
        {"Operator", "This instrument cannot be written to REAPER", "track Lead"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ ((std::vector<std::string>{result.omissions[i].item, result.omissions[i].reason,
                                             result.omissions[i].location}),
                   expected[i]);
    EXPECT_EQ (result.pluginsOmitted, 3);
    EXPECT_EQ (result.pluginsWritten, 0);

    // One written plugin beside a refused one makes a block of that one.
    timeline.pluginStates.push_back (vst2Plugin (3, "Comp"));
    // A fresh result keeps the three omissions of the first call out of the counts checked below.
    ProjectWriteResult mixed;
    const auto text = writeReaperTrackFx (leadTrack(), timeline, mixed);
    EXPECT_NE (text.find ("<FXCHAIN"), std::string::npos);
    EXPECT_EQ (mixed.pluginsWritten, 1);
    EXPECT_EQ (mixed.pluginsOmitted, 3);
}
