// The sample instruments of MIDI tracks: Simpler and Sampler parts, drum pads
// and instrument racks, with their track, device kind, part and key range.

#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Readers/Ableton/AbletonInstruments.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::liveSetText;
using test::parseSet;

// Builds one sample zone. The keys are strings, not numbers, so a case can pass an out-of-range
// value such as "200". Without a file the part still stands in the map with an empty SampleRef,
// which is what lets a case check that such a part uses up a number.
std::string part (const std::string& low = "0", const std::string& high = "127", bool withFile = true)
{
    return "<MultiSamplePart><KeyRange><Min Value=\"" + low + "\"/><Max Value=\"" + high + "\"/></KeyRange>" +
           (withFile ? "<SampleRef><FileRef><RelativePath Value=\"Samples/a.wav\"/></FileRef></SampleRef>"
                     : "<SampleRef/>") +
           "</MultiSamplePart>";
}

// The tag name is the sole difference between a Simpler and a Sampler here; both hold their parts
// under Player/MultiSampleMap/SampleParts. The playback mode "2" is the one the cases expect to be
// treated as slicing, and then just for OriginalSimpler.
std::string device (const std::string& name, const std::string& parts, const std::string& playbackMode = "0")
{
    return "<" + name + "><Globals><PlaybackMode Value=\"" + playbackMode +
           "\"/></Globals><Player><MultiSampleMap><SampleParts>" + parts +
           "</SampleParts></MultiSampleMap></Player></" + name + ">";
}

// An empty note leaves out BranchInfo altogether, which is a different input from a note of "0";
// the cases use both. The devices may themselves be a rack, which is how nested pads are built.
std::string pad (const std::string& note, const std::string& name, const std::string& devices)
{
    return "<DrumBranch>" +
           (note.empty() ? std::string() : "<BranchInfo><ReceivingNote Value=\"" + note + "\"/></BranchInfo>") +
           "<Name><EffectiveName Value=\"" + name + "\"/></Name><DeviceChain><Devices>" + devices +
           "</Devices></DeviceChain></DrumBranch>";
}

// Nothing checks that the branches fit the kind: callers pair DrumGroupDevice with DrumBranch and
// InstrumentGroupDevice with InstrumentBranch themselves.
std::string rack (const std::string& kind, const std::string& branches)
{
    return "<" + kind + "><Branches>" + branches + "</Branches></" + kind + ">";
}

// The device list sits below two nested DeviceChain elements. The audio track case repeats this
// nesting by hand, so that the track's tag is the one thing that differs and must be what keeps
// its sampler out.
std::string midiTrack (const std::string& devices)
{
    return "<MidiTrack><DeviceChain><DeviceChain><Devices>" + devices +
           "</Devices></DeviceChain></DeviceChain></MidiTrack>";
}

// Flat copy of the fields under test, so that a whole result compares in one step. The keys are
// optional because "no key range known" must stay distinct from key 0.
struct Entry
{
    std::string track;
    std::string device;
    std::string part;
    std::optional<std::int32_t> low;
    std::optional<std::int32_t> high;

