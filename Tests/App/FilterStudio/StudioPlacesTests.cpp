// The dock's pictures and places: the caption of every reason a pattern has
// no picture, the bar width of a drawn one, and the place texts of the
// projects and tracks where an item occurs.

#include "App/FilterStudio/FilterStudioController.h"
#include "App/FilterStudio/StudioPlaces.h"

#include "Core/Packets/NotesPacket.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using SarnikStudioQueries::ClipPlaceRow;
using SarnikStudioQueries::UsedNotesRow;

// Encodes any number of notes within the same 3840 ticks. The starts cycle through 16 steps of 240
// and the keys through 60 to 64, so note 16 is back at tick 0, now with key 61. A large count
// therefore changes the number of notes but not the span or the key range.
std::vector<std::uint8_t> packetOf (int count)
{
    std::vector<SoundingNote> notes;
    for (int i = 0; i < count; ++i)
    {
        SoundingNote note;
        note.time = (i % 16) * 240;
        note.duration = 240;
        note.key = 60 + i % 5;
        notes.push_back (note);
    }
    std::vector<std::uint8_t> packet;
    // An empty text means the encoding worked. A failure is reported but does not leave the
    // helper, so the packet is returned either way.
    EXPECT_EQ (encodeSoundingNotes (notes, packet), "");
    return packet;
}

// The track name is "Keys" for every row, so tracks can be told apart by their id alone.
ClipPlaceRow place (std::int64_t project, std::int64_t track, const char* placement, std::optional<std::int64_t> bar,
                    const char* scene = "")
{
    ClipPlaceRow row;
    row.projectId = project;
    row.trackId = track;
    row.trackName = "Keys";
    row.projectUid = "uid-" + std::to_string (project);
    row.placement = placement;
    row.barNumber = bar;
    row.sceneName = scene;
    // The bar is written into the key to show later which clip a place opens: bar 17 gives
    // "use17", and a clip without a bar gives "use0".
    row.useKeyRaw = "use" + std::to_string (bar.value_or (0));
    row.contentHash = "hash";
    row.useOrdinal = 1;
    return row;
}
} // namespace

TEST (StudioPlaces, aPatternPictureOrTheReasonThereIsNone)
{
    // This row can be drawn as it stands; each case below spoils or changes one thing in it.
    UsedNotesRow drawn;
    drawn.clipId = 7;
    drawn.soundingCurrent = drawn.usedCurrent = true;
    drawn.usedNotesPacket = packetOf (4);
    // Two bars of 3840 ticks, from which the widths at the end follow: a bar is 3840 / 7680 = 0.5
    // of the picture and a beat a quarter of that, 0.125.
    drawn.usedTicks = 7680;
    drawn.ticksPerBar = 3840;

    struct Case
    {
        const char* what;
        std::function<void (UsedNotesRow&)> change;
        const char* caption;
    };
    // The limit is tested on both sides, 24000 notes being drawn and 24001 refused. The damaged
    // packet is a valid one with its last three bytes cut off.
    const std::vector<Case> cases{
        {"drawn", [] (UsedNotesRow&) {}, ""},
        {"24000 notes are still drawn", [] (UsedNotesRow& r) { r.usedNotesPacket = packetOf (24000); }, ""},
        {"not recorded", [] (UsedNotesRow& r) { r.usedCurrent = false; }, "Calculation is not recorded"},
        {"no length", [] (UsedNotesRow& r) { r.usedTicks = 0; }, "Used length is unknown"},
        {"too many", [] (UsedNotesRow& r) { r.usedNotesPacket = packetOf (24001); },
         "too many notes for a picture this size"},
        {"damaged", [] (UsedNotesRow& r) { r.usedNotesPacket.resize (r.usedNotesPacket.size() - 3); },
         "the stored sounding notes are damaged"},
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case, so that one change does not carry over into the next.
        auto row = drawn;
        c.change (row);
        const auto [picture, caption] = makeStudioNotePicture (row);
        EXPECT_EQ (caption, c.caption) << c.what;
        // Picture and caption exclude each other: there is a picture exactly when the caption is
        // empty.
        EXPECT_EQ (picture != nullptr, juce::String (c.caption).isEmpty()) << c.what;
    }
    const auto picture = makeStudioNotePicture (drawn).first;
    // Stops the test here, as the lines below read through the pointer.
    ASSERT_NE (picture, nullptr);
    EXPECT_EQ (picture->boxes.size(), 4u);
    // The four notes use the keys 60 to 63, so the rows are not simply the number of keys in use.
    EXPECT_EQ (picture->rows, 12);
    EXPECT_EQ (picture->barWidth, std::optional<double> (0.5));
    EXPECT_EQ (picture->beatWidth, std::optional<double> (0.125));
}

