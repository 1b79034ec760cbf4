// MPC 3 programs: the insert chains and pad effects read from the project
// data, the samples of pads and keygroups as instrument samples of their
// tracks, the chains as devices, and through the whole import the samples
// found in the data folder (also in another letter case), in the sample
// folders or by a stored choice.

#include "Core/Readers/Mpc/Mpc3Conversion.h"

#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "Support/MpcFiles.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace sarnik
{
namespace
{
using namespace test;

// Wraps the JSON as a project file holds it, gzips it and sends it through the real parser, so the
// tests below start from bytes and not from hand-built structs. EXPECT does not stop a test: after
// a read error the caller goes on with empty data, and the JSON in the message tells which input
// failed.
Mpc3ProjectData parseData (const std::string& json)
{
    const auto bytes = gzipText (mpc3ProjectText (json));
    auto read = parseMpc3Project (bytes.data(), bytes.size());
    EXPECT_EQ (read.error, "") << json;
    return read.data.value_or (Mpc3ProjectData{});
}

// An absent value becomes "-", which keeps it apart from a stored 0 or -1.
std::string optionalText (const std::optional<std::int64_t>& value)
{
    return value ? std::to_string (*value) : "-";
}

// Writes one line per chain, "track/strip/type/channel or track:", then each insert as
// "slot,switch,name,format,manufacturer,file,uid;". The pad count always closes the text without a
// newline, so data without chains gives just "pads 0".
std::string chainsText (const Mpc3ProjectData& data)
{
    std::string out;
    for (const auto& chain : data.insertChains)
    {
        out += chain.trackName + "/" + chain.stripName + "/" + optionalText (chain.programType) + "/" +
               (chain.onChannel ? "channel" : "track") + ":";
        for (const auto& insert : chain.inserts)
        {
            const auto& p = insert.plugin;
            // The switch has three states: on, off, and "-" for none stored. Collapsing the last
            // two would hide the difference between an effect that is off and one whose state is
            // unknown.
            out += " " + (insert.slot ? std::to_string (*insert.slot) : "-") + "," +
                   (insert.enabled ? (*insert.enabled ? "on" : "off") : "-") + "," + p.name + "," + p.formatName + "," +
                   p.manufacturer + "," + p.fileOrIdentifier + "," + p.uid.value_or ("-") + ";";
        }
        out += "\n";
    }
    return out + "pads " + std::to_string (data.padEffectCount);
}

// Gives each finding a line "code|detail|count", with "-" for no count. Comparing the whole text
// also checks the order and that no further finding slipped in.
std::string findingsText (const std::vector<ImportFinding>& findings)
{
    std::string out;
    for (const auto& f : findings)
        out += f.code + "|" + f.detail + "|" + (f.count ? std::to_string (*f.count) : "-") + "\n";
    return out;
}

// Gives "track|device|part|low-high|path|external". The two keys are joined by a dash and an
// absent key is a dash itself, so a sample without a range reads "---".
std::string sampleText (const InstrumentSample& s)
{
    const auto key = [] (const std::optional<std::int32_t>& k) { return k ? std::to_string (*k) : std::string ("-"); };
    return s.track.value_or ("-") + "|" + s.device + "|" + s.part + "|" + key (s.keyLow) + "-" + key (s.keyHigh) + "|" +
           s.path + "|" + s.external.value_or ("-");
}

// Keeps one text per sample in the order of the list, so a comparison with the expected vector
// checks order and number as well as content.
std::vector<std::string> samplesText (const std::vector<InstrumentSample>& samples)
{
    std::vector<std::string> out;
    for (const auto& sample : samples)
        out.push_back (sampleText (sample));
    return out;
}

// Gives "track|channel|slot|switch|role|format|name|plugin id|file name". Channel, plugin id and
// file name are plain strings, so an empty one leaves nothing between its bars, while an absent
// optional shows "-".
std::vector<std::string> devicesText (const std::vector<ProjectDevice>& devices)
{
    std::vector<std::string> out;
    for (const auto& d : devices)
        out.push_back (d.track.value_or ("-") + "|" + d.channel + "|" + (d.slot ? std::to_string (*d.slot) : "-") + "|" +
                       (d.enabled ? (*d.enabled ? "on" : "off") : "-") + "|" + d.role.value_or ("-") + "|" + d.format +
                       "|" + d.name + "|" + d.pluginId + "|" + d.fileName);
    return out;
}

// Runs hand-written program JSON through the parser and compares the chains as text. Each case
// changes one rule: slot, switch, plugin description, uid, kind of strip, or a value of the wrong
// kind.
TEST (Mpc3Inserts, chainsAndPadEffectsAreReadFromTheData)
{
    const auto plugin = mpc3Plugin ("Comp", "VST", "c.dll", "5");
    const auto track = [] (const std::string& program) { return R"({"name":"T","program":)" + program + "}"; };
    // The members are spliced in after a comma, so they must be a non-empty list without a leading
    // comma. Type 0 is fixed here; cases about other types write their program out.
    const auto strip = [] (const std::string& members) { return R"({"name":"P","type":0,)" + members + "}"; };
    struct Case
    {
        const char* what;
        std::string tracks;
        // Goes in right after the closing bracket of the track list, so a text that is not empty
        // has to begin with a comma.
        std::string more;
        const char* chains;
    };
    // Slots 0 to 3 are kept, while 4, -1 and the text "1" leave the slot open, though the effect
    // itself stays. A uid must be a number from 0 to 4294967295: -5, 4294967296 and the text "12"
    // give none. In the pad case the first instrument counts 3 entries, even the bare 5, and the
    // second counts 1; an object in place of the effect list and the instrument 7 add nothing,
    // which makes 4.
    const Case cases[] = {
        {"slots from the zero-based index",
         track (strip (mpc3Mixable (mpc3Effect ("0", "true", plugin) + "," + mpc3Effect ("4", "true", plugin) + "," +
                                    mpc3Effect ("-1", "false", plugin) + "," + mpc3Effect ("\"1\"", "1", plugin)))),
         "", "T/P/0/track: 0,on,Comp,VST,Maker,c.dll,5; -,on,Comp,VST,Maker,c.dll,5; -,off,Comp,VST,Maker,c.dll,5; -,-,Comp,VST,Maker,c.dll,5;\npads 0"},
        {"a chain switched off has no switches", track (strip (mpc3Mixable (mpc3Effect ("0", "true", plugin), "false"))), "",
         "T/P/0/track: 0,-,Comp,VST,Maker,c.dll,5;\npads 0"},
        {"without the chain switch each effect keeps its own",
         track (strip (R"("mixable":{"inserts":{"insertsEnabled":"false","effects":[)" + mpc3Effect ("3", "false", plugin) + "]}}")),
         "", "T/P/0/track: 3,off,Comp,VST,Maker,c.dll,5;\npads 0"},
        {"the positional form wins over the named one",
         track (strip (mpc3Mixable (mpc3Effect ("0", "true",
                                                R"({"value0":"Verb","value1":"x","value2":"VST","value4":"Co","value5":"v.dll","value6":99,"name":"Other"})")))),
         "", "T/P/0/track: 0,on,Verb,VST,Co,v.dll,99;\npads 0"},
        {"uids: a string, negative, too large, the largest, zero",
         track (strip (mpc3Mixable (mpc3Effect ("0", "true", mpc3Plugin ("A", "VST", "a", "\"12\"")) + "," +
                                    mpc3Effect ("1", "true", mpc3Plugin ("B", "VST", "b", "-5")) + "," +
                                    mpc3Effect ("2", "true", mpc3Plugin ("C", "VST", "c", "4294967296")) + "," +
                                    mpc3Effect ("3", "true", mpc3Plugin ("D", "VST", "d", "4294967295")) + "," +
                                    mpc3Effect ("0", "true", mpc3Plugin ("E", "VST", "e", "0"))))),
         "", "T/P/0/track: 0,on,A,VST,Maker,a,-; 1,on,B,VST,Maker,b,-; 2,on,C,VST,Maker,c,-; 3,on,D,VST,Maker,d,4294967295; 0,on,E,VST,Maker,e,0;\npads 0"},
        {"effects without a description give no chain, on pads they all count",
         track (strip (mpc3Mixable (R"(5,{"plugin":5},{"plugin":{}},{"plugin":{"description":[]}})") + R"(,"drum":{"instruments":[)" +
                       mpc3Instrument ({}, mpc3Mixable (R"(5,{"plugin":5},{"plugin":{}})") + ",") + "," +
                       mpc3Instrument ({}, mpc3Mixable (mpc3Effect ("0", "true", plugin)) + ",") +
                       R"(,{"mixable":{"inserts":{"effects":{}}}},7]})")),
         "", "pads 4"},
        {"programs of types 7 to 9 hold channel strips",
         track (R"({"name":"A","type":8,)" + mpc3Mixable (mpc3Effect ("0", "true", plugin)) + "}") + "," +
             track (R"({"name":"B","type":6,)" + mpc3Mixable (mpc3Effect ("0", "true", plugin)) + "}") + "," +
             track (R"({"name":"C",)" + mpc3Mixable (mpc3Effect ("0", "true", plugin)) + "}") + "," +
             R"({"program":{"type":9,)" + mpc3Mixable (mpc3Effect ("0", "true", plugin)) + "}}",
         "",
         "T/A/8/channel: 0,on,Comp,VST,Maker,c.dll,5;\nT/B/6/track: 0,on,Comp,VST,Maker,c.dll,5;\n"
         "T/C/-/track: 0,on,Comp,VST,Maker,c.dll,5;\n//9/channel: 0,on,Comp,VST,Maker,c.dll,5;\npads 0"},
        {"the mixer input's chain comes last",
         track (strip (mpc3Mixable (mpc3Effect ("0", "true", plugin)))),
         R"(,"mixer":{"input":{"name":"In",)" + mpc3Mixable (mpc3Effect ("1", "true", mpc3Plugin ("Gate", "MPC", "MPC:Gate"))) + "}}",
         "T/P/0/track: 0,on,Comp,VST,Maker,c.dll,5;\n/In/-/channel: 1,on,Gate,MPC,Maker,MPC:Gate,-;\npads 0"},
        {"wrong kinds read nothing",
         track ("5") + "," + track (strip (R"("mixable":[])")) + "," + track (strip (R"("mixable":{"inserts":5})")) + "," +
             track (strip (R"("mixable":{"inserts":{"effects":{}}})")) + "," + track (strip (mpc3Mixable (""))) + "," +
             R"([1],"x",{"name":"T","program":{"drum":{"instruments":{}}}})",
         R"(,"mixer":{"input":5})", "pads 0"},
        {"a mixer that is no object", "", R"(,"mixer":[{"input":{}}])", "pads 0"},
    };
    // A chain whose own switch is off leaves the switches of its effects unset, so its effect
    // reads "0,-" although it says true. The chain switch counts only as a real boolean: with the
    // text "false" the effect keeps its own state.
    for (const auto& c : cases)
        EXPECT_EQ (chainsText (parseData (R"({"data":{"tracks":[)" + c.tracks + "]" + c.more + "}}")), c.chains) << c.what;
}

TEST (Mpc3Samples, decodeUtf8TakesTheLastPartOfAWellFormedName)
{
    // A refused name gives nullopt and not an empty string. The name with a zero byte needs its
    // length of 9 spelled out, since a plain literal would end at "Zero". F4 90 80 80 would be
    // U+110000, one past the last code point, and "Cut" ends in the middle of a two-byte sequence.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Kick.wav", "Kick.wav"},
        {"Drums/Kick.wav", "Kick.wav"},
        {"C:\\Samples\\Kick.wav", "Kick.wav"},
        {"Caf\xC3\xA9 \xF0\x9F\x8E\xB9.wav", "Caf\xC3\xA9 \xF0\x9F\x8E\xB9.wav"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"Drums/..", std::nullopt},
        {"Drums/", std::nullopt},
        {"Tab\t.wav", std::nullopt},
        {"Del\x7F.wav", std::nullopt},
        {std::string ("Zero\0.wav", 9), std::nullopt},
        {"Bad\xFF.wav", std::nullopt},
        {"\xC0\xAE.wav", std::nullopt},     // overlong
        {"\xED\xA0\x80.wav", std::nullopt}, // surrogate
        {"\xF4\x90\x80\x80.wav", std::nullopt},
        {"Cut\xC3", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (decodeUtf8 (text), expected) << text;
}

/** Programs that show every rule of the pads and keygroups. */
Mpc3ProjectData samplePrograms()
{
    using Pad = Mpc3DrumInstrument;
    // Each program holds its track name, its type, the notes of its pads and its instruments; an
    // instrument holds low key, high key and the sample names of its layers. Type 0 is read as
    // pads and type 1 as keygroups, while type 2, type -1 and a missing type add no samples.
    Mpc3ProjectData data;
    // Six layer names are refused: "Drums/Kick.wav", "..", the two with the byte FF, the one with
    // a tab and the empty one. A layer name with a folder is refused as a whole, although
    // decodeUtf8 alone would return its last part.
    data.drumPrograms = {
        {"Drums", 0, {36, std::nullopt, 200},
         {Pad{{}, {}, {"Kick.wav", "Kick.wav", "Drums/Kick.wav", ".."}}, Pad{{}, {}, {"Kick.wav", "Snare.wav"}},
          Pad{{}, {}, {"Hat.wav", "\xFF.wav", "Tab\t.wav", ""}}}},
        {"Keys", 1, {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         {Pad{48, 72, {"Piano.wav"}}, Pad{48, 36, {"Pad.wav"}}, Pad{60, std::nullopt, {"Bell.wav"}}, Pad{-1, 200, {"Low.wav"}}}},
        {"Drums", 2, {std::nullopt}, {Pad{{}, {}, {"Unplayed.wav"}}}},
        // The same track name again: the pad key is shared, the broken name counts again.
        {"Drums", 0, {40}, {Pad{{}, {}, {"Kick.wav", "\xFF.wav"}}}},
        {"Nobody", 0, {std::nullopt}, {Pad{{}, {}, {"Clap.wav", "Snare.wav"}}}},
        {"Drums", std::nullopt, {std::nullopt}, {Pad{{}, {}, {"Ghost.wav"}}}},
        {"Drums", -1, {std::nullopt}, {Pad{{}, {}, {"Ghost.wav"}}}},
    };
    // Kick stands here twice and ".." is no usable name. Unplayed, Ghost and Lost are the three
    // left without a pad: the first two occur just in programs that are not read, the last in
    // none. Snare counts as used although its file is missing.
    data.samplePaths = std::vector<std::string>{"Kick.wav", "Kick.wav", "Unplayed.wav", "Ghost.wav", "Lost.wav", "..",
                                                "Snare.wav"};
    return data;
}

// Calls the conversion directly with a lookup that only knows a fixed set of paths, so which
// sample is recorded, referenced or reported depends on no real file.
TEST (Mpc3Samples, padsAndKeygroupsBecomeInstrumentSamplesOfTheirTracks)
{
    const auto data = samplePrograms();
    const std::vector<std::string> trackNames{"Drums", "Keys", "Drums"};
    // Snare is left out on purpose: it is the one name used by pads whose file does not exist, and
    // so the one that must become a file reference.
    const std::set<std::string> present{"/data/Kick.wav", "/data/Hat.wav", "/data/Piano.wav", "/data/Pad.wav",
                                        "/data/Bell.wav", "/data/Clap.wav", "/data/Low.wav"};
    std::vector<std::string> asked;
    // The lookup gets the path by reference and may replace it by the one where the file really
    // is. This one leaves it alone and notes each question, which makes repeated lookups
    // countable.
    const MpcSampleLookup lookup = [&] (std::string& path)
    {
        asked.push_back (path);
        AudioHeaderLookup answer;
        answer.fileExists = present.count (path) != 0;
        return answer;
    };

    MpcConversion conversion;
    convertMpc3ProgramSamples (data, trackNames, "/data", lookup, conversion);
    // Of the two tracks called Drums the last, index 2, gets the samples; a program whose track
    // name is unknown keeps its samples without a track. A pad note becomes a range of one key,
    // 36-36, but a missing note or 200 gives none. A keygroup needs both ends, in order and within
    // the notes: 48-72 stays, while 48 to 36, 60 without an end and -1 to 200 lose the range, not
    // the sample.
    const std::vector<std::string> expected{
        "mpc3_track_2|mpc_pad|1|36-36|/data/Kick.wav|true",  "mpc3_track_2|mpc_pad|2|---|/data/Kick.wav|true",
        "mpc3_track_2|mpc_pad|3|---|/data/Hat.wav|true",     "mpc3_track_1|mpc_keygroup|1|48-72|/data/Piano.wav|true",
        "mpc3_track_1|mpc_keygroup|2|---|/data/Pad.wav|true", "mpc3_track_1|mpc_keygroup|3|---|/data/Bell.wav|true",
        "mpc3_track_1|mpc_keygroup|4|---|/data/Low.wav|true", "-|mpc_pad|1|---|/data/Clap.wav|true",
    };
    EXPECT_EQ (samplesText (conversion.instrumentSamples), expected);
    // Snare is asked twice (two pads), referenced once, under its name as the project writes it.
    EXPECT_EQ (std::count (asked.begin(), asked.end(), "/data/Snare.wav"), 2);
    // Once for pad 1 and once for pad 2. The second Kick layer of pad 1 is skipped before the
    // lookup, and so is pad 1 of the later Drums program, which is why no entry with its note 40
    // appears above.
    EXPECT_EQ (std::count (asked.begin(), asked.end(), "/data/Kick.wav"), 2);
    ASSERT_EQ (conversion.fileReferences.size(), 1u);
    const auto& reference = conversion.fileReferences[0];
    EXPECT_EQ (reference.path, "/data/Snare.wav");
    EXPECT_EQ (reference.lookupPath, "Snare.wav");
    // Joining the three texts checks in one step that all of them are empty: the reference belongs
    // to no single track, time or slot, as several pads may share it.
    EXPECT_EQ (reference.trackId + reference.time + reference.slotId, "");
    // The six refused layer names count with repeats. The ".." in the sample list is in neither
    // number: the 6 stays the same further down, where the list is taken away.
    const auto findings = "mpc_samplename_unlesbar|6 Samples|6\nmpc_samples_ohne_pad|3 Samples|3\n";
    EXPECT_EQ (findingsText (conversion.findings), findings);

    // Without a lookup nothing is recorded or referenced, but the names are still reported.
    MpcConversion alone;
    // An empty function stands for "no lookup" and must not be called.
    convertMpc3ProgramSamples (data, trackNames, "/data", {}, alone);
    EXPECT_TRUE (alone.instrumentSamples.empty());
    EXPECT_TRUE (alone.fileReferences.empty());
    EXPECT_EQ (findingsText (alone.findings), findings);

    // A sample list that could not be read is reported whatever the pads hold.
    auto unlisted = data;
    // Without the list nobody can say how many samples lack a pad, so the finding keeps its code
    // but carries a text in place of a number.
    unlisted.samplePaths.reset();
    MpcConversion withoutList;
    convertMpc3ProgramSamples (unlisted, trackNames, "/data", lookup, withoutList);
    EXPECT_EQ (findingsText (withoutList.findings),
               "mpc_samplename_unlesbar|6 Samples|6\nmpc_samples_ohne_pad|Sampleliste nicht lesbar|-\n");
    MpcConversion none;
    // Default data has no sample list either, which is not the same as an empty list: it is
    // reported as unreadable even though there are no programs.
    convertMpc3ProgramSamples (Mpc3ProjectData{}, trackNames, "/data", lookup, none);
    EXPECT_EQ (findingsText (none.findings), "mpc_samples_ohne_pad|Sampleliste nicht lesbar|-\n");
}

TEST (Mpc3Effects, chainsBecomeDevicesOfTheirTrackOrChannel)
{
    const auto insert = [] (const char* name, const char* format, const char* file, std::optional<std::int32_t> slot,
                            std::optional<bool> enabled)
    {
        MpcInsert i;
        i.slot = slot;
        i.enabled = enabled;
        // The std::string makes this a comparison of text; two char pointers would be compared by
        // address. Only VST inserts get a uid, so the other formats show what happens without one.
        i.plugin = {name, format, "Maker", file, format == std::string ("VST") ? std::optional<std::string> ("5") : std::nullopt};
        return i;
    };
    Mpc3ProjectData data;
    // Each chain holds track name, strip name, program type, whether it sits on a channel, and its
    // inserts. The chains cover a track name found once, found twice and not found at all, and two
    // channel chains.
    data.insertChains = {
        {"Solo", "Lead", 0, false, {insert ("Comp", "VST", "comp.dll", 0, true), insert ("Echo", "MPC", "MPC:Delay", 1, false)}},
        {"Drums", "Kit", 0, false, {insert ("Glue", "MPC", "Glue", 2, std::nullopt)}},
        {"Nobody", "Kit", 1, false, {insert ("Tape", "AU", "tape", 3, true)}},
        {"Bus", "", 7, true, {insert ("Hall", "MPC", "MPC:", std::nullopt, true)}},
        {"", "Input", std::nullopt, true, {insert ("Gate", "VST", "gate.dll", 0, std::nullopt)}},
    };
    data.padEffectCount = 3;
    MpcConversion conversion;
    convertMpc3ProgramEffects (data, {"Drums", "Keys", "Drums", "Solo"}, conversion);
    // A VST plugin takes its id from the uid, "vst2:5", and keeps its file name. An MPC effect
    // takes it from the file text with a leading "MPC:" cut off, so "MPC:Delay" ends in "Delay",
    // "Glue" stays whole and a bare "MPC:" leaves nothing. AU is kept as unknown, without id or
    // file name. The strip name is passed on for channels only: "Lead" and "Kit" do not show.
    const std::vector<std::string> expected{
        "mpc3_track_3||0|on|audioFX|vst2|Comp|vst2:5|comp.dll",
        "mpc3_track_3||1|off|audioFX|builtin|Echo|builtin:mpc:Delay|",
        // Two tracks carry the name: the track cannot be told.
        "-||2|-|audioFX|builtin|Glue|builtin:mpc:Glue|",
        "-||3|on|audioFX|unknown|Tape||",
        "-||-|on|audioFX|builtin|Hall|builtin:mpc:|",
        "-|Input|0|-|audioFX|vst2|Gate|vst2:5|gate.dll",
    };
    EXPECT_EQ (devicesText (conversion.devices), expected);
    EXPECT_EQ (findingsText (conversion.findings), "mpc_pad_effekte_nicht_gelesen|Effekte an Pads|3\n");

    // With no pad effects the finding has to vanish and not appear with a count of 0. The empty
    // track list also leaves the Solo chain, matched to index 3 before, without a track, yet its
    // devices remain.
    data.padEffectCount = 0;
    MpcConversion quiet;
    convertMpc3ProgramEffects (data, {}, quiet);
    EXPECT_TRUE (quiet.findings.empty());
    EXPECT_FALSE (quiet.devices.front().track.has_value());
}

// Takes the kit project through parsing and the whole conversion, so it also checks that the
// samples and effects tested singly above end up in one output.
TEST (Mpc3Conversion, theKitProjectGivesSamplesDevicesAndFindings)
{
    const auto data = parseData (mpc3KitJson());
    std::vector<std::string> asked;
    const MpcSampleLookup lookup = [&] (std::string& path)
    {
        asked.push_back (path);
        AudioHeaderLookup answer;
        // All files exist except Snare, so the kit's second pad must turn into a file reference
        // and leave the list of samples.
        answer.fileExists = path != "/p/Beat_[ProjectData]/Snare.wav";
        return answer;
    };
    const auto output = convertMpc3Project (data, "/p/Beat_[ProjectData]", lookup);
    const auto& structure = *findChild (*output.document, "Structure");
    ASSERT_EQ (structure.children.size(), 2u);
    EXPECT_EQ (samplesText (output.instrumentSamples),
               (std::vector<std::string>{"mpc3_track_0|mpc_pad|1|36-36|/p/Beat_[ProjectData]/Kick.wav|true",
                                         "mpc3_track_1|mpc_keygroup|1|48-72|/p/Beat_[ProjectData]/Piano C3.wav|true"}));
    ASSERT_EQ (output.fileReferences.size(), 1u);
    EXPECT_EQ (output.fileReferences[0].lookupPath, "Snare.wav");
    // The plugin id follows the stored file text and not the shown name, as with Hall, whose id
    // ends in "Reverb". Chains of tracks come first, then the return, then the mixer input.
    EXPECT_EQ (devicesText (output.devices),
               (std::vector<std::string>{"mpc3_track_0||0|on|audioFX|vst2|Glue|vst2:1234|Glue.dll",
                                         "mpc3_track_0||1|off|audioFX|builtin|Tape|builtin:mpc:Tape|",
                                         "-|Return A|2|on|audioFX|builtin|Hall|builtin:mpc:Reverb|",
                                         "-|Input|0|on|audioFX|vst2|Gate|vst2:77|Gate.dll"}));
    // The samples' findings follow the conversion's own, the pad effects' come last.
    EXPECT_EQ (findingsText (output.findings),
               "mpc_samples_ohne_pad|1 Samples|1\nmpc_pad_effekte_nicht_gelesen|Effekte an Pads|1\n");

    // Converted without a lookup the project names no sample, but its effects stay.
    const auto bare = convertMpc3Project (data);
    EXPECT_TRUE (bare.instrumentSamples.empty());
    EXPECT_TRUE (bare.fileReferences.empty());
    EXPECT_EQ (bare.devices.size(), 4u);
    // The findings come from the project data alone, so they must not depend on whether files were
    // looked up.
    EXPECT_EQ (findingsText (bare.findings), findingsText (output.findings));
}

// Makes the parent folders first, so tests can name nested paths freely. The result has to be
// checked by the caller: a sample that was never written would look just like one the import
// failed to find.
bool writeString (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (bytes.data(), bytes.size());
}

TEST (Mpc3Import, samplesAreFoundInTheDataFolderAlsoInAnotherLetterCase)
{
    TempFolder temp;
    const auto file = writeMpc3Project (temp.folder, "Beat", mpc3KitJson());
    const auto data = temp.file ("Beat_[ProjectData]");
    ASSERT_TRUE (writeString (data.getChildFile ("Kick.wav"), pcmWave (22050, 1)));
    // Saved on Windows: the names differ from the files only in letter case.
    ASSERT_TRUE (writeString (data.getChildFile ("snare.WAV"), pcmWave (11025)));
    ASSERT_TRUE (writeString (data.getChildFile ("PIANO c3.wav"), pcmWave (44100)));

    const auto read = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (read.error, juce::String());
    const auto& p = read.project;
    // Builds the expected path from the name on disk. The recorded path must have the spelling of
    // the file, "snare.WAV", and not that of the project, "Snare.wav"; on a file system that minds
    // letter case the other spelling would not open.
    const auto at = [&] (const char* name) { return toSlashPath (data.getChildFile (name)); };
    EXPECT_EQ (samplesText (p.instrumentSamples),
               (std::vector<std::string>{"mpc3_track_0|mpc_pad|1|36-36|" + at ("Kick.wav") + "|true",
                                         "mpc3_track_0|mpc_pad|2|38-38|" + at ("snare.WAV") + "|true",
                                         "mpc3_track_1|mpc_keygroup|1|48-72|" + at ("PIANO c3.wav") + "|true"}));
    ASSERT_EQ (p.sampleAnalyses.size(), 3u);
    // A known duration shows that the file was opened and its header read, which a mere match of
    // the name would not prove.
    for (const auto& sample : p.sampleAnalyses)
        EXPECT_TRUE (sample.headerDuration.known) << sample.path;
    EXPECT_TRUE (p.missingSamples.empty());
    EXPECT_EQ (p.devices.size(), 4u);
    EXPECT_EQ (p.tempo, std::optional<std::string> ("96"));
    // rfind from position 0 can match only at the start, so this is a test for a prefix. The text
    // leaves the array open, so further findings may follow these two, but none may come before
    // them.
    EXPECT_EQ (p.importFindings.rfind (R"([{"code":"mpc_samples_ohne_pad","detail":"1 Samples","count":1},)"
                                     R"({"code":"mpc_pad_effekte_nicht_gelesen","detail":"Effekte an Pads","count":1})", 0),
               0u)
        << p.importFindings;

    // The data folder itself in another letter case, one sample not there at all.
    TempFolder other;
    const auto moved = writeMpc3Project (other.folder, "Beat", mpc3KitJson());
    // The folder with the exact name has to go first, or the samples could be found there, or be
    // written into it where letter case does not matter, and the case would prove nothing.
    ASSERT_TRUE (other.file ("Beat_[ProjectData]").deleteRecursively());
    ASSERT_TRUE (writeString (other.file ("beat_[projectdata]/kick.wav"), pcmWave (100)));
    ASSERT_TRUE (writeString (other.file ("beat_[projectdata]/Piano C3.wav"), pcmWave (100)));
    const auto folded = scanProjectFile (moved, nullptr, nullptr, {});
    ASSERT_EQ (folded.error, juce::String());
    EXPECT_EQ (folded.project.instrumentSamples.size(), 2u);
    ASSERT_EQ (folded.project.missingSamples.size(), 1u);
    // The missing sample is reported below the folder as the project names it, not below the
    // lower-case one in which the other two were found.
    EXPECT_EQ (folded.project.missingSamples[0].expectedPath,
               other.file ("Beat_[ProjectData]/Snare.wav").getFullPathName().toStdString());
}

// Runs the same project three times: with one match for each sample in the library, with two
// matches for Kick, and with a stored choice between those two.
TEST (Mpc3Import, samplesMissingBesideTheProjectAreLookedForInTheSampleFoldersAndByChoice)
{
    TempFolder temp;
    const auto file = writeMpc3Project (temp.file ("Project"), "Beat", mpc3KitJson());
    // With the data folder gone nothing can be found beside the project, so whatever is found
    // comes from the library.
    ASSERT_TRUE (temp.file ("Project/Beat_[ProjectData]").deleteRecursively());
    ASSERT_TRUE (writeString (temp.file ("Library/Drums/Kick.wav"), pcmWave (100)));
    ASSERT_TRUE (writeString (temp.file ("Library/Drums/Snare.wav"), pcmWave (100)));
    ASSERT_TRUE (writeString (temp.file ("Library/Keys/Piano C3.wav"), pcmWave (100)));
    const auto library = juce::StringArray (temp.file ("Library").getFullPathName());

    SampleFolderIndex index (library, [] { return false; });
    const auto found = scanProjectFile (file, &index, nullptr, "uid-3");
    ASSERT_EQ (found.error, juce::String());
    // Converted again with what the sample folders found.
    EXPECT_EQ (samplesText (found.project.instrumentSamples),
               (std::vector<std::string>{
                   "mpc3_track_0|mpc_pad|1|36-36|" + temp.file ("Library/Drums/Kick.wav").getFullPathName().toStdString() + "|true",
                   "mpc3_track_0|mpc_pad|2|38-38|" + temp.file ("Library/Drums/Snare.wav").getFullPathName().toStdString() + "|true",
                   "mpc3_track_1|mpc_keygroup|1|48-72|" +
                       temp.file ("Library/Keys/Piano C3.wav").getFullPathName().toStdString() + "|true"}));
    EXPECT_EQ (found.project.locatedFiles.size(), 3u);
    EXPECT_TRUE (found.project.missingSamples.empty());

    // Two candidates for Kick: it stays missing and says how many there were.
    ASSERT_TRUE (writeString (temp.file ("Library/Other/Kick.wav"), pcmWave (100)));
    // Uses a fresh index, made after the second Kick.wav was written, so that both files count as
    // candidates.
    SampleFolderIndex twice (library, [] { return false; });
    const auto ambiguous = scanProjectFile (file, &twice, nullptr, "uid-3");
    ASSERT_EQ (ambiguous.error, juce::String());
    // An unclear name costs only its own sample: Snare and Piano C3 are still found in the
    // library.
    EXPECT_EQ (ambiguous.project.instrumentSamples.size(), 2u);
    ASSERT_EQ (ambiguous.project.missingSamples.size(), 1u);
    // The expected path stays the one beside the project; neither candidate is put forward as the
    // right one.
    EXPECT_EQ (ambiguous.project.missingSamples[0].expectedPath,
               temp.file ("Project/Beat_[ProjectData]/Kick.wav").getFullPathName().toStdString());
    EXPECT_EQ (ambiguous.project.missingSamples[0].folderMatches, std::optional<std::int32_t> (2));

    // The user's stored choice for Kick decides between them.
    const auto chosen = temp.file ("Library/Other/Kick.wav").getFullPathName().toStdString();
    // The row carries the same "uid-3" that is passed to the scan and the bare name Kick.wav, the
    // form the conversion writes into lookupPath. With another project id or a full path it would
    // not fit this reference.
    const auto table = buildSampleChoiceTable ({{7, "uid-3", "Kick.wav", "", chosen, "von_hand", 0}});
    // The index still holds both candidates, so the table is the only thing that differs from the
    // run before and must be what settles it.
    const auto decided = scanProjectFile (file, &twice, &table, "uid-3");
    ASSERT_EQ (decided.error, juce::String());
    ASSERT_EQ (decided.project.instrumentSamples.size(), 3u);
    EXPECT_EQ (decided.project.instrumentSamples[0].path, chosen);
    EXPECT_TRUE (decided.project.missingSamples.empty());
}

// Malformed programs must not make the import fail: the project still reads without error, and
// what was left out shows up in the findings.
TEST (Mpc3Import, programsOfWrongKindsImportWithoutTheirSamplesAndEffects)
{
    // Ends in a comma because it is put in front of the track list. The sequence states no length,
    // so each case begins with the finding about an unknown sequence length.
    const std::string sequence = R"("sequences":[{"key":1,"value":{"trackClipMaps":[[)" +
                                 mpc3Clip ("Drums", mpc3Note (0, 36, 240, "1")) + "]]}}],";
    struct Case
    {
        const char* what;
        std::string tracks;
        const char* findings;
    };
    // Kick.wav is in the sample list of each case but reaches no pad, hence the one sample without
    // a pad throughout. A file name that is a number or empty is dropped silently, while
    // "..\Kick.wav" and the name with a zero byte are reported, which gives 2. The pad effects 1,
    // "x" and {} count as 3, but the program's own effect has text for a description and gives no
    // device.
    const Case cases[] = {
        {"a program that is a number", R"({"name":"Drums","program":5})", "mpc_samples_ohne_pad|1 Samples|1\n"},
        {"drum data of the wrong kinds",
         R"({"name":"Drums","program":{"type":0,"drum":{"instruments":{"value0":{}}},"padNoteMap":[]}})",
         "mpc_samples_ohne_pad|1 Samples|1\n"},
        {"layers of the wrong kinds",
         R"({"name":"Drums","program":{"type":0,"padNoteMap":{"noteForPad":[36]},"drum":{"instruments":[)"
         R"({"layersv":"Kick.wav"},{"layersv":[{"sampleFile":5},{"sampleFile":""},3]},{"layers":[{"sampleFile":"Kick.wav"}]},)"
         R"({"layers":{"value1":{"sampleFile":"Kick.wav"}}},5]}}})",
         "mpc_samples_ohne_pad|1 Samples|1\n"},
        {"a type that is text", R"({"name":"Drums","program":{"type":"0","drum":{"instruments":[{"layersv":[{"sampleFile":"Kick.wav"}]}]}}})",
         "mpc_samples_ohne_pad|1 Samples|1\n"},
        {"a sample name with a folder",
         R"({"name":"Drums","program":{"type":0,"drum":{"instruments":[{"layersv":[{"sampleFile":"..\\Kick.wav"},{"sampleFile":"Kick.wav\u0000"}]}]}}})",
         "mpc_samplename_unlesbar|2 Samples|2\nmpc_samples_ohne_pad|1 Samples|1\n"},
        {"pad effects of the wrong kinds",
         R"({"name":"Drums","program":{"type":0,"drum":{"instruments":[{"mixable":{"inserts":{"effects":[1,"x",{}]}},"layersv":[]}]},)"
         R"("mixable":{"inserts":{"effects":[{"plugin":{"description":"x"}}]}}}})",
         "mpc_samples_ohne_pad|1 Samples|1\nmpc_pad_effekte_nicht_gelesen|Effekte an Pads|3\n"},
    };
    TempFolder temp;
    // The file is really there, so an empty list of samples can only come from the program data
    // and not from a failed lookup.
    ASSERT_TRUE (writeString (temp.file ("Beat_[ProjectData]/Kick.wav"), pcmWave (100)));
    for (const auto& c : cases)
    {
        const auto json = R"({"data":{"version":28,"masterTempoEnabled":false,)" + sequence + R"("tracks":[)" +
                          c.tracks + R"(],"samples":[{"path":"Kick.wav"}]}})";
        const auto file = writeMpc3Project (temp.folder, "Beat", json);
        const auto read = scanProjectFile (file, nullptr, nullptr, {});
        ASSERT_EQ (read.error, juce::String()) << c.what;
        EXPECT_TRUE (read.project.instrumentSamples.empty()) << c.what;
        EXPECT_TRUE (read.project.devices.empty()) << c.what;
        // Converts a second time, without files, to compare the conversion's own findings as plain
        // text; the project read above holds them as JSON.
        EXPECT_EQ (findingsText (convertMpc3Project (parseData (json)).findings),
                   std::string ("mpc_sequenzlaenge_unbekannt|1 Sequenzen|1\n") + c.findings)
            << c.what;
    }
}

// Checks what reaches the database after a scan of a whole folder, and that an unchanged project
// is not read again.
TEST (Mpc3Import, aLibraryReadStoresSamplesAndDevicesAndASecondReadReadsNothing)
{
    TempFolder music;
    writeMpc3Project (music.file ("Beats"), "Beat", mpc3KitJson());
    // Only Kick is written; Snare and the piano stay missing, which must not make the read count
    // as failed.
    ASSERT_TRUE (writeString (music.file ("Beats/Beat_[ProjectData]/Kick.wav"), pcmWave (100)));
    test::ageFiles (music.folder);
    test::ScanHarness harness;
    const auto first = harness.read (music.folder);
    EXPECT_EQ (first.read, 1) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.failed, 0) << test::ScanHarness::messages (first);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'mpc'"), 1);
    // The kit has four devices: the two on its first track carry a track id, and the two below are
    // told apart by their channel name.
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM project_devices WHERE track_id IS NOT NULL"), 2);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM project_devices WHERE channel IN ('Return A', 'Input')"), 2);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM instrument_samples WHERE track_id IS NOT NULL AND "
                                 "device = 'mpc_pad' AND key_low = 36"),
               1);
    // Nothing changed on disk in between, so the project has to be counted as unchanged and not as
    // read.
    const auto second = harness.read (music.folder);
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, 1);
}

} // namespace
} // namespace sarnik
