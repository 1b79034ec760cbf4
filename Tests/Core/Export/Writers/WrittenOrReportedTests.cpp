// One timeline that holds every kind of thing an export carries, written to
// Live, REAPER and DAWproject: each kind is either found in the written file,
// in the place that format keeps it, or named in the result's omissions.

#include "Core/Export/CarriedPluginsTestSupport.h"
#include "Core/Export/Writers/Ableton/AbletonWriterTestSupport.h"
#include "Core/Export/Writers/Dawproject/DawprojectTestSupport.h"
#include "Core/Export/Writers/Reaper/ReaperWriterTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sarnik
{
namespace
{
// Velocity and channel stay at ExportNote's defaults; the REAPER check for "E 0 90 3c 64" relies
// on them being 100 and 0. The section is an index into the midiSections of the same track.
ExportNote noteAt (double start, int key, int section)
{
    ExportNote note;
    note.start = start;
    note.length = 1.0;
    note.key = key;
    note.section = section;
    return note;
}

// Time and tempo are text, with the time in beats. "jump" makes the new tempo start at once, so
// 120 BPM holds right up to beat 8 and that change falls at second 4.
TempoChangeRow tempoRow (const char* time, const char* bpm)
{
    TempoChangeRow row;
    row.time = time;
    row.kind = "tempo";
    row.tempo = bpm;
    row.form = "jump";
    row.origin = "dawproject";
    return row;
}

// A point is its beat, its value and whether the value is held until the next point; a point that
// is not held leads on in a line.
ExportAutomation automation (const char* parameter, std::vector<ExportAutomationPoint> points)
{
    return {parameter, std::move (points)};
}

/** A lane of the parameter of the device at that position on its track. */
ExportAutomation deviceLane (const char* device, std::int32_t position, std::int32_t parameter,
                             std::vector<ExportAutomationPoint> points)
{
    // Starts as an ordinary lane under the parameter name "device". The name, position and
    // parameter index then say which plugin it drives, and all three also form the name used in an
    // omission, apart from the position: "Keys / Gate #4".
    auto lane = automation ("device", std::move (points));
    lane.deviceName = device;
    lane.devicePosition = position;
    lane.parameterIndex = parameter;
    return lane;
}

// The key is the id of the track that holds the plugin. The first made plugin is a VST3, which the
// checks for "VST3: Chorus (Maker)" and the Vst3Plugin elements depend on.
PluginStateRecord pluginOn (const char* key, const char* name)
{
    auto record = test::madePlugins().front();
    record.trackKey = key;
    record.name = name;
    record.vendor = "Maker";
    return record;
}

/** Tracks of each kind with all they can hold: an audio track with a send, a
    note track, a group with a member, a return, and the main output. */
ExportTimeline everything (const juce::File& wav)
{
    auto timeline = test::plainExportTimeline();
    timeline.title = "Song";
    timeline.artist = "Band";
    timeline.comment = "Take 3";
    timeline.tempoAutomated = true;
    timeline.metreAutomated = true;
    // The second tempo comes at beat 8, after the last volume, pan and device points at beat 4, so
    // those convert at a plain 120 BPM: beat 4 is second 2. The mute point at beat 8 still falls
    // at second 4.
    timeline.tempoChanges = {tempoRow ("0", "120"), tempoRow ("8", "140")};
    TempoChangeRow signature;
    signature.time = "16";
    signature.kind = "signature";
    signature.numerator = 3;
    signature.denominator = 4;
    signature.origin = "dawproject";
    timeline.tempoChanges.push_back (signature);
    // Beat 4 becomes second 2 in REAPER's marker line.
    timeline.markers = {{4.0, "Verse"}};

    ExportTrack drums;
    drums.name = "Drums";
    drums.id = "drums";
    drums.contentType = "audio";
    drums.color = "#ff3636";
    // A pan of 0.3 is -0.4 on the -1 to 1 scale of Live and REAPER (2 * 0.3 - 1), while DAWproject
    // keeps 0.3.
    drums.volume = 0.8;
    drums.pan = 0.3;
    // Four beats at 120 BPM last two seconds, the same as the sample range from 0 to 2, so the
    // loop plays at its own speed.
    ExportAudioSection loop {0.0, 4.0, 0.0, 2.0, wav.getFullPathName().toStdString(), {}, false};
    loop.name = "Loop";
    loop.color = "#1aff2f";
    // Gain and pan belong to the clip and are apart from the track's 0.8 and 0.3, so the checks
    // can tell which of the two was written. In REAPER they share the item's line as "VOLPAN 1
    // -0.5 0.5 -1", where the pan is 2 * 0.25 - 1.
    loop.gain = 0.5;
    loop.pan = 0.25;
    drums.audioSections.push_back (loop);
    ExportSend send;
    // The id of the FX track below, not its name; omissions show the names instead.
    send.destination = "fx";
    send.volume = 0.5;
    drums.sends.push_back (send);
    // The mute points are held because mute is a switch with nothing between 0 and 1.
    drums.automation = {automation ("volume", {{0.0, 1.0, false}, {4.0, 0.5, false}}),
                        automation ("pan", {{0.0, 0.5, false}, {4.0, 1.0, false}}),
                        automation ("mute", {{0.0, 0.0, true}, {8.0, 1.0, true}})};

    ExportTrack keys;
    keys.name = "Keys";
    keys.id = "keys";
    keys.contentType = "notes";
    keys.notes = {noteAt (0.0, 60, 0), noteAt (2.0, 64, 0)};
    keys.midiSections.push_back ({0.0, 4.0, "Chords", "#5480e4", false});
    // One controller message on the track is enough for all three writers to name the track in an
    // omission.
    keys.curveEvents.push_back ({480, 0xB0, 7, 100});
    // The Gate's fourth parameter, and one of a plugin that does not come along.
    keys.automation = {deviceLane ("Gate", 1, 4, {{0.0, 0.25, false}, {4.0, 0.75, true}}),
                       deviceLane ("Lost", 5, 0, {{0.0, 0.5, false}})};

    ExportTrack bus;
    bus.name = "Bus";
    bus.id = "bus";
    bus.contentType = "tracks";
    ExportTrack bass;
    bass.name = "Bass";
    bass.id = "bass";
    // The parent is named by id. Bass also has to follow Bus directly in the track list, since
    // REAPER marks a folder by opening it on one track and closing it on a later one.
    bass.parentId = "bus";
    bass.notes = {noteAt (0.0, 36, 0)};
    bass.midiSections.push_back ({0.0, 4.0, "Low", {}, false});

    ExportTrack fx;
    fx.name = "FX";
    fx.id = "fx";
    fx.contentType = "tracks";
    fx.role = "effect";

    ExportTrack master;
    master.name = "Master";
    master.id = "main";
    master.contentType = "tracks";
    master.role = "master";
    master.volume = 0.9;
    master.automation = {automation ("volume", {{0.0, 1.0, false}, {8.0, 0.5, false}})};

    // Several checks count on this order. Drums first makes the loop the first Clip in DAWproject
    // and the Keys clip the second, and makes 0 the source track in REAPER's AUXRECV line. The
    // list holds copies, so changing a local track after this has no effect.
    timeline.tracks = {drums, keys, bus, bass, fx, master};
    // No track has the id "aux", which is what makes this a mixer channel without a track.
    ProjectChannel aux;
    aux.id = "aux";
    aux.name = "Aux";
    aux.volume = "0.6";
    timeline.channels = {aux};
    // The fourth made plugin is a VST2, so the checks look for "VST: Gate" and Vst2Plugin. Its
    // position must stay equal to the one given to deviceLane above, or the lane loses its plugin.
    auto gate = test::madePlugins()[3];
    gate.trackKey = "keys";
    gate.name = "Gate";
    gate.vendor = "Maker";
    gate.position = 1;
    // Keys holds two plugins, so its lane has to land on the right one. The return and the main
    // output hold one each, since a format may keep their effects in another place than a track's.
    timeline.pluginStates = {pluginOn ("keys", "Chorus"), gate, pluginOn ("fx", "Hall"), pluginOn ("main", "Glue")};
    return timeline;
}

/** What the three writers made of the timeline. */
struct Written
{
    // The helpers below follow liveSet without a null check, so the test asserts that it is there
    // before the first check runs.
    test::WrittenSet live;
    test::WrittenReaper reaper;
    ProjectWriteResult dawproject;
    XmlNode project;
    std::string metadata;
};

/** Where a kind must end up in one format: a check of the written file, or the omission that names it. */
struct Place
{
    // An empty function marks a kind that the format does not keep; only then are item and reason
    // read. The two pointers are set from string literals here, so nothing has to be freed.
    std::function<bool (const Written&)> written;
    const char* item = nullptr;
    const char* reason = nullptr;
};

Place reported (const char* item, const char* reason)
{
    return {{}, item, reason};
}

juce::XmlElement* liveTrack (const Written& w, const char* name)
{
    // Looks only at the direct children of Tracks. The main output sits beside that element, so a
    // search for "Master" must come back null, which one check relies on.
    for (auto* track = w.live.liveSet->getChildByName ("Tracks")->getFirstChildElement(); track != nullptr;
         track = track->getNextElement())
        if (test::valueAt (track, "Name/EffectiveName") == name)
            return track;
    return nullptr;
}

juce::XmlElement* liveMaster (const Written& w)
{
    return w.live.liveSet->getChildByName ("MasterTrack");
}

/** The Value attributes of every element of that name under the element. */
juce::StringArray liveValues (juce::XmlElement* element, const char* name)
{
    // A null element gives an empty list, so a track that is absent fails the comparison instead
    // of crashing the run.
    juce::StringArray values;
    if (element != nullptr)
        for (auto* e : test::elementsNamed (*element, name))
            values.add (e->getStringAttribute ("Value"));
    return values;
}

/** The event values of the track's envelope that aims at the mixer parameter. */
juce::StringArray liveEnvelope (juce::XmlElement* track, const char* parameter)
{
    if (track == nullptr)
        return {};
    // Live ties an envelope to a parameter by number: the mixer parameter's AutomationTarget has
    // an Id, and the envelope's PointeeId repeats it. The first step finds that Id, stopping at
    // null if a level is absent; the second looks for the envelope that points to it.
    auto* target = track->getChildByName ("DeviceChain");
    target = target != nullptr ? target->getChildByName ("Mixer") : nullptr;
    target = target != nullptr ? target->getChildByName (parameter) : nullptr;
    target = target != nullptr ? target->getChildByName ("AutomationTarget") : nullptr;
    if (target == nullptr)
        return {};
    // Switches such as mute keep their points as BoolEvent and the others as FloatEvent, so
    // whichever list is filled is returned. It has one value more than the lane has points,
    // because the first value is also there as a starting event: points 1 and 0.5 read as 1, 1,
    // 0.5.
    for (auto* envelope : test::elementsNamed (*track, "AutomationEnvelope"))
        if (test::valueAt (envelope, "EnvelopeTarget/PointeeId") == target->getStringAttribute ("Id"))
            return liveValues (envelope, "FloatEvent").isEmpty() ? liveValues (envelope, "BoolEvent")
                                                                 : liveValues (envelope, "FloatEvent");
    return {};
}

bool hasLine (const std::vector<std::string>& lines, const std::string& line)
{
    // Compares whole lines, indentation included, so a track's VOLPAN cannot pass for an item's.
    return std::find (lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> reaperTrack (const Written& w, const std::string& name)
{
    // The loop ends because track (n) gives an empty block past the last track. The name is
    // compared in double quotes, which suits the names used here as they hold no quotes
    // themselves.
    for (std::size_t n = 0;; ++n)
    {
        const auto block = w.reaper.track (n);
        if (block.empty())
            return {};
        if (block.size() > 1 && block[1] == "    NAME \"" + name + "\"")
            return block;
    }
}

/** The elements of that name in the document, depth first. */
std::vector<const XmlNode*> elements (const XmlNode& node, std::string_view name)
{
    // The node itself comes before its children, so the result is in document order and at (0) is
    // the first one in the file. The pointers lead into the given tree and last only as long as it
    // does. Using at on an empty result throws, which fails the test.
    std::vector<const XmlNode*> found;
    if (node.name == name)
        found.push_back (&node);
    for (const auto& child : node.children)
        for (const auto* e : elements (child, name))
            found.push_back (e);
    return found;
}

std::string attribute (const XmlNode* node, const char* name)
{
    const auto* value = node != nullptr ? findAttribute (*node, name) : nullptr;
    return value != nullptr ? *value : std::string ("<none>");
}

const XmlNode* dawTrack (const Written& w, const std::string& name)
{
    // The search covers the whole document because a group's members are nested inside the group's
    // own Track; Bass is found inside Bus.
    for (const auto* track : elements (w.project, "Track"))
        if (attribute (track, "name") == name)
            return track;
    return nullptr;
}

const XmlNode* dawChannel (const Written& w, const std::string& name)
{
    const auto* track = dawTrack (w, name);
    return track != nullptr ? findChild (*track, "Channel") : nullptr;
}

/** The point values of the Points lane aimed at the channel's parameter. */
std::vector<std::string> dawPoints (const Written& w, const std::string& trackName, const char* parameter)
{
    // The lane and the parameter are joined by id: the parameter element has an id, and the Target
    // inside a Points element repeats it. The Target is a child like the points, so it is skipped;
    // taking the rest by exclusion works for points of any type.
    const auto* channel = dawChannel (w, trackName);
    const auto* target = channel != nullptr ? findChild (*channel, parameter) : nullptr;
    std::vector<std::string> values;
    for (const auto* points : elements (w.project, "Points"))
        if (attribute (findChild (*points, "Target"), "parameter") == attribute (target, "id"))
            for (const auto& point : points->children)
                if (point.name != "Target")
                    values.push_back (attribute (&point, "value"));
    return values;
}

bool named (const ProjectWriteResult& result, const char* item, const char* reason)
{
    // Item and reason must match exactly and in the same omission, so a right reason given for
    // another thing does not count.
    for (const auto& omission : result.omissions)
        if (omission.item == item && omission.reason == reason)
            return true;
    return false;
}

struct Kind
{
    // Names the kind in the trace of a failing check; the three places follow in the order Live,
    // REAPER, DAWproject.
    const char* what;
    Place live;
    Place reaper;
    Place dawproject;
};

std::vector<Kind> kinds()
{
    using W = const Written&;
    // REAPER writes two byte orders, both with 0x1000000 added. An item's COLOR is red first:
    // #1aff2f gives 16777216 + 0x1AFF2F = 18546479. A track's PEAKCOL is blue first: #ff3636 gives
    // 16777216 + 0x3636FF = 20330239. Live keeps a palette index instead, and DAWproject the text
    // as it is.
    return {
        {"audio clip with its name",
         {[] (W w) { return liveValues (liveTrack (w, "Drums"), "Name").contains ("Loop"); }},
         {[] (W w) { return hasLine (reaperTrack (w, "Drums"), "      NAME \"Loop\""); }},
         {[] (W w) { return attribute (elements (w.project, "Clip").at (0), "name") == "Loop"; }}},
        {"audio clip colour",
         {[] (W w) { return liveValues (test::elementsNamed (*liveTrack (w, "Drums"), "AudioClip").at (0), "ColorIndex").contains ("5"); }},
         {[] (W w) { return hasLine (reaperTrack (w, "Drums"), "      COLOR 18546479 B"); }},
         {[] (W w) { return attribute (elements (w.project, "Clip").at (0), "color") == "#1aff2f"; }}},
        {"clip gain",
         {[] (W w) { return liveValues (liveTrack (w, "Drums"), "SampleVolume").contains ("0.5"); }},
         {[] (W w) { return hasLine (reaperTrack (w, "Drums"), "      VOLPAN 1 -0.5 0.5 -1"); }},
         reported ("Loop", "Clip gain was not exported")},
        {"clip pan",
         reported ("Loop", "Clip pan was not exported"),
         {[] (W w) { return hasLine (reaperTrack (w, "Drums"), "      VOLPAN 1 -0.5 0.5 -1"); }},
         reported ("Loop", "Clip pan was not exported")},
        {"notes and the MIDI clip's colour",
         {[] (W w) { return test::elementsNamed (*liveTrack (w, "Keys"), "MidiNoteEvent").size() == 2
                            && liveValues (test::elementsNamed (*liveTrack (w, "Keys"), "MidiClip").at (0), "ColorIndex").contains ("9"); }},
         {[] (W w) { const auto t = reaperTrack (w, "Keys");
                     // #5480e4 gives 16777216 + 0x5480E4 = 22315236. DAWproject's notes are
                     // counted over the whole document, so the 3 is two from Keys and one from
                     // Bass.
                     return hasLine (t, "      COLOR 22315236 B") && hasLine (t, "        E 0 90 3c 64"); }},
         {[] (W w) { return elements (w.project, "Note").size() == 3
                            && attribute (elements (w.project, "Clip").at (1), "color") == "#5480e4"; }}},
        {"track colour",
         {[] (W w) { return test::valueAt (liveTrack (w, "Drums"), "ColorIndex") == "14"; }},
         {[] (W w) { return hasLine (reaperTrack (w, "Drums"), "    PEAKCOL 20330239"); }},
         {[] (W w) { return attribute (dawTrack (w, "Drums"), "color") == "#ff3636"; }}},
        {"track volume and pan",
         {[] (W w) { return test::valueAt (liveTrack (w, "Drums"), "DeviceChain/Mixer/Volume/Manual") == "0.8"
                            && test::valueAt (liveTrack (w, "Drums"), "DeviceChain/Mixer/Pan/Manual") == "-0.4"; }},
         {[] (W w) { return hasLine (reaperTrack (w, "Drums"), "    VOLPAN 0.8 -0.4 -1 -1 1"); }},
         {[] (W w) { return attribute (findChild (*dawChannel (w, "Drums"), "Volume"), "value") == "0.8"
                            && attribute (findChild (*dawChannel (w, "Drums"), "Pan"), "value") == "0.3"; }}},
        {"group with its member",
         {[] (W w) { return liveTrack (w, "Bus") != nullptr && liveTrack (w, "Bus")->hasTagName ("GroupTrack")
                            && test::valueAt (liveTrack (w, "Bass"), "TrackGroupId") == liveTrack (w, "Bus")->getStringAttribute ("Id"); }},
         {[] (W w) { return hasLine (reaperTrack (w, "Bus"), "    ISBUS 1 1") && hasLine (reaperTrack (w, "Bass"), "    ISBUS 2 -1"); }},
         {[] (W w) { const auto* bus = dawTrack (w, "Bus");
                     return attribute (bus, "contentType") == "tracks" && findChild (*bus, "Track") != nullptr; }}},
        {"main output with its mixer and effects",
         {[] (W w) { return test::valueAt (liveMaster (w), "DeviceChain/Mixer/Volume/Manual") == "0.9"
                            && ! test::elementsNamed (*liveMaster (w), "PluginDevice").empty() && liveTrack (w, "Master") == nullptr; }},
         {[] (W w) { return hasLine (w.reaper.lines, "  MASTER_VOLUME 0.9 0 -1 -1 1") && hasLine (w.reaper.lines, "    <MASTERFXLIST")
                            && reaperTrack (w, "Master").empty(); }},
         {[] (W w) { return attribute (dawChannel (w, "Master"), "role") == "master"
                            && findChild (*dawChannel (w, "Master"), "Devices") != nullptr
                            && attribute (dawChannel (w, "Drums"), "destination") == attribute (dawChannel (w, "Master"), "id"); }}},
        {"return track",
         reported ("FX", "Return track was not exported"),
         {[] (W w) { return ! reaperTrack (w, "FX").empty(); }},
         {[] (W w) { return attribute (dawChannel (w, "FX"), "role") == "effect"; }}},
        {"effect on the return",
         reported ("Hall", "Track was not exported"),
         {[] (W w) { const auto t = reaperTrack (w, "FX");
                     // Searched as a part of the line, because the plugin's line goes on after the
                     // name.
                     return std::any_of (t.begin(), t.end(), [] (const std::string& l) { return l.find ("VST3: Hall (Maker)") != std::string::npos; }); }},
         {[] (W w) { return attribute (elements (*dawChannel (w, "FX"), "Vst3Plugin").at (0), "deviceName") == "Hall"; }}},
        {"send into the return",
         reported ("Drums \xE2\x86\x92 FX", "Send was not exported"),
         {[] (W w) { return hasLine (reaperTrack (w, "FX"), "    AUXRECV 0 0 0.5 0 0 0 0 0 0 -1:U 0 -1 ''"); }},
         {[] (W w) { const auto* send = elements (*dawChannel (w, "Drums"), "Send").at (0);
                     // The two formats keep a send at opposite ends. DAWproject puts it in the
                     // sending channel with the receiver's id, while REAPER puts an AUXRECV line
                     // in the receiving track with the sender's index, 0 for Drums.
                     return attribute (send, "destination") == attribute (dawChannel (w, "FX"), "id")
                            && attribute (findChild (*send, "Volume"), "value") == "0.5"; }}},
        {"plugin on a track",
         {[] (W w) { return ! test::elementsNamed (*liveTrack (w, "Keys"), "PluginDevice").empty(); }},
         {[] (W w) { const auto t = reaperTrack (w, "Keys");
                     return std::any_of (t.begin(), t.end(), [] (const std::string& l) { return l.find ("<VST \"VST3: Chorus (Maker)\"") != std::string::npos; }); }},
         {[] (W w) { return attribute (elements (*dawChannel (w, "Keys"), "Vst3Plugin").at (0), "deviceVendor") == "Maker"; }}},
        {"volume automation",
         {[] (W w) { return liveEnvelope (liveTrack (w, "Drums"), "Volume") == juce::StringArray ({"1", "1", "0.5"}); }},
         {[] (W w) { const auto t = reaperTrack (w, "Drums"); return hasLine (t, "    <VOLENV2") && hasLine (t, "      PT 2 0.5 0"); }},
         {[] (W w) { return dawPoints (w, "Drums", "Volume") == std::vector<std::string> ({"1", "0.5"}); }}},
        {"pan automation",
         {[] (W w) { return liveEnvelope (liveTrack (w, "Drums"), "Pan") == juce::StringArray ({"0", "0", "1"}); }},
         {[] (W w) { const auto t = reaperTrack (w, "Drums"); return hasLine (t, "    <PANENV2") && hasLine (t, "      PT 2 -1 0"); }},
         {[] (W w) { return dawPoints (w, "Drums", "Pan") == std::vector<std::string> ({"0.5", "1"}); }}},
        {"mute automation",
         {[] (W w) { return liveEnvelope (liveTrack (w, "Drums"), "Speaker") == juce::StringArray ({"true", "true", "true", "false"}); }},
         // REAPER's mute lane sounds at 1 and mutes at 0.
         {[] (W w) { const auto t = reaperTrack (w, "Drums");
                     const auto mute = std::find (t.begin(), t.end(), "    <MUTEENV");
                     // The lane is read by offset: five lines of settings follow the header, then
                     // come the two points and the closing line, so a change in those settings
                     // moves the numbers. The values are turned round, 0 to 1 and 1 to 0; beat 8
                     // is second 4, and the last 1 marks a held value.
                     return mute != t.end() && mute + 8 < t.end() && *(mute + 6) == "      PT 0 1 1" && *(mute + 7) == "      PT 4 0 1"
                            && *(mute + 8) == "    >"; }},
         {[] (W w) { return dawPoints (w, "Drums", "Mute") == std::vector<std::string> ({"false", "true"}); }}},
        {"plugin parameter automation",
         reported ("Keys / Gate #4", "Device parameter automation was not exported"),
         // Inside the chain, right after its own plugin.
         {[] (W w) { const auto t = reaperTrack (w, "Keys");
                     const auto gate = std::find_if (t.begin(), t.end(), [] (const std::string& l) { return l.find ("<VST \"VST: Gate") != std::string::npos; });
                     // Searching from the Gate's line onwards passes over whatever belongs to the
                     // Chorus. The 4 is the parameter index, and 0 and 1 are its range.
                     const auto lane = std::find (gate, t.end(), "      <PARMENV 4 0 1 0.5");
                     const auto wak = std::find (gate, t.end(), "      WAK 0 0");
                     // WAK closes the plugin's entry, so the lane must come before the first one
                     // after the Gate. A lane that was not found equals the end of the block and
                     // cannot be less, so the check fails as it should. Beat 4 is second 2, and
                     // the final 0 or 1 tells a linear point from a held one.
                     return lane < wak && hasLine (t, "        PT 0 0.25 0") && hasLine (t, "        PT 2 0.75 1"); }},
         {[] (W w) { const auto* gate = elements (*dawChannel (w, "Keys"), "Vst2Plugin").at (0);
                     const auto* parameter = elements (*gate, "RealParameter").at (0);
                     std::vector<std::string> values;
                     // The parameter is declared inside the plugin, but its points may lie
                     // elsewhere in the document and are joined to it by id, so all Points
                     // elements are searched. Value and interpolation are put together as
                     // "0.75/hold" to check both at once.
                     for (const auto* points : elements (w.project, "Points"))
                         if (attribute (findChild (*points, "Target"), "parameter") == attribute (parameter, "id"))
                             for (const auto& point : points->children)
                                 if (point.name != "Target")
                                     values.push_back (attribute (&point, "value") + "/" + attribute (&point, "interpolation"));
                     return attribute (parameter, "parameterID") == "4" && attribute (parameter, "unit") == "normalized"
                            && values == std::vector<std::string> ({"0.25/linear", "0.75/hold"}); }}},
        {"parameter automation of a plugin that is not written",
         reported ("Keys / Lost #0", "Device parameter automation was not exported"),
         reported ("Keys / Lost #0", "Device parameter automation was not exported"),
         reported ("Keys / Lost #0", "Device parameter automation was not exported")},
        {"automation of the main output",
         {[] (W w) { return liveEnvelope (liveMaster (w), "Volume") == juce::StringArray ({"1", "1", "0.5"}); }},
         {[] (W w) { return hasLine (w.reaper.lines, "    <MASTERVOLENV2"); }},
         {[] (W w) { return dawPoints (w, "Master", "Volume") == std::vector<std::string> ({"1", "0.5"}); }}},
        {"MIDI controller curves",
         reported ("Keys", "MIDI controller curves were not exported"),
         reported ("Keys", "MIDI controller curves were not exported"),
         reported ("Keys", "MIDI controller curves were not exported")},
        {"mixer channel without a track",
         reported ("Aux", "Mixer channel was not exported"),
         {[] (W w) { const auto t = reaperTrack (w, "Aux"); return hasLine (t, "    VOLPAN 0.6 0 -1 -1 1"); }},
         {[] (W w) { for (const auto* channel : elements (w.project, "Channel"))
                         if (attribute (channel, "name") == "Aux")
                             return attribute (findChild (*channel, "Volume"), "value") == "0.6";
                     // Reached when no channel has the name. The channels are searched directly,
                     // since dawChannel starts from a track and Aux has none.
                     return false; }}},
        {"marker",
         {[] (W w) { return liveValues (w.live.liveSet->getChildByName ("Locators"), "Name").contains ("Verse"); }},
         {[] (W w) { return hasLine (w.reaper.lines, "  MARKER 1 2 \"Verse\" 0"); }},
         {[] (W w) { return attribute (elements (w.project, "Marker").at (0), "name") == "Verse"; }}},
        {"tempo change",
         {[] (W w) { return test::elementsNamed (*liveMaster (w), "FloatEvent").size() >= 2
                            && liveValues (liveMaster (w), "FloatEvent").contains ("140"); }},
         {[] (W w) { return hasLine (w.reaper.lines, "    PT 4 140 1 0 0"); }},
         {[] (W w) { return elements (w.project, "RealPoint").size() >= 2 && attribute (elements (w.project, "TempoAutomation").at (0), "id") != "<none>"; }}},
        {"time signature change",
         {[] (W w) { return liveValues (liveMaster (w), "EnumEvent").contains ("200"); }},
         {[] (W w) { const auto& l = w.reaper.lines;
                     // REAPER packs a signature as denominator * 65536 + numerator, so 3/4 is 4 *
                     // 65536 + 3 = 262147. The time is left out of the check, as it is no round
                     // number: 4 seconds to beat 8, then 8 beats at 140 BPM, about 3.43 seconds
                     // more.
                     return std::any_of (l.begin(), l.end(), [] (const std::string& line) { return line.rfind ("    PT ", 0) == 0 && line.find (" 262147 ") != std::string::npos; }); }},
         {[] (W w) { return attribute (elements (w.project, "TimeSignaturePoint").at (0), "numerator") == "3"; }}},
    };
}
} // namespace

TEST (WrittenOrReported, EveryKindOfThingIsWrittenWhereTheFormatKeepsItOrNamed)
{
    test::TempFolder folder;
    const auto wav = folder.file ("Loop.wav");
    // The sample must exist before the writers run, because a clip whose file is missing is left
    // out and reported.
    test::writeTestWav (wav, 2.0);
    const auto timeline = everything (wav);

    Written w;
    // All three writers share the folder and differ in their file names. Each result is asserted
    // before going on, since the checks read the parsed files and would fail in large numbers, or
    // follow a null pointer, after a failed write.
    w.live = test::writeLiveSet (timeline, folder.folder);
    ASSERT_EQ (w.live.result.error, "");
    ASSERT_NE (w.live.liveSet, nullptr);
    w.reaper = test::writeReaper (timeline, folder);
    ASSERT_EQ (w.reaper.result.error, "");
    const auto archive = folder.file ("project.dawproject");
    w.dawproject = writeDawprojectExport (timeline, archive, false);
    ASSERT_EQ (w.dawproject.error, "");
    w.project = test::projectDocument (archive);
    w.metadata = test::archiveEntryText (archive, "metadata.xml");

    for (const auto& kind : kinds())
    {
        SCOPED_TRACE (kind.what);
        // Pairs each place with the result of its own writer, so an omission is looked up in the
        // right one. The pointers lead into the current kind and serve only for this round of the
        // loop.
        const std::pair<const char*, std::pair<const Place*, const ProjectWriteResult*>> targets[] = {
            {"Live", {&kind.live, &w.live.result}},
            {"REAPER", {&kind.reaper, &w.reaper.result}},
            {"DAWproject", {&kind.dawproject, &w.dawproject}}};
        for (const auto& [target, expected] : targets)
        {
            const auto& [place, result] = expected;
            // A set function means the thing must be in the file; an empty one means it must be
            // named among the omissions. Either way the loop goes on after a failure, so one run
            // shows all the gaps.
            if (place->written)
                EXPECT_TRUE (place->written (w)) << "not written to " << target;
            else
                EXPECT_TRUE (named (*result, place->item, place->reason))
                    << target << " does not name " << place->item << " | " << place->reason;
        }
    }

    // The DAWproject file passes its schemas, and its metadata holds what the project says of itself.
    EXPECT_NE (w.metadata.find ("<Title>Song</Title>"), std::string::npos) << w.metadata;
    EXPECT_NE (w.metadata.find ("<Artist>Band</Artist>"), std::string::npos);
    EXPECT_NE (w.metadata.find ("<Comment>Take 3</Comment>"), std::string::npos);
    // The schema check runs only where its checkers are installed; elsewhere the test passes
    // without it.
    if (test::dawprojectCheckersPresent())
        test::expectValidDawproject (archive);
    // Live links elements by Id, as with an envelope and its target, so the numbers have to agree
    // across the whole set.
    test::expectConsistentIds (*w.live.liveSet);
    // Our own readers still take every written file.
    for (const auto& file : {folder.file ("Export.als"), folder.file ("project.rpp"), archive})
        EXPECT_EQ (scanProjectFile (file, nullptr, nullptr, {}).error, "") << file.getFileName();
}

} // namespace sarnik
