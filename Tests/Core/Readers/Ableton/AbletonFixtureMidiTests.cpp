// The MIDI clips and notes of the real Live sets of the shared fixtures
// through the whole import. What the model must hold is counted from the
// decompressed XML by a plain pugixml walk, independent of the reader.
//
// Session notes are compared in the converted document; the session clips
// themselves are counted in the model by the audio fixture test.

#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonConversion.h"
#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Ableton/AbletonFile.h"

#include "Core/Readers/Ableton/AbletonFixtureFiles.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <cstdlib>
#include <map>
#include <set>

namespace sarnik
{
namespace
{
using namespace abletonfixtures;

/** Clip and note counts per track id and placement ("a" arrangement, "s" session). */
using Counts = std::map<std::pair<std::string, std::string>, std::pair<int, int>>;

// Counts the notes of one clip that the import is expected to keep. Absent children come back from
// pugixml as empty nodes, so a clip without Notes or KeyTracks gives 0 rather than an error.
int playableNotes (pugi::xml_node clip)
{
    int n = 0;
    for (auto keyTrack : clip.child ("Notes").child ("KeyTracks").children ("KeyTrack"))
        for (auto event : keyTrack.child ("Notes").children ("MidiNoteEvent"))
        {
            // A note without IsEnabled reads as an empty string here and so counts as enabled.
            // Time and Duration must both be present, though their values are not looked at.
            const std::string enabled = event.attribute ("IsEnabled").value();
            if (enabled == "false" || enabled == "0" || !event.attribute ("Time") || !event.attribute ("Duration"))
                continue;
            // Both bounds are inclusive: velocity 0 and 127 count, 128 does not. A note without
            // the attribute is left out.
            const auto velocity = event.attribute ("Velocity");
            if (velocity && velocity.as_double (-1) >= 0 && velocity.as_double (-1) <= 127)
                ++n;
        }
    return n;
}

// Walks the tracks and fills the counts per track and placement, while adding the same numbers to
// the two totals. The totals are added to, not reset, so the caller must pass them in as zero.
Counts expectedFrom (const pugi::xml_document& document, int& clips, int& notes)
{
    Counts counts;
    const std::set<std::string> kinds{"MidiTrack", "AudioTrack", "GroupTrack", "ReturnTrack"};
    int index = 0;
    for (auto track : document.child ("Ableton").child ("LiveSet").child ("Tracks").children())
    {
        if (kinds.count (track.name()) == 0)
            continue;
        // The index moves on for all four track kinds, before the non-MIDI ones are dropped. An
        // audio track followed by a MIDI track therefore gives the MIDI track als_track_1, not
        // als_track_0.
        const auto id = "als_track_" + std::to_string (index++);
        if (std::string (track.name()) != "MidiTrack")
            continue;
        const auto sequencer = track.child ("DeviceChain").child ("MainSequencer");
        const auto add = [&] (const char* placement, pugi::xml_node clip)
        {
            // The first clip creates the entry at 0 and 0. A track without clips gets no entry, so
            // the maps compared with this one must not hold empty entries either.
            auto& entry = counts[{id, placement}];
            ++entry.first;
            entry.second += playableNotes (clip);
            ++clips;
            notes += playableNotes (clip);
        };
        for (auto clip :
             sequencer.child ("ClipTimeable").child ("ArrangerAutomation").child ("Events").children ("MidiClip"))
            add ("a", clip);
        // The element name occurs twice: the outer ClipSlot is the entry of the list, the inner
        // one holds the Value with the clip. An empty slot simply adds nothing.
        for (auto slot : sequencer.child ("ClipSlotList").children ("ClipSlot"))
            for (auto clip : slot.child ("ClipSlot").child ("Value").children ("MidiClip"))
                add ("s", clip);
    }
    return counts;
}

// The parameter is the file name with the expected totals of the whole set, first MIDI clips, then
// note events.
class AbletonFixtureMidi : public ::testing::TestWithParam<std::pair<const char*, std::pair<int, int>>>
{
};

TEST_P (AbletonFixtureMidi, ClipsAndNotesMatchTheSetsXml)
{
    const auto& [name, readme] = GetParam();
    const auto file = fixture (name);
    if (fixtureMissing (file))
        GTEST_SKIP() << "fixture missing: " << file.getFullPathName();

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto xml = gunzip (bytes);
    pugi::xml_document document;
    ASSERT_TRUE (document.load_buffer (xml.data(), xml.size()));
    int clips = 0;
    int notes = 0;
    // The walk over the XML runs before the import and shares no code with it, so a mistake in the
    // reader cannot also shift the expectation.
    const auto expected = expectedFrom (document, clips, notes);
    // The sets' own totals; every MIDI clip of these sets lies on a track.
    const auto allEvents = document.select_nodes ("//MidiClip//MidiNoteEvent");
    // The second total takes in every note event, disabled ones too, unlike playableNotes, which
    // filters them.
    EXPECT_EQ (clips, readme.first);
    EXPECT_EQ ((int)allEvents.size(), readme.second);

    // The expectation is split because its halves are checked at different stages: arrangement
    // clips in the finished model, session clips in the converted document.
    Counts arrangement;
    Counts session;
    for (const auto& [key, value] : expected)
        (key.second == "a" ? arrangement : session)[key] = value;

    ScanResult result;
    importAbletonSet (result, file, nullptr, nullptr, {});
    ASSERT_EQ (result.error, "") << name;
    Counts actual;
    for (const auto& clip : result.project.clips)
    {
        if (clip.placement != ClipPlacement::arrangement)
            continue;
        // The flag is kept apart from the count so that a MIDI clip with zero notes still counts
        // as a clip. Several note contents in one clip are added up.
        int clipNotes = 0;
        bool isMidi = false;
        for (const auto& content : clip.contents)
            if (content.kind == ContentKind::notes)
            {
                isMidi = true;
                clipNotes += (int)content.notes.size();
            }
        if (!isMidi)
            continue;
        auto& entry = actual[{clip.track, "a"}];
        ++entry.first;
        entry.second += clipNotes;
    }
    EXPECT_EQ (actual, arrangement);

    // The same bytes now go through loading and conversion alone, which gives access to the
    // converted document and its scenes.
    juce::String error;
    std::vector<ImportFinding> loaderFindings;
    bool oldFormat = false;
    const auto root = loadAbletonSetDocument (bytes.getData(), bytes.getSize(), error, loaderFindings, oldFormat);
    ASSERT_TRUE (root.has_value()) << error;
    const auto conversion = convertAbletonSet (*root, "/fixtures/set.als");
    ASSERT_EQ (conversion.message, "");
    Counts converted;
    for (const auto* scene : xmlChildrenNamed (xmlFirstChild (&*conversion.document, "Scenes"), "Scene"))
        for (const auto* slot : xmlChildrenNamed (xmlFirstChild (scene, "Lanes"), "ClipSlot"))
            if (const auto* clip = xmlFirstChild (slot, "Clip"))
            {
                // The notes may lie directly in the clip or one level deeper under Lanes. Both
                // places are tried before the clip is taken for an audio clip.
                const auto* notesNode = xmlFirstChild (clip, "Notes");
                if (notesNode == nullptr)
                    notesNode = xmlChildAtPath (clip, {"Lanes", "Notes"});
                // Every MIDI clip carries its Notes; the audio clips of the slots do not.
                if (notesNode == nullptr)
                    continue;
                // The slot's track attribute holds the same als_track ids that the XML walk
                // builds, which is what makes the two maps comparable.
                auto& entry = converted[{*findAttribute (*slot, "track"), "s"}];
                ++entry.first;
                entry.second += (int)xmlChildrenNamed (notesNode, "Note").size();
            }
    EXPECT_EQ (converted, session);
}

// Each pair gives clips and note events, such as 42 clips with 1975 events. The sets with 0 and 0
// check that no MIDI clips are made up.
INSTANTIATE_TEST_SUITE_P (Fixtures, AbletonFixtureMidi,
                          ::testing::Values (std::make_pair ("live8-patch-markers-auto.als", std::make_pair (42, 1975)),
                                             std::make_pair ("live9-patch-2-0point.als", std::make_pair (39, 1759)),
                                             std::make_pair ("example-120.als", std::make_pair (0, 0)),
                                             std::make_pair ("L12-automation.als", std::make_pair (0, 0))),
                          [] (const auto& info)
                          {
                              // GoogleTest accepts only letters, digits and underscores in these
                              // names. The last four characters, the extension, are cut first, so
                              // "example-120.als" becomes "example_120".
                              std::string name = info.param.first;
                              name = name.substr (0, name.size() - 4);
                              for (auto& c : name)
                                  if (!std::isalnum ((unsigned char)c))
                                      c = '_';
                              return name;
                          });

} // namespace
} // namespace sarnik