    bool operator== (const Entry&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Entry; otherwise failures print raw bytes. A drum pad reads "als_track_0 ableton_drum_rack Kick
// 36..36", and a missing key prints as "-".
std::ostream& operator<< (std::ostream& out, const Entry& e)
{
    return out << e.track << " " << e.device << " " << e.part << " " << (e.low ? std::to_string (*e.low) : "-") << ".."
               << (e.high ? std::to_string (*e.high) : "-");
}

AbletonConversion convert (const std::string& tracks)
{
    AbletonConversion conversion;
    convertAbletonInstruments (parseSet (liveSetText ("<Tracks>" + tracks + "</Tracks>")), "/Music/P/Set.als",
                               conversion);
    return conversion;
}

// Keeps the order of the converter's list, so the comparisons below fix the order of the entries
// as well as their content. A missing track becomes "-", which no case expects and which therefore
// fails.
std::vector<Entry> entriesOf (const AbletonConversion& conversion)
{
    std::vector<Entry> entries;
    for (const auto& e : conversion.instrumentSampleFiles)
        entries.push_back ({e.track.value_or ("-"), e.device, e.part, e.keyLow, e.keyHigh});
    return entries;
}

TEST (AbletonInstruments, DevicesPartsAndKeys)
{
    struct Case
    {
        const char* name;
        std::string tracks;
        std::vector<Entry> entries;
        // Number of samples the slicing finding must report; 0 means that the conversion may not
        // produce findings of any kind.
        std::int64_t sliced;
    };
    const auto simpler = device ("OriginalSimpler", part());
    // Track ids count recognised tracks from 0: audio 0, return 1, PreHearTrack skipped, so the
    // MIDI track is 2. A pad's key is 128 minus its ReceivingNote: 92 gives 36 and 100 gives 28.
    // Note 0 would give 128, beyond the highest key 127, so that pad counts as having no note and
    // its sample is reported as a plain Simpler part with its own range. One bad bound drops both
    // keys: 60 to 200 loses the valid 60 too.
    const std::vector<Case> cases{
        {"third recognised track",
         "<AudioTrack/><ReturnTrack/><PreHearTrack/>" + midiTrack (simpler),
         {{"als_track_2", "ableton_simpler", "1", 0, 127}},
         0},
        {"slicing Simpler has no keys",
         midiTrack (device ("OriginalSimpler", part(), "2")),
         {{"als_track_0", "ableton_simpler", "1", std::nullopt, std::nullopt}},
         1},
        {"Sampler part without FileRef keeps its number",
         midiTrack (device ("MultiSampler", part ("0", "40") + part ("41", "80", false) + part ("81", "127"))),
         {{"als_track_0", "ableton_sampler", "1", 0, 40}, {"als_track_0", "ableton_sampler", "3", 81, 127}},
         0},
        {"a Sampler never slices",
         midiTrack (device ("MultiSampler", part(), "2")),
         {{"als_track_0", "ableton_sampler", "1", 0, 127}},
         0},
        {"Min above Max",
         midiTrack (device ("MultiSampler", part ("60", "48"))),
         {{"als_track_0", "ableton_sampler", "1", std::nullopt, std::nullopt}},
         0},
        {"unreadable key",
         midiTrack (device ("MultiSampler", part ("60", "200"))),
         {{"als_track_0", "ableton_sampler", "1", std::nullopt, std::nullopt}},
         0},
        {"drum pad",
         midiTrack (rack ("DrumGroupDevice", pad ("92", "Kick", simpler))),
         {{"als_track_0", "ableton_drum_rack", "Kick", 36, 36}},
         0},
        {"sliced drum pad counts too",
         midiTrack (rack ("DrumGroupDevice", pad ("92", "Kick", device ("OriginalSimpler", part(), "2")))),
         {{"als_track_0", "ableton_drum_rack", "Kick", 36, 36}},
         1},
        {"Live 8 pad named by UserName alone",
         midiTrack (rack ("DrumGroupDevice", "<DrumBranch><BranchInfo><ReceivingNote Value=\"92\"/></BranchInfo>"
                                             "<Name><UserName Value=\"hh\"/><Annotation Value=\"\"/></Name>"
                                             "<DeviceChain><Devices>" +
                                                 simpler + "</Devices></DeviceChain></DrumBranch>")),
         {{"als_track_0", "ableton_drum_rack", "hh", 36, 36}},
         0},
        {"pad without a usable note",
         midiTrack (rack ("DrumGroupDevice", pad ("0", "Snare", simpler) + pad ("", "Hat", simpler))),
         {{"als_track_0", "ableton_simpler", "1", 0, 127}, {"als_track_0", "ableton_simpler", "1", 0, 127}},
         0},
        {"outer pad decides",
         midiTrack (
             rack ("DrumGroupDevice", pad ("92", "Outer", rack ("DrumGroupDevice", pad ("100", "Inner", simpler))))),
         {{"als_track_0", "ableton_drum_rack", "Outer", 36, 36}},
         0},
        {"a deeper pad gives the key an outer pad lacked",
         midiTrack (
             rack ("DrumGroupDevice", pad ("", "Outer", rack ("DrumGroupDevice", pad ("100", "Inner", simpler))))),
         {{"als_track_0", "ableton_drum_rack", "Inner", 28, 28}},
         0},
        {"instrument rack chain",
         midiTrack (rack ("InstrumentGroupDevice", "<InstrumentBranch><DeviceChain><Devices>" +
                                                       device ("MultiSampler", part ("10", "20")) +
                                                       "</Devices></DeviceChain></InstrumentBranch>")),
         {{"als_track_0", "ableton_sampler", "1", 10, 20}},
         0},
        {"samplers on audio tracks are not read",
         "<AudioTrack><DeviceChain><DeviceChain><Devices>" + simpler +
             "</Devices></DeviceChain></DeviceChain></AudioTrack>",
         {},
         0},
        {"other devices", midiTrack ("<Operator/><PluginDevice/>"), {}, 0},
    };
    for (const auto& c : cases)
    {
        const auto conversion = convert (c.tracks);
        EXPECT_EQ (entriesOf (conversion), c.entries) << c.name;
        // References and entries are parallel lists, one reference per entry, so their sizes must
        // agree even where no entry is expected.
        ASSERT_EQ (conversion.instrumentSampleReferences.size(), c.entries.size()) << c.name;
        if (c.sliced > 0)
        {
            // Stops the test before findings[0] is read from an empty list. Sliced samples of a
            // set are gathered into one finding with a count.
            ASSERT_EQ (conversion.findings.size(), 1u) << c.name;
            EXPECT_EQ (conversion.findings[0].code, "instrument_slicing_tasten_unbekannt") << c.name;
            EXPECT_EQ (conversion.findings[0].detail, std::to_string (c.sliced) + " Samples") << c.name;
            EXPECT_EQ (conversion.findings[0].count, c.sliced) << c.name;
        }
        else
        {
            EXPECT_TRUE (conversion.findings.empty()) << c.name;
        }
    }
}

TEST (AbletonInstruments, EntriesCarryTheirReferences)
{
    // The empty first track yields no entry but still takes als_track_0, so the Simpler is
    // expected on als_track_1.
    const auto conversion = convert ("<MidiTrack/>" + midiTrack (device ("OriginalSimpler", part())));
    ASSERT_EQ (conversion.instrumentSampleReferences.size(), 1u);
    const auto& reference = conversion.instrumentSampleReferences[0];
    EXPECT_EQ (reference.ort, "Instrument als_track_1");
    EXPECT_EQ (reference.relativerPfad, std::optional<std::string> ("Samples/a.wav"));
    // The project root is the folder of the set path that convert passes in, "/Music/P/Set.als"
    // without its file name.
    EXPECT_EQ (reference.projektwurzel, "/Music/P");
    EXPECT_FALSE (reference.warped);
    EXPECT_EQ (reference.rate, "1");
    EXPECT_TRUE (reference.indexPath.empty());
    const auto& entry = conversion.instrumentSampleFiles[0];
    // The entry's own path is empty and the sample is marked external with the text "true", not a
    // bool; the relative path from the set is found in the reference alone.
    EXPECT_EQ (entry.path, "");
    EXPECT_EQ (entry.external, std::optional<std::string> ("true"));
    EXPECT_FALSE (entry.container.has_value());

    // A set without MIDI tracks replaces earlier lists with empty ones.
    auto replaced = conversion;
    // Works on a filled copy, since an empty conversion could not show whether old entries are
    // cleared or kept.
    convertAbletonInstruments (parseSet (liveSetText ("<Tracks><AudioTrack/></Tracks>")), "/x/Set.als", replaced);
    EXPECT_TRUE (replaced.instrumentSampleReferences.empty());
    EXPECT_TRUE (replaced.instrumentSampleFiles.empty());
}

} // namespace
} // namespace sarnik
