// The set as a whole: the plan and template checks, the tempo and time
// signature envelopes, the locators, the id renumbering, the counts and the
// safe write of the file.

#include "AbletonWriterTestSupport.h"

#include "Core/Export/ExportTempoMap.h"
#include "Core/Formats/NumberText.h"

#include <cmath>
#include <limits>

namespace sarnik::test
{
namespace
{
// A null time, tempo or form leaves that field of the row unset, which is how the case of unusable
// rows gets one with no time at all. Time and tempo are passed as text, so a case can also hand
// over something that is no number, such as "x".
TempoChangeRow tempoRow (const char* time, const char* tempo, const char* form = nullptr, const char* origin = "ableton")
{
    TempoChangeRow row;
    row.kind = "tempo";
    if (time != nullptr)
        row.time = time;
    if (tempo != nullptr)
        row.tempo = tempo;
    if (form != nullptr)
        row.form = form;
    // The origin matters for ramps: one whose rows all come from "ableton" stays a single straight
    // line, while one from "reaper" is cut into pieces. With the default, the event lists of the
    // tempo cases hold no extra steps.
    row.origin = origin;
    return row;
}

// The numbers go in unchecked, so a test can build metres Live has no way to show, such as 7/3 or
// 100/4. No tempo is set on these rows.
TempoChangeRow signatureRow (const char* time, int numerator, int denominator)
{
    TempoChangeRow row;
    row.kind = "signature";
    row.time = time;
    row.numerator = numerator;
    row.denominator = denominator;
    row.origin = "ableton";
    return row;
}

/** The events of the master envelope that points at the named mixer parameter. */
std::vector<juce::XmlElement*> masterEvents (juce::XmlElement& liveSet, const char* parameter)
{
    // An envelope does not name its parameter; it carries the id of the parameter's
    // AutomationTarget. So the path is walked first to find that id, and the envelopes are then
    // searched for it. The pointers returned belong to liveSet and last as long as it does.
    const auto path = juce::String ("MasterTrack/DeviceChain/Mixer/") + parameter;
    juce::XmlElement* element = &liveSet;
    for (const auto& step : juce::StringArray::fromTokens (path, "/", ""))
        element = element != nullptr ? element->getChildByName (step) : nullptr;
    // A missing parameter and a parameter without an envelope both come back as an empty list. A
    // test that expects no events therefore needs a second check that the parameter is there.
    if (element == nullptr)
        return {};
    // Both ids are compared as text. If a renumbering changed the target but not the envelope's
    // PointeeId, nothing would match and the list would be empty.
    const auto id = element->getChildByName ("AutomationTarget")->getStringAttribute ("Id");
    for (auto* envelope : elementsNamed (liveSet, "AutomationEnvelope"))
        if (valueAt (envelope, "EnvelopeTarget/PointeeId") == id)
        {
            std::vector<juce::XmlElement*> events;
            auto* list = envelope->getChildByName ("Automation")->getChildByName ("Events");
            for (auto* e = list->getFirstChildElement(); e != nullptr; e = e->getNextElement())
                events.push_back (e);
            return events;
        }
    return {};
}

// Gives one "Id:Time=Value" part per event, in document order, so a whole envelope is compared as
// one string: "0:-63072000=120 1:0=120" is two events. An empty list gives an empty string.
juce::String eventsText (const std::vector<juce::XmlElement*>& events)
{
    juce::StringArray parts;
    for (auto* e : events)
        parts.add (e->getStringAttribute ("Id") + ":" + e->getStringAttribute ("Time") + "=" + e->getStringAttribute ("Value"));
    return parts.joinIntoString (" ");
}
} // namespace

TEST (AbletonSetExport, TempoRowsBecomeFloatEventsOfTheMasterTempo)
{
    struct Case
    {
        const char* what;
        std::vector<TempoChangeRow> rows;
        const char* events;
    };
    // Each list opens with the start event far before beat 0. In the second case the jump to 140
    // at beat 8 needs two events at that beat: 2:8=120 ends the held 120 and 3:8=140 starts the
    // new tempo. Without the first, the envelope would slope from 120 to 140. The ramp from 8 to
    // 16 needs no such extra event, nor does a jump between equal tempos.
    const Case cases[] = {
        { "no rows: the start tempo before the arrangement", {}, "0:-63072000=120" },
        { "a jump holds its tempo up to the next row",
          { tempoRow ("0", "120", "jump"), tempoRow ("8", "140", "ramp"), tempoRow ("16", "100") },
          "0:-63072000=120 1:0=120 2:8=120 3:8=140 4:16=100" },
        { "two jumps of one tempo add nothing",
          { tempoRow ("0", "120", "jump"), tempoRow ("4", "120", "jump") }, "0:-63072000=120 1:0=120 2:4=120" },
        { "a jump followed by a row at the same time adds nothing",
          { tempoRow ("4", "120", "jump"), tempoRow ("4", "90", "jump") }, "0:-63072000=120 1:4=120 2:4=90" },
        { "unusable rows are passed over",
          { tempoRow ("-1", "100"), tempoRow ("4", "0"), tempoRow ("x", "100"), tempoRow (nullptr, "100") }, "0:-63072000=120" },
        { "a first change after the start keeps the start tempo up to it",
          { tempoRow ("6.667", "140", "jump") }, "0:-63072000=120 1:6.667=140" },
        { "the start event holds the tempo at beat 0, not the one the rows leave",
          { tempoRow ("0", "90", "jump"), tempoRow ("4", "120") }, "0:-63072000=90 1:0=90 2:4=90 3:4=120" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder folder;
        auto timeline = plainExportTimeline();
        timeline.tempoChanges = c.rows;
        const auto set = writeLiveSet (timeline, folder.folder);
        ASSERT_EQ (set.result.error, "");
        ASSERT_NE (set.liveSet, nullptr);
        EXPECT_EQ (eventsText (masterEvents (*set.liveSet, "Tempo")), c.events);
        // Manual keeps the timeline's own tempo whatever the rows say: in the last case the start
        // event is 90 while this value stays 120.
        EXPECT_EQ (valueAt (set.liveSet, "MasterTrack/DeviceChain/Mixer/Tempo/Manual"), "120");
        // A metre that never changes is the parameter's value alone: an envelope reads back as a changing one.
        EXPECT_EQ (eventsText (masterEvents (*set.liveSet, "TimeSignature")), "");
        // This also shows that the TimeSignature parameter exists, so the empty event list above
        // means there is no envelope for it rather than a path that was not found.
        EXPECT_EQ (valueAt (set.liveSet, "MasterTrack/DeviceChain/Mixer/TimeSignature/Manual"), "201");
        // Rows that cannot be used, such as one at beat -1 or one with tempo 0, are dropped
        // without an entry here.
        EXPECT_TRUE (set.result.omissions.empty());
    }
}

TEST (AbletonSetExport, RampsLiveWouldPlayDifferentlyAreSplitAndSaidSo)
{
    TempFolder folder;
    auto timeline = plainExportTimeline();
    timeline.tempoChanges = { tempoRow ("0", "100", "ramp", "reaper"), tempoRow ("8", "140", "jump", "reaper"),
                              tempoRow ("16", "140", "ramp", "ableton"), tempoRow ("24", "90", "jump", "") };
    const auto set = writeLiveSet (timeline, folder.folder);
    ASSERT_EQ (set.result.error, "");
    const auto events = masterEvents (*set.liveSet, "Tempo");
    // The steps of the REAPER ramp (as many as keep it within a tick), its
    // end, then the ramp Live keeps as it is.
    const auto steps = buildExportTempoMap (timeline.tempoChanges, 120.0, true).points.size() - 3;
    // More than one step shows that the ramp was really cut. The upper bound catches a split that
    // has become much finer than this 8-beat ramp needs.
    ASSERT_GT (steps, 1u);
    ASSERT_LT (steps, 32u);
    // The terms are the start event, the steps of the first ramp, and one event each at beats 8,
    // 16 and 24. The jump at 8 adds no holding event, because the row at 16 has the same tempo of
    // 140. The first step sits at beat 0, so the event at beat 8 has index steps + 1.
    ASSERT_EQ (events.size(), 1u + steps + 1u + 1u + 1u);
    EXPECT_EQ (events[0]->getStringAttribute ("Time"), "-63072000");
    EXPECT_EQ (events[0]->getStringAttribute ("Value"), "100");
    EXPECT_EQ (events[1]->getStringAttribute ("Value"), "100");
    EXPECT_EQ (events[steps + 1]->getStringAttribute ("Time"), "8");
    EXPECT_EQ (events[steps + 1]->getStringAttribute ("Value"), "140");
    // The last ramp runs from an "ableton" row to one with an empty origin, hence the second
    // notice. The 0.068 s is the gap between two readings of 140 to 90 over 8 beats: linear in
    // beats it takes 480 * ln(140/90) / 50 = 4.242 s, linear in time 480 / 115 = 4.174 s.
    EXPECT_EQ (set.result.notices,
               (std::vector<std::string> { "A tempo ramp was cut into straight-line pieces so it plays the same in the target DAW.",
                                           "A tempo ramp with unknown or mixed origins was treated as linear in beats (origins: ableton).",
                                           "If the source meant its ramps the other way, what follows them plays up to 0.068 s earlier or later." }));
    EXPECT_TRUE (set.result.omissions.empty());
}

TEST (AbletonSetExport, SignatureChangesLiveCannotShowAreLeftOutWithOneNotice)
{
    TempFolder folder;
    auto timeline = plainExportTimeline();
    // The timeline's own metre becomes 3/4, which is the 200 expected in Manual below; it agrees
    // with the row at beat 0.
    timeline.numerator = 3;
    timeline.tempoChanges = { signatureRow ("0", 3, 4), signatureRow ("4", 7, 3), signatureRow ("8", 6, 32),
                              signatureRow ("12", 100, 4), signatureRow ("16", 5, 64), signatureRow ("-4", 2, 4) };
    const auto set = writeLiveSet (timeline, folder.folder);
    ASSERT_EQ (set.result.error, "");
    EXPECT_EQ (valueAt (set.liveSet, "MasterTrack/DeviceChain/Mixer/TimeSignature/Manual"), "200");
    // The values fit (numerator - 1) + 99 * log2(denominator): 3/4 gives 2 + 198 = 200, and 6/32,
    // halved to 3/16, gives 2 + 396 = 398. The other four rows drop out: 3 is no power of two, 100
    // is too large a numerator, 5/64 cannot be halved, and -4 lies before the start.
    EXPECT_EQ (eventsText (masterEvents (*set.liveSet, "TimeSignature")), "0:0=200 1:8=398");
    // Four rows were left out, yet the notice appears once. The halving of 6/32 inside the rows
    // gets no notice of its own.
    EXPECT_EQ (set.result.notices, std::vector<std::string> { "A time signature change that Live cannot show was left out" });
}

TEST (AbletonSetExport, LiveTimeSignatureHalvesLargeDenominatorsOrFallsBackToFourFour)
{
    struct Case
    {
        int n, d;
        int numerator, denominator;
        bool valid, rewritten;
    };
    // Both numbers are halved until the denominator is at most 16, so 12/64 goes through 6/32 to
    // 3/16. An odd numerator stops this: 7/32 fails at once and 198/64 fails at 99/32. A failed
    // metre comes back as 4/4 with valid false, and rewritten stays false because that flag marks
    // a successful halving.
    const Case cases[] = {
        { 4, 4, 4, 4, true, false },   { 7, 8, 7, 8, true, false },    { 6, 32, 3, 16, true, true },
        { 12, 64, 3, 16, true, true }, { 7, 32, 4, 4, false, false },  { 100, 4, 4, 4, false, false },
        { 0, 4, 4, 4, false, false },  { 3, 3, 4, 4, false, false },   { 198, 64, 4, 4, false, false },
    };
    for (const auto& c : cases)
    {
        const auto fit = liveTimeSignature (c.n, c.d);
        EXPECT_EQ (fit.numerator, c.numerator) << c.n << "/" << c.d;
        EXPECT_EQ (fit.denominator, c.denominator) << c.n << "/" << c.d;
        EXPECT_EQ (fit.valid, c.valid) << c.n << "/" << c.d;
        EXPECT_EQ (fit.rewritten, c.rewritten) << c.n << "/" << c.d;
    }

    auto timeline = plainExportTimeline();
    timeline.numerator = 6;
    timeline.denominator = 32;
    // The timeline is changed in place and a notice is appended, so the second call below adds to
    // the notices of the first and the final check sees both, in call order.
    applyLiveTimeSignature (timeline);
    EXPECT_EQ (timeline.numerator, 3);
    EXPECT_EQ (timeline.denominator, 16);
    timeline.numerator = 7;
    timeline.denominator = 3;
    applyLiveTimeSignature (timeline);
    EXPECT_EQ (timeline.numerator, 4);
    EXPECT_EQ (timeline.denominator, 4);
    EXPECT_EQ (timeline.notices,
               (std::vector<std::string> { "The time signature 6/32 was written as 3/16 because Live has no denominators above 16",
                                           "The time signature 7/3 cannot be shown in Live; 4/4 was used" }));
}

TEST (AbletonSetExport, LocatorsTakeTheIdsAfterTheTargetsAndBadMarkersAreReported)
{
    TempFolder folder;
    auto timeline = plainExportTimeline();
    timeline.tracks.push_back (liveTrack ("Keys", "k"));
    // The two bad markers stand before and between the good ones, so the test also shows that a
    // refused marker uses up no id: Verse and Chorus still get neighbouring numbers.
    timeline.markers = { { -1.0, "Before" }, { 4.0, "Verse" }, { std::numeric_limits<double>::quiet_NaN(), "Lost" },
                         { 16.0, "Chorus" } };
    const auto set = writeLiveSet (timeline, folder.folder);
    ASSERT_EQ (set.result.error, "");
    expectConsistentIds (*set.liveSet);

    // The highest id is looked for, not the last one met, so this check does not itself depend on
    // document order.
    int lastTarget = 0;
    for (auto* e : elementsNamed (*set.liveSet, "*"))
        if (e->hasAttribute ("Id") && (e->getTagName().endsWith ("Target")))
            lastTarget = std::max (lastTarget, e->getIntAttribute ("Id"));
    const auto locators = elementsNamed (*set.liveSet, "Locator");
    ASSERT_EQ (locators.size(), 2u);
    EXPECT_EQ (locators[0]->getIntAttribute ("Id"), lastTarget + 1);
    EXPECT_EQ (valueAt (locators[0], "Name"), "Verse");
    EXPECT_EQ (valueAt (locators[0], "Time"), "4");
    EXPECT_EQ (locators[1]->getIntAttribute ("Id"), lastTarget + 2);
    EXPECT_EQ (valueAt (locators[1], "Name"), "Chorus");
    // NextPointeeId is the first free id. With two locators at lastTarget + 1 and + 2, it has to
    // be lastTarget + 3.
    EXPECT_EQ (valueAt (set.liveSet, "NextPointeeId"), juce::String (lastTarget + 3));

    ASSERT_EQ (set.result.omissions.size(), 2u);
    EXPECT_EQ (set.result.omissions[0].item, "Before");
    EXPECT_EQ (set.result.omissions[0].reason, "Marker has an invalid position");
    EXPECT_EQ (set.result.omissions[1].item, "Lost");
    EXPECT_EQ (set.result.itemsOmitted, 2);
}

TEST (AbletonSetExport, RenumberedTargetsRunInDocumentOrderAndEnvelopesFollowThem)
{
    TempFolder folder;
    auto timeline = plainExportTimeline();
    timeline.tracks = { liveTrack ("A", "a"), liveTrack ("B", "b", "audio") };
    // With a change of metre the set keeps its signature envelope too.
    timeline.tempoChanges = { signatureRow ("8", 3, 4) };
    const auto set = writeLiveSet (timeline, folder.folder);
    ASSERT_EQ (set.result.error, "");
    // The new tracks took ids from the template's NextPointeeId (77) on; the
    // whole set is then numbered once more from where they ended.
    const auto isTarget = [] (juce::XmlElement* e)
    {
        return e->hasAttribute ("Id") && (e->getTagName().endsWith ("Target") || e->getTagName().startsWith ("ControllerTargets."));
    };
    int inNewTracks = 0;
    for (auto* e : elementsNamed (*set.liveSet->getChildByName ("Tracks"), "*"))
        inNewTracks += isTarget (e) ? 1 : 0;
    // If the new tracks hold N target ids, they first took 77 to 77 + N - 1, so the final
    // numbering starts at 77 + N. A change to the template's NextPointeeId means changing the 77
    // here as well.
    int expected = 77 + inNewTracks;
    for (auto* e : elementsNamed (*set.liveSet, "*"))
        if (isTarget (e))
        {
            // Counting up by one at each target, in document order, rules out gaps, duplicates and
            // swapped ids in one check.
            EXPECT_EQ (e->getIntAttribute ("Id"), expected++) << e->getTagName();
        }
    EXPECT_EQ (valueAt (set.liveSet, "NextPointeeId"), juce::String (expected));
    // The envelopes still point at the master's tempo and signature.
    EXPECT_EQ (masterEvents (*set.liveSet, "Tempo").size(), 1u);
    // One signature row gives one event. Since masterEvents finds it through the id, a count of 1
    // also proves that PointeeId was renumbered along with its target.
    EXPECT_EQ (masterEvents (*set.liveSet, "TimeSignature").size(), 1u);
}

TEST (AbletonSetExport, LostPluginsCountOnceAndOtherOmissionsFormTheItemCount)
{
    TempFolder folder;
    auto timeline = plainExportTimeline();
    timeline.pluginsLost = 2;
    timeline.tracks = { liveTrack ("Lead", "lead"), liveTrack ("Rev", "rev", "tracks"), liveTrack ("Dly", "dly", "tracks"),
                        liveTrack ("Chorus", "cho", "tracks") };
    // The state is left empty on purpose for the test: that is what gets the plugin refused with
    // "Plugin settings are empty". The copy made for the EQ below shares the empty state and the
    // track.
    PluginStateRecord synth;
    synth.trackKey = "lead";
    synth.format = "vst3";
    synth.name = "Synth";
    synth.role = "instrument";
    PluginStateRecord eq = synth;
    eq.name = "EQ";
    eq.role = "audioFX";
    eq.position = 1;
    // The effect is listed before the instrument, so the order checked below cannot simply be the
    // order of this list.
    timeline.pluginStates = { eq, synth };
    timeline.omissions.push_back ({ "Clip", "Timeline reason", {} });
    timeline.notices.push_back ("Timeline notice");

    const auto set = writeLiveSet (timeline, folder.folder);
    ASSERT_EQ (set.result.error, "");
    // Two plugins were already lost in the timeline, and Synth and EQ are refused during the
    // write: 2 + 2 = 4.
    EXPECT_EQ (set.result.pluginsOmitted, 4);
    EXPECT_EQ (set.result.pluginsWritten, 0);
    // One entry stands for both lost plugins, then come two refused plugins, three return tracks
    // and the timeline's clip: 1 + 2 + 3 + 1 = 7.
    ASSERT_EQ (set.result.omissions.size(), 7u);
    EXPECT_EQ (set.result.omissions[0].item, "Plugins");
    EXPECT_EQ (set.result.omissions[0].reason, "Source project changed or is unavailable; plugins were omitted");
    // Instruments come first on a track; each refusal names its track.
    EXPECT_EQ (set.result.omissions[1].item, "Synth");
    EXPECT_EQ (set.result.omissions[1].reason, "Plugin settings are empty");
    EXPECT_EQ (set.result.omissions[1].location, "track Lead");
    EXPECT_EQ (set.result.omissions[2].item, "EQ");
    EXPECT_EQ (set.result.omissions[3].reason, "Return track was not exported");
    EXPECT_EQ (set.result.omissions[6].item, "Clip");
    // The three plugin entries are counted in pluginsOmitted instead, which leaves 7 - 3 = 4.
    EXPECT_EQ (set.result.itemsOmitted, 4);
    EXPECT_EQ (set.result.notices.back(), "Timeline notice");
}

TEST (AbletonSetExport, BadPlansAndTemplatesEndWithTheirErrorAndLeaveNoFile)
{
    const std::string full (abletonExportTemplate());
    // Cuts the first occurrence of the text out of a copy of the template. The text must match
    // byte for byte, so even a change of spacing inside that element of the template breaks the
    // cases that use this.
    const auto without = [&] (const std::string& part)
    {
        auto text = full;
        const auto at = text.find (part);
        EXPECT_NE (at, std::string::npos) << part;
        text.erase (at, part.size());
        return text;
    };
    // Cuts from the opening text through the first closing tag after it, both included, so it
    // suits an element that holds no other of its own name. With the opening at 100 and
    // "</MidiClip>", 11 characters long, at 150, it erases 150 + 11 - 100 = 61 characters.
    const auto withoutElement = [&] (const std::string& opening, const std::string& closing)
    {
        auto text = full;
        const auto from = text.find (opening);
        const auto to = text.find (closing, from);
        EXPECT_NE (to, std::string::npos) << opening;
        text.erase (from, to + closing.size() - from);
        return text;
    };
    struct Case
    {
        const char* what;
        std::function<void (ExportTimeline&)> change;
        std::string templateText;
        const char* error;
    };
    // Each case spoils one thing, so the error can be tied to it. The writer refuses a denominator
    // of 32 rather than halving it, so a caller has to run applyLiveTimeSignature before the
    // write. The last case adds a track because the prototype clip is needed once there is a track
    // to build.
    const std::vector<Case> cases {
        { "not built", [] (ExportTimeline& t) { t.ok = false; }, full, "Export plan, target, or Live template is invalid" },
        { "no tempo", [] (ExportTimeline& t) { t.tempo = 0.0; }, full, "Export plan, target, or Live template is invalid" },
        { "tempo not finite", [] (ExportTimeline& t) { t.tempo = std::numeric_limits<double>::infinity(); }, full,
          "Export plan, target, or Live template is invalid" },
        { "no template", [] (ExportTimeline&) {}, "", "Export plan, target, or Live template is invalid" },
        { "numerator 100", [] (ExportTimeline& t) { t.numerator = 100; }, full,
          "The time signature cannot be represented safely in Live 10" },
        { "denominator 32", [] (ExportTimeline& t) { t.denominator = 32; }, full,
          "The time signature cannot be represented safely in Live 10" },
        { "not XML", [] (ExportTimeline&) {}, "<Ableton", "The Live 10 template has no expected tempo structure" },
        { "tempo envelope without an event", [] (ExportTimeline&) {},
          without ("<FloatEvent Id=\"0\" Time=\"0\" Value=\"120\" />"),
          "Tempo cannot be set at both locations in the Live 10 template" },
        { "signature envelope without an event", [] (ExportTimeline&) {},
          without ("<EnumEvent Id=\"0\" Time=\"0\" Value=\"201\" />"),
          "The time signature cannot be set in the Live 10 template" },
        { "no locator list", [] (ExportTimeline&) {}, without ("<Locators />"),
          "The Live 10 template has no locator structure" },
        { "no MIDI prototype clip", [] (ExportTimeline& t) { t.tracks.push_back (liveTrack ("Keys", "k")); },
          withoutElement ("<MidiClip Id=\"0\"", "</MidiClip>"), "The Live 10 template has an incomplete track structure" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder folder;
        auto timeline = plainExportTimeline();
        c.change (timeline);
        const auto file = folder.file ("Set.als");
        const auto result = writeAbletonExport (timeline, file, c.templateText);
        EXPECT_EQ (result.error, c.error);
        EXPECT_FALSE (file.exists());
        // The temporary file sits beside the target under the same name plus ".tmp", so both names
        // have to be absent after a refusal.
        EXPECT_FALSE (folder.file ("Set.als.tmp").exists());
    }
}

TEST (AbletonSetExport, AFailedWriteLeavesNoTemporaryFileAndKeepsTheCounts)
{
    TempFolder folder;
    // An ordinary file stands where the target's parent folder should be, so nothing can be
    // created beneath it and the write fails without any change of permissions.
    const auto blocker = folder.file ("not a folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    auto timeline = plainExportTimeline();
    auto track = liveTrack ("Keys", "k");
    // The 200 of the second note is above 127, the highest MIDI note number, so this note is left
    // out while the first one is written.
    track.notes = { liveNote (0, 1, 60), liveNote (1, 1, 200) };
    timeline.tracks = { track };
    timeline.omissions.push_back ({ "Clip", "Timeline reason", {} });
    const auto target = blocker.getChildFile ("Set.als");
    const auto result = writeAbletonExport (timeline, target, abletonExportTemplate());
    EXPECT_EQ (result.error, "The Ableton Set file could not be written safely");
    EXPECT_FALSE (target.exists());
    EXPECT_FALSE (blocker.getChildFile ("Set.als.tmp").exists());
    // The counts describe the set as it was built, before the file was touched, and they survive
    // the failed write. The two omitted items are the note out of range and the timeline's clip,
    // which is listed last.
    EXPECT_EQ (result.notesWritten, 1);
    EXPECT_EQ (result.itemsOmitted, 2);
    EXPECT_EQ (result.omissions.back().item, "Clip");
}

TEST (AbletonSetExport, AnExistingSetIsReplacedAndPassesTheCheckers)
{
    TempFolder folder;
    const auto file = folder.file ("Set.als");
    ASSERT_TRUE (file.replaceWithText ("old"));
    auto timeline = plainExportTimeline();
    // The name holds the characters XML has to escape, so a writer that put it in raw would
    // produce a file the parsers reject.
    timeline.tracks = { liveTrack ("Keys & \"Bass\" <1>", "k") };
    const auto result = writeAbletonExport (timeline, file, abletonExportTemplate());
    ASSERT_EQ (result.error, "");
    expectToolsAccept (file);
    const auto text = gunzippedText (file);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("\r\n"));
    const auto root = readLiveSet (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("Creator"), "Ableton Live 10.1.9");
    EXPECT_EQ (root->getStringAttribute ("MinorVersion"), "10.0_377");
}

} // namespace sarnik::test

namespace sarnik::test
{
// liveFloatEventsText builds its text directly, without XML elements, and must give exactly what
// JUCE prints for the same events. Building the elements here and searching their printed form for
// that text pins the layout down, line wrapping included.
TEST (AbletonSetExport, TempoEventsTextIsTheLayoutOfTheSameElements)
{
    // Long numbers push the last attribute past the wrap width onto a line of its own.
    const std::vector<std::vector<std::pair<double, double>>> cases {
        { { 0.0, 120.0 } },
        { { 0.0, 120.0 }, { 0.25, 120.05 }, { 1e21, 2.5 }, { 1.0 / 3.0, 2.0 / 3.0 }, { 5e-324, 1e300 } },
    };
    for (const auto& events : cases)
        for (const int depth : { 0, 2 })
        {
            SCOPED_TRACE (depth);
            juce::XmlElement root ("Root");
            auto* parent = &root;
            for (int d = 0; d < depth; ++d)
                parent = parent->createNewChildElement ("Level");
            auto* list = parent->createNewChildElement ("Events");
            for (std::size_t i = 0; i < events.size(); ++i)
            {
                auto* event = list->createNewChildElement ("FloatEvent");
                event->setAttribute ("Id", (int) i);
                // Both sides need the numbers in the same form, so the elements use
                // formatNumberPlain too and a mismatch points to layout. Its result is
                // dereferenced unchecked, so the events listed above must be numbers it can
                // format.
                event->setAttribute ("Time", juce::String (*formatNumberPlain (events[i].first)));
                event->setAttribute ("Value", juce::String (*formatNumberPlain (events[i].second)));
            }
            // JUCE indents two spaces per level, and a FloatEvent sits two levels below its parent
            // at the given depth: 2 * (depth + 2). Depth 0 gives 4 spaces and depth 2 gives 8.
            const auto indent = (std::size_t) (2 * depth + 4);
            const auto expected = root.toString().toStdString();
            // The function leaves out the first line's indent and the last line break, so they are
            // added here. They also tie the match to whole lines: a wrong indent on the first
            // event or extra text after the last would not be found.
            const auto written = "\r\n" + std::string (indent, ' ') + liveFloatEventsText (events, indent) + "\r\n";
            EXPECT_NE (expected.find (written), std::string::npos) << expected << "\n--\n" << written;
        }
}
} // namespace sarnik::test