TEST (StudioPlaces, placesGroupByProjectThenTrackWithKnownBarsFirst)
{
    // Bar 17 comes before bar 1 so that the expected order cannot be the input order. Project 2 is
    // missing from both maps below.
    const std::vector<ClipPlaceRow> rows{place (1, 5, "arrangement", 17), place (1, 5, "arrangement", 1),
                                         place (1, 5, "arrangement", std::nullopt), place (1, 5, "scene", {}, "Intro"),
                                         place (1, 6, "scene", {}, "Verse"), place (2, 9, "arrangement", 3)};
    const auto groups = studioPlaceGroups (rows, {{1, "Song"}}, {{1, "ableton"}});
    ASSERT_EQ (groups.size(), 2u);
    EXPECT_EQ (groups[0].projectName, "Song");
    EXPECT_EQ (groups[0].sourceFormat, "ableton");
    // Counts clips, not places: four on track 5 and one on track 6.
    EXPECT_EQ (groups[0].countText, "5x");
    EXPECT_EQ (groups[1].projectName, "") << "no name known";
    EXPECT_EQ (groups[1].countText, "1x");

    const auto& keys = groups[0].places;
    ASSERT_EQ (keys.size(), 2u);
    // Known bars come first and ascending under one "Arrangement, bar", then the clip without a
    // bar as a plain "Arrangement", then the scene by its name.
    EXPECT_EQ (keys[0].text, juce::String::fromUTF8 ("Keys  \xc2\xb7  Arrangement, bar 1, 17, Arrangement, Intro"));
    EXPECT_EQ (keys[0].useKey, "use1") << "opens at the earliest bar";
    EXPECT_EQ (keys[0].occurrences.size(), 5u) << "every occurrence of the project";
    // Track 6 has the same name as track 5 yet stays a place of its own. With nothing but a scene
    // to show, the text says "Scene" before the name.
    EXPECT_EQ (keys[1].text, juce::String::fromUTF8 ("Keys  \xc2\xb7  Scene Verse"));
    EXPECT_EQ (keys[1].placement, "scene");
    EXPECT_EQ (groups[1].places[0].occurrences.size(), 1u);
}

TEST (StudioPlaces, instrumentPlacesFollowTheAudioPlacesAndCountWithThem)
{
    using SarnikStudioQueries::InstrumentPlaceRow;
    // Unlike the clip helper this one takes the track name as an optional, because a missing name
    // and an empty one are both tested.
    const auto instrument = [] (std::int64_t project, const char* device, const char* part, std::int64_t track,
                                std::optional<std::string> name)
    {
        InstrumentPlaceRow row;
        row.projectId = project;
        row.projectUid = "uid-" + std::to_string (project);
        row.device = device;
        row.part = part;
        row.trackId = track;
        row.trackName = std::move (name);
        return row;
    };
    const std::vector<ClipPlaceRow> audio{place (1, 5, "arrangement", 1), place (1, 5, "arrangement", 9),
                                          place (1, 6, "scene", {}, "Verse")};
    auto groups = studioPlaceGroups (audio, {{1, "Song"}, {4, "Drums"}}, {{1, "ableton"}, {4, "flstudio"}});
    // Track 0 gives "on no imported track", while tracks 7 and 8, one with an empty name and one
    // with none, both give "Unnamed track".
    const std::vector<InstrumentPlaceRow> instruments{
        instrument (1, "fl_sampler", "", 5, "Lead"), instrument (1, "ableton_drum_rack", "C1", 0, std::nullopt),
        instrument (4, "ableton_simpler", "", 7, ""), instrument (7, "ableton_simpler", "", 8, std::nullopt)};
    // Extends the groups in place, so it has to run after studioPlaceGroups and gets the same
    // audio rows and maps.
    addInstrumentPlaces (groups, audio, instruments, {{1, "Song"}, {4, "Drums"}}, {{1, "ableton"}, {4, "flstudio"}});

    ASSERT_EQ (groups.size(), 3u);
    EXPECT_EQ (groups[0].countText, "5x") << "three audio places and two instruments";
    // Four places for a count of five, as the two clips on track 5 share one place.
    ASSERT_EQ (groups[0].places.size(), 4u);
    EXPECT_EQ (groups[0].places[1].placement, "scene") << "the audio places stay first";
    const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    EXPECT_EQ (groups[0].places[2].text, "Sampler channel" + dot + "Lead");
    // This placement is what studioPlaceTarget answers with the samples tab, without needing a use
    // key or occurrences.
    EXPECT_EQ (groups[0].places[2].placement, "instrument");
    EXPECT_EQ (groups[0].places[2].projectUid, "uid-1");
    EXPECT_EQ (groups[0].places[2].useKey, "");
    EXPECT_TRUE (groups[0].places[2].occurrences.empty());
    EXPECT_EQ (groups[0].places[3].text, "Drum Rack pad C1" + dot + "on no imported track");

    EXPECT_EQ (groups[1].projectId, 4) << "a project with only an instrument is added at the end";
    EXPECT_EQ (groups[1].projectName, "Drums");
    EXPECT_EQ (groups[1].sourceFormat, "flstudio");
    EXPECT_EQ (groups[1].countText, "1x");
    EXPECT_EQ (groups[1].places[0].text, "Simpler" + dot + "Unnamed track");
    EXPECT_EQ (groups[2].projectName, "") << "names the maps lack stay empty";
    EXPECT_EQ (groups[2].places[0].text, "Simpler" + dot + "Unnamed track");

    // Without instruments the groups keep the count they had from the audio rows.
    auto unchanged = studioPlaceGroups (audio, {}, {});
    addInstrumentPlaces (unchanged, audio, {}, {}, {});
    ASSERT_EQ (unchanged.size(), 1u);
    EXPECT_EQ (unchanged[0].countText, "3x");
}

TEST (StudioPlaces, keyReasonTextsNameOnlyStoredCalculationReasonsAsNotRecorded)
{
    struct Case
    {
        const char* code;
        const char* text;
    };
    // A code that is not recognised, the empty one included, ends in the general text, so the raw
    // code does not reach the user.
    for (const auto& c : {Case{"mixed", "the grouped clips have different keys"},
                          Case{"ungeeignet", "this looks like a drum track, a key does not apply"},
                          Case{"Rechenweg tonart-c@2 nicht vermerkt", "Calculation is not recorded"},
                          // Merely containing the word is no stored reason.
                          Case{"xxRechenwegxx", "key cannot be determined"}, Case{"", "key cannot be determined"}})
        EXPECT_EQ (keyReasonText (c.code), c.text) << c.code;
}
