// The real Live sets of the shared fixtures through the whole import. What the
// model must hold is taken from the decompressed XML by a plain pugixml walk,
// independent of the reader under test.

#include "Core/Readers/Ableton/AbletonImport.h"

#include "Core/Readers/Ableton/AbletonFixtureFiles.h"
#include "Support/ImportFindings.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace sarnik
{
namespace
{
using namespace abletonfixtures;

// Parses strictly: the whole text must be a number. "120" gives 120, while "120x", an empty string
// and a null pointer give no value, so malformed input is not mistaken for 0.
std::optional<double> number (const char* text)
{
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod (text, &end);
    return *end == '\0' ? std::optional (value) : std::nullopt;
}

// Returns an empty string when the node or its Value attribute is absent, so callers can chain
// lookups without checking each step.
std::string value (pugi::xml_node node)
{
    return node.attribute ("Value").value();
}

// The expectation drawn from the XML, keyed by the same als_track ids that the model uses. A track
// missing from one of the maps has no such property in the set.
struct Expected
{
    // In document order, with the main track appended last. The test sorts a copy, so the order
    // itself is not compared.
    std::vector<std::string> ids;
    // Holds only tracks with a non-empty EffectiveName. For the others the test makes no demand on
    // the name.
    std::map<std::string, std::string> names;
    std::map<std::string, std::string> parents;
    /** Tracks whose activator is off for the whole song. */
    std::set<std::string> muted;
    // Time and name, sorted by time. Locators at the same time keep their document order.
    std::vector<std::pair<double, std::string>> markers;
    std::optional<double> tempo;
    std::optional<std::pair<int, int>> signature;
    /** The signature envelopes hold more than one signature. */
    bool signatureVaries = false;
};

// Finds the envelopes whose PointeeId names the given automation target. An empty target id
// matches nothing; otherwise a parameter without a target would pick up envelopes that have no
// PointeeId.
std::vector<pugi::xml_node> envelopesOf (pugi::xml_node track, const std::string& targetId)
{
    std::vector<pugi::xml_node> found;
    for (auto envelope : track.child ("AutomationEnvelopes").child ("Envelopes").children ("AutomationEnvelope"))
        if (!targetId.empty() && value (envelope.child ("EnvelopeTarget").child ("PointeeId")) == targetId)
            found.push_back (envelope);
    return found;
}

// Splits a signature code into numerator and denominator: the remainder by 99 plus 1, and 2 to the
// power of the quotient. Code 201 gives 201 % 99 + 1 = 4 and 1 << 2 = 4, so 4/4. The upper limit
// 494 gives 99/16.
std::optional<std::pair<int, int>> decode (const std::string& code)
{
    const auto n = number (code.c_str());
    // Text that is no number, a negative or too large code and a fraction all give no signature.
    if (!n || *n < 0 || *n > 494 || *n != (int)*n)
        return std::nullopt;
    return std::make_pair ((int)*n % 99 + 1, 1 << ((int)*n / 99));
}

// Builds the expectation in stages: tracks with names and mute state, then their parents, then
// markers, tempo and signature. The last two share the helpers that look up a parameter's
// automation.
Expected expectedFrom (const pugi::xml_document& document)
{
    Expected expected;
    const auto liveSet = document.child ("Ableton").child ("LiveSet");
    const std::set<std::string> kinds{"MidiTrack", "AudioTrack", "GroupTrack", "ReturnTrack"};
    // Maps the Id a track has in the set to the id built here. Groups are resolved only after the
    // loop, when the map is complete, so a track may come before its group.
    std::map<std::string, std::string> idOfLiveId;
    std::vector<std::pair<std::string, std::string>> groups;
    for (auto track : liveSet.child ("Tracks").children())
    {
        if (kinds.count (track.name()) == 0)
            continue;
        // The size before the insertion is the running number, so skipped elements leave no gap in
        // the ids.
        const auto id = "als_track_" + std::to_string (expected.ids.size());
        expected.ids.push_back (id);
        idOfLiveId.emplace (track.attribute ("Id").value(), id);
        if (auto name = track.child ("Name").child ("EffectiveName"); name && !value (name).empty())
            expected.names[id] = value (name);
        groups.emplace_back (id, value (track.child ("TrackGroupId")));
        // Live 8 keeps the activator's state as the one event of its own automation.
        const auto speaker = track.child ("DeviceChain").child ("Mixer").child ("Speaker");
        const auto events = speaker.child ("ArrangerAutomation").child ("Events");
        // An activator with an envelope changes during the song, so its track is not counted as
        // muted, whatever its Manual says.
        const bool automated =
            !envelopesOf (track, speaker.child ("AutomationTarget").attribute ("Id").value()).empty();
        // With a Manual, its value decides. Without one, there must be exactly one event and it
        // must be "false"; two or more events mean a change over time and not a muted track.
        if (!automated && (speaker.child ("Manual") ? value (speaker.child ("Manual")) == "false"
                                                    : std::distance (events.begin(), events.end()) == 1 &&
                                                          value (events.first_child()) == "false"))
            expected.muted.insert (id);
    }
    // The value -1 stands for a track outside any group. The lookup throws for a group id that no
    // listed track has, so such a set ends the test instead of losing a parent unnoticed.
    for (const auto& [id, group] : groups)
        if (group != "-1")
            expected.parents[id] = idOfLiveId.at (group);

    // The main track goes by either of two element names. When neither exists the node stays empty
    // and every lookup below it yields empty results.
    auto main = liveSet.child ("MasterTrack");
    if (!main)
        main = liveSet.child ("MainTrack");
    expected.ids.push_back ("als_main_track");

    // A locator whose time is not a number is dropped from the expectation, so the import must
    // leave it out as well or the marker counts differ.
    for (auto locator : liveSet.child ("Locators").child ("Locators").children ("Locator"))
        if (const auto time = number (locator.child ("Time").attribute ("Value").value()))
            expected.markers.emplace_back (*time, value (locator.child ("Name")));
    // The stable sort matters for locators at equal times: their names are compared by position,
    // and an ordinary sort could swap them.
    std::stable_sort (expected.markers.begin(), expected.markers.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });

    // Live 8 and before: the chain is "MasterChain", and a parameter without a manual value or
    // an automation target holds its own events; Live 9 keeps them beside both.
    const auto chain = main.child ("DeviceChain") ? main.child ("DeviceChain") : main.child ("MasterChain");
    // Returns at most one list. A parameter with a Manual but no AutomationTarget gives none, and
    // neither does an empty Events node.
    const auto ownEvents = [] (pugi::xml_node parameter)
    {
        std::vector<pugi::xml_node> lists;
        if (!parameter.child ("Manual") || parameter.child ("AutomationTarget"))
            if (auto events = parameter.child ("ArrangerAutomation").child ("Events"); events.first_child())
                lists.push_back (events);
        return lists;
    };
    // Envelopes take precedence: as soon as one points at the parameter, the parameter's own
    // events are ignored, even if the envelope has no events.
    const auto eventLists = [&] (pugi::xml_node parameter)
    {
        std::vector<pugi::xml_node> lists;
        for (auto envelope : envelopesOf (main, parameter.child ("AutomationTarget").attribute ("Id").value()))
            lists.push_back (envelope.child ("Automation").child ("Events"));
        return lists.empty() ? ownEvents (parameter) : lists;
    };
    const auto tempo = chain.child ("Mixer").child ("Tempo");
    const auto tempoEnvelopes = eventLists (tempo);
    // The sources are tried in order: automation, the Manual of the main track's mixer, then the
    // Manual of the set's own Mixer. Once automation exists the manual values are not consulted,
    // so events without a readable one leave the tempo empty.
    if (!tempoEnvelopes.empty())
    {
        // The starting tempo is the value of the earliest event, whatever the order in the file.
        // At equal times the strict comparison keeps the event met first.
        std::optional<std::pair<double, double>> first;
        for (auto events : tempoEnvelopes)
            for (auto event : events.children ("FloatEvent"))
            {
                const auto t = number (event.attribute ("Time").value());
                const auto v = number (event.attribute ("Value").value());
                if (t && v && (!first || *t < first->first))
                    first = std::make_pair (*t, *v);
            }
        if (first)
            expected.tempo = first->second;
    }
    else if (const auto manual = number (value (tempo.child ("Manual")).c_str()); manual && *manual > 0)
        expected.tempo = manual;
    else if (const auto mixer = number (value (liveSet.child ("Mixer").child ("Tempo").child ("Manual")).c_str());
             mixer && *mixer > 0)
        expected.tempo = mixer;

    const auto signature = chain.child ("Mixer").child ("TimeSignature");
    const auto signatureEnvelopes = eventLists (signature);
    // As with the tempo, the manual value counts only when there is no automation at all. An
    // undecodable code leaves the signature empty.
    if (signatureEnvelopes.empty())
        expected.signature = decode (value (signature.child ("Manual")));
    else
    {
        std::optional<std::pair<double, std::string>> first;
        // The set holds optionals, so an event with an undecodable code counts as a value of its
        // own. One 4/4 event beside an unreadable one therefore already counts as varying.
        std::set<std::optional<std::pair<int, int>>> signatures;
        for (auto events : signatureEnvelopes)
            for (auto event : events.children ("EnumEvent"))
            {
                // Each event's signature is recorded even if its time cannot be read; only the
                // choice of the first event needs a time.
                signatures.insert (decode (event.attribute ("Value").value()));
                if (const auto t = number (event.attribute ("Time").value()); t && (!first || *t < first->first))
                    first = std::make_pair (*t, std::string (event.attribute ("Value").value()));
            }
        if (first)
            expected.signature = decode (first->second);
        // Repeating the same signature leaves one element in the set: two events with code 201 do
        // not vary, 201 followed by 200 (3/4) does.
        expected.signatureVaries = signatures.size() > 1;
    }
    return expected;
}

// The parameter is just the file name, because the expected values are worked out from the set
// itself.
class AbletonFixtureSets : public ::testing::TestWithParam<const char*>
{
};

TEST_P (AbletonFixtureSets, ImportMatchesTheSetsXml)
{
    const auto file = fixture (GetParam());
    if (fixtureMissing (file))
        GTEST_SKIP() << "fixture missing: " << file.getFullPathName();

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    pugi::xml_document document;
    const auto xml = gunzip (bytes);
    ASSERT_TRUE (document.load_buffer (xml.data(), xml.size()));
    const auto expected = expectedFrom (document);

    ScanResult result;
    importAbletonSet (result, file, nullptr, nullptr, {});
    // An import that reports an error ends the test here, so the comparisons below only see the
    // model of a successful run.
    ASSERT_EQ (result.error, "") << GetParam();
    const auto& project = result.project;

    std::vector<std::string> ids;
    for (const auto& track : project.tracks)
        ids.push_back (track.id);
    std::vector<std::string> expectedIds = expected.ids;
    // Both lists are sorted so that only the set of ids matters. Duplicates would still show,
    // since the vectors would differ in length.
    std::sort (ids.begin(), ids.end());
    std::sort (expectedIds.begin(), expectedIds.end());
    EXPECT_EQ (ids, expectedIds);
    for (const auto& track : project.tracks)
    {
        const auto name = expected.names.find (track.id);
        if (name != expected.names.end())
        {
            EXPECT_EQ (track.name, name->second) << track.id;
        }
        const auto parent = expected.parents.find (track.id);
        // A track without an expected parent must have no parentId at all, so a made-up group
        // fails just as a missing one does.
        EXPECT_EQ (track.parentId, parent != expected.parents.end() ? std::optional (parent->second) : std::nullopt)
            << track.id;
        // Only the text "true" counts as muted in the model. An absent value and "false" are
        // treated alike, as not muted.
        EXPECT_EQ (track.muted == std::optional<std::string> ("true"), expected.muted.count (track.id) == 1)
            << track.id;
    }

    // This has to stop the test on a mismatch, because the loop indexes both lists by the same
    // position.
    ASSERT_EQ (project.markers.size(), expected.markers.size());
    for (std::size_t i = 0; i < project.markers.size(); ++i)
    {
        // Times are compared as numbers, so "4" and "4.0" are equal. Text that is no number gives
        // an empty optional and fails against any expected time.
        EXPECT_EQ (number (project.markers[i].time.c_str()), expected.markers[i].first) << i;
        EXPECT_EQ (project.markers[i].name.value_or (""), expected.markers[i].second) << i;
    }

    // The tempo too is compared as a number. If the model has none, the expectation must be empty
    // as well.
    EXPECT_EQ (project.tempo.has_value() ? number (project.tempo->c_str()) : std::nullopt, expected.tempo);
    if (expected.signature)
    {
        EXPECT_EQ (project.timeSigNum, std::to_string (expected.signature->first));
        EXPECT_EQ (project.timeSigDen, std::to_string (expected.signature->second));
    }
    else
    {
        EXPECT_FALSE (project.timeSigNum.has_value());
    }
    // Live 10 and later keep a signature envelope in every set; one that never changes is no change.
    EXPECT_EQ (project.timeSigAutomated, expected.signatureVaries);
}

INSTANTIATE_TEST_SUITE_P (Fixtures, AbletonFixtureSets,
                          ::testing::Values ("L12-automation.als", "automation-pathological.als", "automation.als",
                                             "example-120.als", "live8-patch-markers-auto.als",
                                             "live9-patch-2-0point.als", "markers-malformed-no-master-ae.als"),
                          [] (const auto& info)
                          {
                              std::string name = info.param;
                              // Test names allow only letters, digits and underscores, so the
                              // extension is cut and each other character replaced:
                              // "live9-patch-2-0point.als" becomes "live9_patch_2_0point".
                              name = name.substr (0, name.size() - 4);
                              std::replace_if (
                                  name.begin(), name.end(), [] (char c) { return !std::isalnum ((unsigned char)c); },
                                  '_');
                              return name;
                          });

/** Clip counts per track id and placement ("a" arrangement, "s" session),
    of the audio clips of audio tracks and the MIDI clips of MIDI tracks. */
using ClipCounts = std::map<std::pair<std::string, std::string>, int>;

// Counts audio clips in both placements but MIDI clips only in the session, and collects the file
// names that the audio clips refer to. A track without such clips gets no entry.
ClipCounts clipCountsFrom (const pugi::xml_document& document, std::set<std::string>& sampleNames)
{
    ClipCounts counts;
    const std::set<std::string> kinds{"MidiTrack", "AudioTrack", "GroupTrack", "ReturnTrack"};
    int index = 0;
    for (auto track : document.child ("Ableton").child ("LiveSet").child ("Tracks").children())
    {
        if (kinds.count (track.name()) == 0)
            continue;
        // Group and return tracks use up a number here although they add no clips, which keeps the
        // ids in step with those of the model.
        const auto id = "als_track_" + std::to_string (index++);
        const std::string kind = track.name();
        const auto sequencer = track.child ("DeviceChain").child ("MainSequencer");
        // The name "MidiClip" is also set for group and return tracks, but these leave the loop
        // below before their slots are searched.
        const char* clipName = kind == "AudioTrack" ? "AudioClip" : "MidiClip";
        if (kind == "AudioTrack")
            for (auto clip : sequencer.child ("Sample").child ("ArrangerAutomation").child ("Events").children (clipName))
            {
                ++counts[{id, "a"}];
                // Several clips may use one file; the set keeps its name once. A clip without a
                // name adds an empty string, which the test removes.
                sampleNames.insert (value (clip.child ("SampleRef").child ("FileRef").child ("Name")));
            }
        if (kind != "AudioTrack" && kind != "MidiTrack")
            continue;
        for (auto slot : sequencer.child ("ClipSlotList").children ("ClipSlot"))
            for (auto clip : slot.child ("ClipSlot").child ("Value").children (clipName))
            {
                ++counts[{id, "s"}];
                if (kind == "AudioTrack")
                    sampleNames.insert (value (clip.child ("SampleRef").child ("FileRef").child ("Name")));
            }
    }
    return counts;
}

// The parameter is the file name with the expected number of audio clips below the main sequencers
// of the audio tracks.
class AbletonFixtureAudio : public ::testing::TestWithParam<std::pair<const char*, int>>
{
};

TEST_P (AbletonFixtureAudio, AudioAndSessionClipsMatchTheSetsXml)
{
    const auto& [name, audioClips] = GetParam();
    const auto file = fixture (name);
    if (fixtureMissing (file))
        GTEST_SKIP() << "fixture missing: " << file.getFullPathName();

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto xml = gunzip (bytes);
    pugi::xml_document document;
    ASSERT_TRUE (document.load_buffer (xml.data(), xml.size()));
    std::set<std::string> sampleNames;
    const auto expected = clipCountsFrom (document, sampleNames);
    // An empty name comes from a clip whose reference names no file, and it could not be looked up
    // among the missing samples.
    sampleNames.erase ("");
    // Every audio clip of these sets lies on an audio track.
    EXPECT_EQ ((int)document.select_nodes ("//AudioTrack/DeviceChain/MainSequencer//AudioClip").size(), audioClips);

    ScanResult result;
    importAbletonSet (result, file, nullptr, nullptr, {});
    ASSERT_EQ (result.error, "") << name;
    const auto& project = result.project;

    std::set<std::string> audioTracks;
    for (const auto& [key, count] : expected)
        (void)count, audioTracks.insert (key.first);
    ClipCounts actual;
    int audioInModel = 0;
    for (const auto& clip : project.clips)
    {
        const bool session = clip.placement == ClipPlacement::scene;
        // A clip is MIDI if any of its contents holds notes. Everything else counts as audio,
        // including a clip with no contents, which is what an audio clip looks like here while its
        // sample is missing.
        const bool isMidi = std::any_of (clip.contents.begin(), clip.contents.end(),
                                         [] (const ClipContent& content) { return content.kind == ContentKind::notes; });
        // Arrangement MIDI clips are compared by the MIDI fixture test.
        if (!session && isMidi)
            continue;
        // Uses the same keys as clipCountsFrom, so the two maps can be compared whole. A clip on
        // the wrong track shows up as a difference in two entries.
        ++actual[{clip.track, session ? "s" : "a"}];
        if (!isMidi)
            ++audioInModel;
        // The sets come without their samples: no clip gets audio content.
        EXPECT_TRUE (std::none_of (clip.contents.begin(), clip.contents.end(),
                                   [] (const ClipContent& content) { return content.kind == ContentKind::audio; }));
    }
    EXPECT_EQ (actual, expected);

    std::set<std::string> missingNames;
    for (const auto& missing : project.missingSamples)
    {
        // Goes into a set because two missing files in different folders can share a name.
        missingNames.insert (missing.fileName);
        EXPECT_FALSE (juce::File (juce::String::fromUTF8 (missing.expectedPath.c_str())).existsAsFile())
            << missing.expectedPath;
        // The expected path must be free of parent-folder steps in its middle, so that the
        // recorded path names its folder directly.
        EXPECT_EQ (missing.expectedPath.find ("/../"), std::string::npos) << missing.expectedPath;
    }
    // Checked in one direction only: each name from the XML must be recorded as missing, but the
    // import may record further ones, such as samples of instruments.
    for (const auto& sample : sampleNames)
        EXPECT_EQ (missingNames.count (sample), 1u) << sample << " is not recorded as missing";
    // A set without audio clips must have no sample rows, and one with audio clips must have at
    // least one.
    EXPECT_EQ (project.sampleRefs.empty(), audioClips == 0);
}

INSTANTIATE_TEST_SUITE_P (Fixtures, AbletonFixtureAudio,
                          ::testing::Values (std::make_pair ("example-120.als", 4),
                                             std::make_pair ("live8-patch-markers-auto.als", 16),
                                             std::make_pair ("live9-patch-2-0point.als", 124),
                                             std::make_pair ("L12-automation.als", 0)),
                          [] (const auto& info)
                          {
                              std::string name = info.param.first;
                              name = name.substr (0, name.size() - 4);
                              std::replace_if (
                                  name.begin(), name.end(), [] (char c) { return !std::isalnum ((unsigned char)c); },
                                  '_');
                              return name;
                          });

/** Imports the fixture; false when it is missing. */
bool importFixture (const char* name, ScanResult& result)
{
    // When the fixture is missing the result stays untouched. A failed import still returns true,
    // so the callers check result.error themselves.
    const auto file = fixture (name);
    if (fixtureMissing (file))
        return false;
    importAbletonSet (result, file, nullptr, nullptr, {});
    return true;
}

/** The tempo changes as "time tempo form". */
std::vector<std::string> tempoRows (const Project& project)
{
    // Keeps the order of the project's changes and leaves out those of another kind. An absent
    // field becomes "?", so it shows up in the comparison instead of being dropped.
    std::vector<std::string> rows;
    for (const auto& change : project.tempoChanges)
        if (change.kind == std::optional<std::string> ("tempo"))
            rows.push_back (change.time.value_or ("?") + " " + change.tempo.value_or ("?") + " " +
                            change.form.value_or ("?"));
    return rows;
}

// Live 8 keeps the tempo and its ramps in the main chain's own events: 95.3 BPM,
// a ramp to 138.3 at beat 4, then 160 from beat 200, in 4/4.
TEST (AbletonFixtureLive8, TheTempoMapComesFromTheMainChainsOwnEvents)
{
    ScanResult result;
    if (!importFixture ("live8-patch-markers-auto.als", result))
        GTEST_SKIP() << "fixture missing: live8-patch-markers-auto.als";
    ASSERT_EQ (result.error, "");
    const auto& project = result.project;
    EXPECT_EQ (project.tempo, std::optional<std::string> ("95.3"));
    EXPECT_EQ (project.timeSigNum, std::optional<std::string> ("4"));
    EXPECT_EQ (project.timeSigDen, std::optional<std::string> ("4"));
    // The whole list is compared, order included. Beat 0 appears twice with the same tempo, once
    // as the jump that sets it and once as the start of the ramp.
    EXPECT_EQ (tempoRows (project),
               (std::vector<std::string>{"0 95.3 jump", "0 95.3 ramp", "4 138.3 ramp", "200 160 jump"}));
    // No entry about uncaptured content may mention the tempo, since the map above has been read
    // in full.
    for (const auto& row : project.notCaptured)
        EXPECT_EQ (row.hint.find ("tempo"), std::string::npos) << row.element << ": " << row.hint;

    // Their mixers too hold one event each: the value at the start. A track panned hard
    // left and one hard right show that both the volume and the pan are read.
    std::vector<std::string> mixes;
    // A track with only one of the two values is still listed, with "-" for the other, so a volume
    // read without its pan does not go unnoticed.
    for (const auto& track : project.tracks)
        if (track.volume || track.pan)
            mixes.push_back (track.volume.value_or ("-") + " " + track.pan.value_or ("-"));
    // All 19 tracks and the main track, whose mixer lies below MasterChain.
    EXPECT_EQ (mixes.size(), 20u);
    EXPECT_EQ (mixes.back(), "1 0.5") << "the main track comes last";
    EXPECT_NE (std::find (mixes.begin(), mixes.end(), "0.1161448359 0"), mixes.end());
    EXPECT_NE (std::find (mixes.begin(), mixes.end(), "0.1161448359 1"), mixes.end());

    // Live 8 keeps a name the user gave in UserName alone; the name it shows for
    // a track without one only in the choosers that route from it (track Id 4,
    // whose rack feeds four others); the others keep none.
    std::vector<std::string> names;
    // Tracks without a name are skipped, so a name made up for any of them would add a row and
    // fail the comparison.
    for (const auto& track : project.tracks)
        if (track.name)
            names.push_back (track.id + " " + *track.name);
    EXPECT_EQ (names, (std::vector<std::string>{"als_track_6 7-offline rack", "als_track_10 synth saw",
                                                "als_track_14 pad", "als_track_15 pad"}));
}

// Live 9 writes no Id on any clip slot: that is the format, and its six session
// clips are all read, so no slot makes an import note.
TEST (AbletonFixtureLive9, ClipSlotsWithoutIdsAreTheFormatAndNoNote)
{
    ScanResult result;
    if (!importFixture ("live9-patch-2-0point.als", result))
        GTEST_SKIP() << "fixture missing: live9-patch-2-0point.als";
    ASSERT_EQ (result.error, "");
    const auto& project = result.project;
    // Counts the clips placed in scenes. Together with the zero findings below this shows that the
    // slots were really read and not just passed over silently.
    EXPECT_EQ (std::count_if (project.clips.begin(), project.clips.end(),
                              [] (const Clip& clip) { return clip.placement == ClipPlacement::scene; }),
               6);
    EXPECT_EQ (project.scenes.size(), 8u);
    // MIDI and audio slots report a missing Id under separate codes, so both have to be checked.
    EXPECT_EQ (test::findingCount (project, "session_midi_clipslot_id_fehlt"), 0);
    EXPECT_EQ (test::findingCount (project, "session_audio_clipslot_id_fehlt"), 0);
}

// Live 9 keeps automation in the parameters themselves, beside their Manual and
// AutomationTarget: 135 BPM rising to 175 at beat 4, and 12 lanes of track
// volumes, a send and device parameters.
TEST (AbletonFixtureLive9, TheParametersOwnEventsAreTheirAutomation)
{
    ScanResult result;
    if (!importFixture ("live9-patch-2-0point.als", result))
        GTEST_SKIP() << "fixture missing: live9-patch-2-0point.als";
    ASSERT_EQ (result.error, "");
    const auto& project = result.project;
    EXPECT_EQ (project.tempo, std::optional<std::string> ("135"));
    EXPECT_TRUE (project.tempoAutomated);
    EXPECT_EQ (tempoRows (project), (std::vector<std::string> {"0 135 jump", "0 135 ramp", "4 175 jump"}));
    // Each of the 12 lanes is expected as one finding under this code, so the number shows that
    // none was overlooked or reported twice.
    EXPECT_EQ (test::findingCount (project, "automation_nicht_uebernommen"), 12);
    EXPECT_EQ (test::findingCount (project, "ableton_eigene_automation_verdeckt"), 0);
}

// Both files must fail with the same message. It is compared in full, so a change to its wording
// has to be made here too.
TEST (AbletonFixtureBroken, EmptyAndJunkFilesFailWithTheUnpackReason)
{
    const std::vector<std::pair<const char*, const char*>> cases{
        {"empty.als", "Nicht entpackbar: zu kurz fuer Gzip"},
        {"junk.als", "Nicht entpackbar: zu kurz fuer Gzip"},
    };
    for (const auto& [name, error] : cases)
    {
        const auto file = fixture (name);
        // A missing file is passed over with continue rather than a skip, so that the other case
        // is still checked.
        if (fixtureMissing (file))
            continue;
        ScanResult result;
        importAbletonSet (result, file, nullptr, nullptr, {});
        EXPECT_EQ (result.error, error) << name;
        // A failed unpack must not leave a partly filled project behind.
        EXPECT_TRUE (result.project.tracks.empty());
    }
}

} // namespace
} // namespace sarnik
