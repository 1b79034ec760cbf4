// What a project's mixer holds beyond the library's model, carried from the
// source file through a whole export: the main output, returns and sends,
// volume automation and the static volume beside it, and the gain, pan and
// name of audio clips. Each is found in the written file or named in the
// report, for every target; a source that changed since its import is said so.

#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Core/Export/Writers/Ableton/AbletonWriterTestSupport.h"
#include "Core/Export/Writers/Dawproject/DawprojectTestSupport.h"
#include "Support/ZipWriter.h"

#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Export/PluginStates/ReaperPluginChunk.h"
#include "Core/Export/Writers/Ableton/AbletonXml.h"
#include "Core/Export/Mixing/SourceMixing.h"
#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Readers/Reaper/ReaperFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace sarnik
{
namespace
{
using test::ExportLibrary;

// Drives whole exports and checks both outcomes of each mixer fact: what stands in the written
// project and what the report names as lost. A test builds or copies a source project, stores it
// in a temporary ExportLibrary and passes the returned id to exportAs once per target format. The
// written file is then read back with line helpers for REAPER, element helpers for DAWproject and
// JUCE XML helpers for Live, while reportNames and omissionLines read the report. The stored
// source file has to stay in place after the import, because sends, returns and envelopes are
// fetched from it again during the export. Since exportAs empties the target folder first, the
// files of one export must be read before the next begins.
const char* const mixerProject = R"(<?xml version="1.0" encoding="UTF-8"?>
<Project version="1.0">
  <Application name="Test" version="1"/>
  <Transport><Tempo id="t0" unit="bpm" value="120"/><TimeSignature id="ts0" numerator="4" denominator="4"/></Transport>
  <Structure>
    <Track id="lead" name="Lead" color="#d99d10" contentType="notes" loaded="true">
      <Channel id="chLead" destination="chMain" role="regular">
        <Mute id="mLead" value="false"/>
        <Pan id="pLead" unit="normalized" value="0.25"/>
        <Sends><Send id="sLead" destination="chFx" type="post"><Volume id="svLead" unit="linear" value="0.5"/></Send></Sends>
        <Volume id="vLead" unit="linear" value="0.7"/>
      </Channel>
    </Track>
    <Track id="fx" name="Echo" contentType="audio" loaded="true">
      <Channel id="chFx" role="effect" destination="chMain"><Volume id="vFx" unit="linear" value="1"/></Channel>
    </Track>
    <Track id="main" name="Main" contentType="audio notes" loaded="true">
      <Channel id="chMain" role="master"><Volume id="vMain" unit="linear" value="0.9"/></Channel>
    </Track>
  </Structure>
  <Arrangement id="arr">
    <Lanes id="lanes" timeUnit="beats">
      <Lanes id="lLead" track="lead">
        <Clips id="cLead"><Clip time="0" duration="4"><Notes id="nLead"><Note time="0" duration="1" key="60" vel="0.8"/></Notes></Clip></Clips>
        <Points id="autoLead"><Target parameter="vLead"/><RealPoint time="0" value="0.7" interpolation="linear"/>
          <RealPoint time="4" value="0.2" interpolation="linear"/></Points>
      </Lanes>
    </Lanes>
  </Arrangement>
</Project>
)";

// The outcome of one export. The report is held as text and outlives the next exportAs call,
// whereas file is just a path into a folder which that call clears, so read it before exporting
// again.
struct Exported
{
    DawExportResult result;
    juce::String report;
    juce::File file;
};

// Runs one export of a stored project and gathers its result, report text and project file. The
// path of the project file is worked out from where the report lies, so the helper relies on both
// being written into the same folder.
Exported exportAs (ExportLibrary& library, std::int64_t id, ExportFormat format)
{
    // Clearing the target makes sure that a file found afterwards was written by this run and not
    // by the previous format of a loop.
    library.target().deleteRecursively();
    auto request = library.request (id, "mix", format);
    request.copySamples = true;
    Exported exported;
    exported.result = library.run (request);
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. After an error the caller still gets an Exported and its own
    // checks go on to fail.
    EXPECT_EQ (exported.result.error, "");
    exported.report = fileBytes (juce::File (exported.result.reportFile));
    // The project file bears the name of its folder plus the format's extension: a report inside a
    // folder called mix leads to mix with that extension beside it. If the naming of exports
    // changes, this lookup has to change with it.
    const auto folder = juce::File (exported.result.reportFile).getParentDirectory();
    exported.file = folder.getChildFile (folder.getFileName() + exportFormatExtension (format));
    return exported;
}

/** How a report names a send: the track it comes from, an arrow, the track it goes to. */
juce::String sendItem (const char* from, const char* to)
{
    // The three escaped bytes are the UTF-8 form of the arrow. They go through fromUTF8 because a
    // juce::String built straight from a char pointer is meant for plain ASCII. Lead and Echo give
    // "Lead → Echo", with one space on either side.
    return juce::String (from) + juce::String::fromUTF8 (" \xE2\x86\x92 ") + to;
}

/** The report names the item with the reason on one of its lines of what was left out. */
bool reportNames (const juce::String& report, const juce::String& item, const juce::String& reason)
{
    // Item and reason must both match in full and on the same line, so a right reason given for
    // another track does not count. Lines that do not split into the two parts are passed over.
    for (const auto& line : reportLinesAfter (report, "Left out, one line each"))
        if (const auto parts = splitReportOmissionLine (line); parts && parts->item == item && parts->reason == reason)
            return true;
    return false;
}

// Splits a written text project into lines with their leading spaces kept. The REAPER checks
// depend on this, since the indent shows whether a line belongs to the project, a track, an item
// or an envelope.
std::vector<std::string> linesOf (const juce::File& file)
{
    std::vector<std::string> lines;
    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
        lines.push_back (line.toStdString());
    return lines;
}

// Compares the whole line, indent and trailing fields included. "    VOLPAN 0.7 -0.5 -1 -1 1" is
// therefore found at track level but not inside an item, where the indent is six spaces.
bool hasLine (const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find (lines.begin(), lines.end(), wanted) != lines.end();
}

// Counts lines by prefix: rfind with position 0 can match just at the start of the line. A head
// that ends in a space, such as "    AUXRECV ", keeps longer keywords with the same beginning out
// of the count.
std::size_t linesStarting (const std::vector<std::string>& lines, const std::string& head)
{
    return (std::size_t) std::count_if (lines.begin(), lines.end(),
                                        [&] (const std::string& line) { return line.rfind (head, 0) == 0; });
}

// Collects elements of one name in document order, the start node included, at any depth. The
// pointers lead into the tree that was passed in, so the parsed document must be kept in a
// variable for as long as they are used.
std::vector<const XmlNode*> elementsOf (const XmlNode& node, std::string_view name)
{
    std::vector<const XmlNode*> found;
    if (node.name == name)
        found.push_back (&node);
    for (const auto& child : node.children)
        for (const auto* e : elementsOf (child, name))
            found.push_back (e);
    return found;
}

std::string attributeOf (const XmlNode* node, const char* name)
{
    const auto* value = node != nullptr ? findAttribute (*node, name) : nullptr;
    return value != nullptr ? *value : std::string ("<none>");
}

// Finds a channel by the name of the track around it, because ids in the written file need not be
// those of the source. The first track of that name decides; without such a track, or if it has no
// Channel child, the result is null and callers check for that before going on.
const XmlNode* channelOf (const XmlNode& project, const std::string& trackName)
{
    for (const auto* track : elementsOf (project, "Track"))
        if (attributeOf (track, "name") == trackName)
            return findChild (*track, "Channel");
    return nullptr;
}

/** A project without notes or clips whose one track moves its volume, pan and mute. */
const char* const lanesOnlyProject = R"(<?xml version="1.0" encoding="UTF-8"?>
<Project version="1.0">
  <Application name="Test" version="1"/>
  <Transport><Tempo id="t0" unit="bpm" value="120"/><TimeSignature id="ts0" numerator="4" denominator="4"/></Transport>
  <Structure>
    <Track id="pad" name="Pad" contentType="audio" loaded="true">
      <Channel id="chPad" role="regular">
        <Mute id="mPad" value="false"/>
        <Pan id="pPad" unit="normalized" value="0.5"/>
        <Volume id="vPad" unit="linear" value="0.7"/>
      </Channel>
    </Track>
  </Structure>
  <Arrangement id="arr">
    <Lanes id="lanes" timeUnit="beats">
      <Lanes id="lPad" track="pad">
        <Points id="aVol"><Target parameter="vPad"/><RealPoint time="0" value="0.7" interpolation="linear"/>
          <RealPoint time="4" value="0.2" interpolation="linear"/></Points>
        <Points id="aPan"><Target parameter="pPad"/><RealPoint time="0" value="0.5" interpolation="linear"/>
          <RealPoint time="4" value="0.9" interpolation="linear"/></Points>
        <Points id="aMute"><Target parameter="mPad"/><BoolPoint time="0" value="false"/><BoolPoint time="2" value="true"/></Points>
      </Lanes>
    </Lanes>
  </Arrangement>
</Project>
)";

// Wraps the XML as project.xml in a ZIP, which is the layout of a DAWproject file, and imports it.
// The name becomes the file name in the library's source folder, and the caller checks the
// returned id against 0 before using it.
std::int64_t storeDawproject (ExportLibrary& library, const char* name, const char* xml)
{
    const auto file = library.sources().getChildFile (juce::String (name) + ".dawproject");
    const auto bytes = test::ZipWriter().add ("project.xml", std::string (xml)).bytes();
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return library.store (file);
}

/** The items of the lines of what was left out, with their reasons. */
std::vector<std::pair<juce::String, juce::String>> omissionLines (const juce::String& report)
{
    // A vector keeps duplicates and the report's order. Both matter to callers: two lanes may
    // share one name, as with the Compressor lanes of the Live 8 set below, and each has to be
    // counted.
    std::vector<std::pair<juce::String, juce::String>> lines;
    for (const auto& line : reportLinesAfter (report, "Left out, one line each"))
        if (const auto parts = splitReportOmissionLine (line))
            lines.emplace_back (parts->item, parts->reason);
    return lines;
}

// Stores the project defined at the top under the fixed name mix.dawproject. The test that alters
// a source after its import finds the file again by that name, so the two have to stay the same.
std::int64_t storeMixerProject (ExportLibrary& library)
{
    const auto file = library.sources().getChildFile ("mix.dawproject");
    const auto bytes = test::ZipWriter().add ("project.xml", std::string (mixerProject)).bytes();
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return library.store (file);
}
} // namespace

// Follows one small mixer through the five targets. Lead has volume 0.7, pan 0.25, a post-fader
// send of 0.5 to the return Echo and a volume lane from 0.7 to 0.2 over four beats; the main
// output stands at 0.9. Targets that can hold a fact are checked in the file, the others in the
// report.
TEST (ProjectExportMixing, TheMainOutputReturnsSendsAndAutomationOfADawprojectFile)
{
    ExportLibrary library;
    const auto id = storeMixerProject (library);
    ASSERT_NE (id, 0);

    {
        SCOPED_TRACE ("DAWproject");
        const auto exported = exportAs (library, id, ExportFormat::dawProject);
        const auto project = test::projectDocument (exported.file);
        const auto* lead = channelOf (project, "Lead");
        const auto* echo = channelOf (project, "Echo");
        const auto* main = channelOf (project, "Main");
        // A fatal check, since the lines below dereference these pointers. The braces around each
        // target limit its SCOPED_TRACE and its variables to that target.
        ASSERT_TRUE (lead != nullptr && echo != nullptr && main != nullptr);
        EXPECT_EQ (attributeOf (main, "role"), "master");
        EXPECT_EQ (attributeOf (echo, "role"), "effect");
        // Routing is checked by comparing ids within the written file: the destination of Lead
        // must be whatever id the main channel got. Fixed id strings from the source would tie the
        // test to how the writer numbers its elements.
        EXPECT_EQ (attributeOf (lead, "destination"), attributeOf (main, "id"));
        // at throws when Lead has no Send, so a missing send ends as a failed test and not as a
        // read past the end of the vector.
        EXPECT_EQ (attributeOf (elementsOf (*lead, "Send").at (0), "destination"), attributeOf (echo, "id"));
        // The static volume beside the automation, which the library does not keep.
        EXPECT_EQ (attributeOf (findChild (*lead, "Volume"), "value"), "0.7");
        // A Points element does not say which track it moves; its Target holds the id of a
        // parameter. The lane of Lead's volume is therefore found by matching that id with the id
        // of the Volume element in Lead's channel.
        std::vector<std::string> points;
        for (const auto* lanes : elementsOf (project, "Points"))
            if (attributeOf (findChild (*lanes, "Target"), "parameter") == attributeOf (findChild (*lead, "Volume"), "id"))
                for (const auto* point : elementsOf (*lanes, "RealPoint"))
                    points.push_back (attributeOf (point, "value"));
        // Both values in their order, so a lane that was dropped, doubled or reduced to its first
        // point fails here.
        EXPECT_EQ (points, (std::vector<std::string> {"0.7", "0.2"}));
        for (const auto* track : elementsOf (project, "Track"))
        {
            if (attributeOf (track, "name") == "Lead")
            {
                EXPECT_EQ (attributeOf (track, "color"), "#d99d10");
            }
        }
        // The validation against the format depends on tools that may be absent from a machine.
        // Without them the checks above still run.
        if (test::dawprojectCheckersPresent())
            test::expectValidDawproject (exported.file);
    }
    {
        SCOPED_TRACE ("REAPER");
        const auto exported = exportAs (library, id, ExportFormat::reaperProject);
        const auto lines = linesOf (exported.file);
        // The main output's 0.9 lands in a project-level line, hence the indent of two spaces. The
        // next check makes sure that it was not also written as an ordinary track.
        EXPECT_TRUE (hasLine (lines, "  MASTER_VOLUME 0.9 0 -1 -1 1"));
        EXPECT_FALSE (hasLine (lines, "    NAME \"Main\"")) << "the main output is REAPER's master, not a track";
        // REAPER stores a send as an AUXRECV line in the track that receives it. The leading 0 is
        // the index of the sending track, Lead; the second 0 is the post-fader mode and 0.5 the
        // send volume.
        EXPECT_TRUE (hasLine (lines, "    AUXRECV 0 0 0.5 0 0 0 0 0 0 -1:U 0 -1 ''"));
        // DAWproject's normalized pan runs from 0 to 1 and VOLPAN's from -1 to 1, so 0.25 becomes
        // 0.25 * 2 - 1 = -0.5. The volume stays linear and needs no conversion.
        EXPECT_TRUE (hasLine (lines, "    VOLPAN 0.7 -0.5 -1 -1 1"));
        EXPECT_TRUE (hasLine (lines, "    <VOLENV2"));
        // The source counts in beats and REAPER's points in seconds. At 120 bpm beat 4 falls on 4
        // * 60 / 120 = 2 seconds.
        EXPECT_TRUE (hasLine (lines, "      PT 2 0.2 0"));
        EXPECT_EQ (linesStarting (lines, "    MAINSEND 1 0"), 2u) << "both tracks play into the master";
    }
    {
        SCOPED_TRACE ("Live");
        const auto exported = exportAs (library, id, ExportFormat::abletonLiveSet);
        // The Live export carries neither the return nor the send, so both must appear as separate
        // omissions: the return under its track name, the send under both names with the arrow.
        EXPECT_TRUE (reportNames (exported.report, "Echo", "Return track was not exported")) << exported.report;
        EXPECT_TRUE (reportNames (exported.report, sendItem ("Lead", "Echo"), "Send was not exported"));
        const auto set = test::readLiveSet (exported.file);
        ASSERT_NE (set, nullptr);
        auto* liveSet = set->getChildByName ("LiveSet");
        EXPECT_EQ (test::valueAt (liveSet->getChildByName ("MasterTrack"), "DeviceChain/Mixer/Volume/Manual"), "0.9");
        // The search starts at Tracks, which leaves out envelopes of the master track. The one
        // that remains is Lead's volume lane.
        EXPECT_EQ (test::elementsNamed (*liveSet->getChildByName ("Tracks"), "AutomationEnvelope").size(), 1u);
    }
    // These two targets take no automation and no sends, so the file gives nothing to compare. The
    // report lines and the withGaps flag are what tells the user about the loss.
    for (const auto format : {ExportFormat::flStudioProject, ExportFormat::logicProProject})
    {
        SCOPED_TRACE (exportFormatName (format));
        const auto exported = exportAs (library, id, format);
        EXPECT_TRUE (reportNames (exported.report, "Lead", "Volume automation was not exported")) << exported.report;
        EXPECT_TRUE (reportNames (exported.report, sendItem ("Lead", "Echo"), "Send was not exported"));
        EXPECT_TRUE (exported.result.withGaps);
    }
}

// Covers the case where the file on disk is no longer the one that was imported. The export must
// still succeed, which exportAs checks, but without the facts that would have come from the
// source, and a notice has to say so.
TEST (ProjectExportMixing, AChangedSourceIsSaidToHaveLostItsMixerFacts)
{
    ExportLibrary library;
    const auto id = storeMixerProject (library);
    ASSERT_NE (id, 0);
    const auto file = library.sources().getChildFile ("mix.dawproject");
    // One appended space changes the file's bytes while the project.xml inside stays as it was.
    // That is enough for the source to count as changed.
    ASSERT_TRUE (file.appendText (" "));
    const auto exported = exportAs (library, id, ExportFormat::dawProject);
    EXPECT_TRUE (reportLinesAfter (exported.report, "Notices")
                     .contains ("Source project changed or is unavailable; returns, sends, automation and clip gains "
                                "were omitted"))
        << exported.report;
}

// Exports the same project three times while the source file is switched between its imported and
// an altered state. The third step shows that one refused read leaves nothing behind that would
// block a later good one.
TEST (ProjectExportMixing, ALiveSetsSendsComeFromItsSourceOnlyWhileItIsTheImportedFile)
{
    const auto fixture = test::fixtureFile ("ableton", "live9-patch-2-0point.als");
    if (test::fixtureMissing (fixture))
        GTEST_SKIP();
    ExportLibrary library;
    const auto file = library.sources().getChildFile ("set.als");
    ASSERT_TRUE (fixture.copyFileTo (file));
    const auto id = library.store (file);
    ASSERT_NE (id, 0);
    juce::MemoryBlock original;
    ASSERT_TRUE (file.loadFileAsData (original));
    auto changed = original;
    // Flips a single bit in the middle of the file. Its size stays the same, so a check that
    // looked at the length alone would not notice the change.
    changed[changed.getSize() / 2] ^= 0x01;

    // Each export reads the file as it is then: nothing of an earlier read is kept.
    const struct
    {
        const char* label;
        // A reference, so the steps share the two blocks above instead of copying them; both
        // blocks live until the end of the test.
        const juce::MemoryBlock& bytes;
        // The number of AUXRECV lines expected in the written project. The value 0 also marks the
        // step in which the notices must appear.
        std::size_t sends;
    } steps[] {{"imported", original, 6}, {"changed", changed, 0}, {"restored", original, 6}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        ASSERT_TRUE (file.replaceWithData (step.bytes.getData(), step.bytes.getSize()));
        const auto exported = exportAs (library, id, ExportFormat::reaperProject);
        EXPECT_EQ (linesStarting (linesOf (exported.file), "    AUXRECV "), step.sends);
        const auto notices = reportLinesAfter (exported.report, "Notices");
        // Comparing two booleans checks both directions: the notice must be there when the sends
        // are missing and must be absent in the two steps with the imported bytes. The plugin
        // notice is checked along with the mixer notice because both kinds of data are taken from
        // the source file.
        EXPECT_EQ (notices.contains ("Source project changed or is unavailable; plugins were omitted"), step.sends == 0)
            << exported.report;
        EXPECT_EQ (notices.contains ("Source project changed or is unavailable; returns, sends, automation and clip "
                                     "gains were omitted"),
                   step.sends == 0);
    }
}

// Follows the name, pan and gain of one audio item. REAPER gets back all three, the Live set takes
// name and gain and reports the pan, and the DAWproject export reports gain and pan as lost.
TEST (ProjectExportMixing, AReaperItemKeepsItsGainPanAndName)
{
    ExportLibrary library;
    const auto sample = library.sources().getChildFile ("loop.wav");
    ASSERT_TRUE (test::writeSineWav (sample, 48000.0, 1, 48000));
    // In the item's VOLPAN line the second number is the pan, -0.5, and the third the gain,
    // 0.501187, which is about -6 dB. The first is 1, so the gain seen in the targets comes from
    // the third alone.
    const auto track = "<TRACK\nNAME Loop\n<ITEM\nPOSITION 0.5\nLENGTH 0.5\nNAME \"Take A\"\nVOLPAN 1 -0.5 0.501187\n"
                       "<SOURCE WAVE\nFILE \"" + sample.getFullPathName() + "\"\n>\n>\n>\n";
    const auto id = library.storeReaper ("song", test::reaperText ("TEMPO 120 4 4", track));
    ASSERT_NE (id, 0);

    const auto reaper = exportAs (library, id, ExportFormat::reaperProject);
    const auto lines = linesOf (reaper.file);
    // Six spaces of indent place these lines inside the item; a track's own NAME and VOLPAN lines
    // have four.
    EXPECT_TRUE (hasLine (lines, "      NAME \"Take A\""));
    EXPECT_TRUE (hasLine (lines, "      VOLPAN 1 -0.5 0.501187 -1"));

    const auto live = exportAs (library, id, ExportFormat::abletonLiveSet);
    const auto set = test::readLiveSet (live.file);
    ASSERT_NE (set, nullptr);
    const auto clips = test::elementsNamed (*set, "AudioClip");
    // Fatal, because the next lines read clips[0]. It also makes sure that the one item did not
    // become several clips.
    ASSERT_EQ (clips.size(), 1u);
    // The value is the linear gain as it stood in the source, not a dB figure, so the text must
    // match digit for digit.
    EXPECT_EQ (test::valueAt (clips[0], "SampleVolume"), "0.501187");
    EXPECT_EQ (test::valueAt (clips[0], "Name"), "Take A");
    EXPECT_TRUE (reportNames (live.report, "Take A", "Clip pan was not exported")) << live.report;

    const auto dawproject = exportAs (library, id, ExportFormat::dawProject);
    EXPECT_TRUE (reportNames (dawproject.report, "Take A", "Clip gain was not exported")) << dawproject.report;
    EXPECT_TRUE (reportNames (dawproject.report, "Take A", "Clip pan was not exported"));
}

// Checks the counts on a real set, where tracks, returns and sends come in a mixture that the
// small handmade sources do not have. The same six sends are looked for in two targets that store
// them at opposite ends: REAPER at the receiving track, DAWproject at the sending channel.
TEST (ProjectExportMixing, TheReturnsSendsAndMainOutputOfARealLiveSet)
{
    const auto file = test::fixtureFile ("ableton", "live9-patch-2-0point.als");
    if (test::fixtureMissing (file))
        GTEST_SKIP();
    ExportLibrary library;
    const auto id = library.store (file);
    ASSERT_NE (id, 0);

    // An independent reading of the set: two return tracks and six sends above Live's lowest level.
    const auto reaper = exportAs (library, id, ExportFormat::reaperProject);
    const auto lines = linesOf (reaper.file);
    EXPECT_EQ (linesStarting (lines, "    AUXRECV "), 6u);
    EXPECT_EQ (linesStarting (lines, "  MASTER_VOLUME "), 1u);
    // The master belongs in the MASTER_VOLUME line counted above. A track named Master would mean
    // that it was written a second time as an ordinary track.
    EXPECT_FALSE (hasLine (lines, "    NAME \"Master\""));

    const auto dawproject = exportAs (library, id, ExportFormat::dawProject);
    const auto project = test::projectDocument (dawproject.file);
    // Counts channels by role. Reading a role that did not occur creates an entry of 0, so a
    // missing master fails the comparison below without special handling.
    std::map<std::string, int> roles;
    for (const auto* channel : elementsOf (project, "Channel"))
        ++roles[attributeOf (channel, "role")];
    EXPECT_EQ (roles["master"], 1);
    EXPECT_EQ (roles["effect"], 2);
    EXPECT_EQ (elementsOf (project, "Send").size(), 6u);
    // The right number of sends could still point at the wrong channels. Each send's destination
    // is therefore looked up among the channel ids and must belong to a channel with the role
    // effect.
    for (const auto* send : elementsOf (project, "Send"))
    {
        bool toReturn = false;
        for (const auto* channel : elementsOf (project, "Channel"))
            toReturn = toReturn || (attributeOf (channel, "id") == attributeOf (send, "destination")
                                    && attributeOf (channel, "role") == "effect");
        EXPECT_TRUE (toReturn) << attributeOf (send, "destination");
    }
}

// Makes a round trip: a Live set is imported, exported as a Live set, and that file is imported
// again as a second project in the same library. The two projects are then compared as loaded from
// the database, so a loss in the writer or in the reader shows up here.
TEST (ProjectExportMixing, ALiveSetReadsBackWithItsSignatureAndClipColours)
{
    const auto file = test::fixtureFile ("ableton", "live9-patch-2-0point.als");
    if (test::fixtureMissing (file))
        GTEST_SKIP();
    ExportLibrary library;
    const auto id = library.store (file);
    ASSERT_NE (id, 0);
    Project source;
    ASSERT_EQ (loadProjectFromDatabase (library.db, id, source), "");

    const auto live = exportAs (library, id, ExportFormat::abletonLiveSet);
    // The written file is stored as a project of its own with its own id. The first project stays
    // untouched and remains the reference.
    const auto backId = library.store (live.file);
    ASSERT_NE (backId, 0);
    Project back;
    ASSERT_EQ (loadProjectFromDatabase (library.db, backId, back), "");
    // A set whose metre never changes reads back as one that never changes.
    EXPECT_EQ (back.timeSigAutomated, source.timeSigAutomated);
    EXPECT_EQ (back.timeSigNum, source.timeSigNum);
    EXPECT_EQ (back.timeSigDen, source.timeSigDen);

    // Gathers the distinct colours of arrangement clips that hold notes and have a colour. The
    // emptiness test has to come before front(), which is undefined on an empty vector. A set
    // drops order and repetition, so the comparison does not depend on how the clips are sorted.
    const auto colours = [] (const Project& project)
    {
        std::set<std::string> found;
        for (const auto& clip : project.clips)
            if (clip.placement == ClipPlacement::arrangement && clip.color && ! clip.contents.empty()
                && clip.contents.front().kind == ContentKind::notes)
                found.insert (*clip.color);
        return found;
    };
    const auto before = colours (source);
    // Guards the next line: with no colour at all, or one shared by every clip, equal sets would
    // prove little.
    EXPECT_GT (before.size(), 1u);
    EXPECT_EQ (colours (back), before);
}

// Losses noted at import are stored with the project, and this test checks that they reach the
// report of all five targets. The finding is put into the database by hand, so no real MPC project
// is needed.
TEST (ProjectExportMixing, WhatTheImportLeftOutReachesEveryReport)
{
    // An MPC 3 project's automation is noted at import; no export of it carries it.
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    // Turns the stored REAPER project into one that looks like an MPC import with a finding. The
    // update must come after the store and before the first export, since the reports are expected
    // to show it. The count of 276 is what appears in brackets in the item "Automation (276)".
    library.sql ("UPDATE projects SET source_format = 'mpc', import_findings = '[{\"code\":\"mpc3_automation_nicht_gelesen\","
                 "\"detail\":\"276 Automationspunkte\",\"count\":276}]' WHERE id = " + juce::String (id));
    for (const auto format : {ExportFormat::abletonLiveSet, ExportFormat::dawProject, ExportFormat::reaperProject,
                              ExportFormat::flStudioProject, ExportFormat::logicProProject})
    {
        SCOPED_TRACE (exportFormatName (format));
        const auto exported = exportAs (library, id, format);
        EXPECT_TRUE (reportNames (exported.report, "Automation (276)", "Left out when the project was imported"))
            << exported.report;
        // A loss that dates from the import still marks the export as having gaps, even for a
        // target that wrote everything it was given.
        EXPECT_TRUE (exported.result.withGaps);
    }
}

/** A REAPER VST2 state of parameter values: the pin words, then the values as floats. */
std::string reaperParameterState (const std::vector<float>& values)
{
    std::vector<std::uint8_t> bytes;
    // Appends a number as four bytes, lowest first, whatever the byte order of the machine that
    // runs the test.
    const auto word = [&bytes] (std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back ((std::uint8_t) (v >> (8 * i)));
    };
    for (const std::uint32_t w : {1919247213u, 0xFEED5EEFu, 1u, 0u, 0u, 0u})
        word (w);
    // This size depends on the number of values and must be adjusted if the layout changes. Three
    // parameters give 4 * 3 + 8 = 20.
    word (4 * (std::uint32_t) values.size() + 8);
    for (const std::uint32_t w : {0u, 0u, 0xDEADBEEFu, 0xDEADF00Du})
        word (w);
    for (const float v : values)
    {
        // memcpy takes the bits of the float without the undefined behaviour of a pointer cast.
        // For 0.5 the bits are 0x3F000000, which word writes as 00 00 00 3F.
        std::uint32_t bits = 0;
        std::memcpy (&bits, &v, 4);
        word (bits);
    }
    bytes.insert (bytes.end(), 6, 0);
    return base64Encode (bytes);
}

// One REAPER track with lanes of several kinds, plus three lanes of the master, goes to every
// target. A table holds for each target what its file must contain and which losses its report
// must name; the loop at the end checks both, and also that nothing is reported which was in fact
// written.
TEST (ProjectExportMixing, TheEnvelopesOfAReaperTrackReachEveryTargetOrItsReport)
{
    // Volume, pan, mute and the plugin's parameters go wherever the target has a place for them; every other
    // active lane is named. The master's lanes go to the target's master, where it has one.
    ExportLibrary library;
    // The width lane has no place in a target and yields the "Other track automation" line. Of the
    // three PARMENV lanes the first runs from 0 to 1, the second from 0 to 2, and the third has
    // ACT 0, so it is bypassed. The track has a MIDI item as well, so the lanes are not all that
    // it holds.
    const juce::String track = "<TRACK\nNAME Lead\n"
                               "<VOLENV2\nACT 1 -1\nVIS 1 1 1\nPT 0 1 0\nPT 2 0.5 0\n>\n"
                               "<PANENV2\nACT 1 -1\nPT 0 0 0\nPT 1 1 0\nPT 2 -1 0\nPT 3 0 1\n>\n"
                               "<WIDTHENV2\nACT 1 -1\nPT 0 1 0\n>\n"
                               "<MUTEENV\nACT 1 -1\nPT 0 1 1\nPT 2 0 1\n>\n"
                               "<FXCHAIN\nSHOW 0\nBYPASS 0 0 0\n<VST \"VST: ReaComp (Cockos)\" reacomp.dll 0 \"\" 1919247213<>\n"
                               + juce::String (reaperParameterState ({0.5f, 0.25f, 1.0f}))
                               + ">\nFLOATPOS 0 0 0 0\n"
                               "<PARMENV 0:Threshold 0 1 0.5\nACT 1 -1\nPT 0 0.25 0\nPT 4 0.75 0\n>\n"
                               "<PARMENV 1 0 2 0.5\nACT 1 -1\nPT 0 0.5 0\n>\n"
                               "<PARMENV 2 0 1 0.5\nACT 0 -1\nPT 0 0.5 0\n>\nWAK 0 0\n>\n"
                               "<ITEM\nPOSITION 0\nLENGTH 2\n<SOURCE MIDI\nHASDATA 1 960 QN\nE 0 90 3c 60\nE 960 80 3c 00\n>\n>\n>\n";
    // These blocks stand at project level, before the first TRACK, which is what makes them lanes
    // of the master. They are inserted right after the TEMPO line.
    const juce::String master = "<MASTERVOLENV2\nACT 1 -1\nPT 0 1 0\nPT 3 0.25 0\n>\n"
                                "<MASTER_PANENV2\nACT 1 -1\nPT 0 0.5 0\n>\n"
                                "<MASTERMUTEENV\nACT 1 -1\nPT 0 1 1\nPT 1 0 1\n>\n";
    const auto id = library.storeReaper ("song", test::reaperText ("TEMPO 120 4 4\n" + master, track));
    ASSERT_NE (id, 0);

    // Reduces the lanes of one track in a DAWproject file to a map from a readable name to its
    // points, for example volume to "0=1 4=0.5". A whole map can then be compared at once, so a
    // surplus lane of the track fails just as a missing one does.
    const auto dawprojectLanes = [] (const Exported& exported, const std::string& trackName)
    {
        const auto project = test::projectDocument (exported.file);
        const auto* lead = channelOf (project, trackName);
        EXPECT_NE (lead, nullptr) << trackName;
        // The EXPECT above records the failure but does not stop, so the null channel has to be
        // caught here. An ASSERT is not possible in a lambda that returns a value.
        if (lead == nullptr)
            return std::map<std::string, std::string> {};
        // Maps the element id of each plugin parameter to a name made from its parameterID, such
        // as "device 0". Lanes refer to the element id, which differs from the parameter's own
        // number.
        std::map<std::string, std::string> parameters;
        for (const auto* parameter : elementsOf (*lead, "RealParameter"))
            parameters[attributeOf (parameter, "id")] = "device " + attributeOf (parameter, "parameterID");
        std::map<std::string, std::string> lanes;
        for (const auto* points : elementsOf (project, "Points"))
        {
            const auto target = attributeOf (findChild (*points, "Target"), "parameter");
            // Joins the points as time=value, separated by spaces. Children other than Target are
            // taken as points whatever their element name, so the same code reads RealPoint and
            // BoolPoint lanes.
            std::string text;
            for (const auto& point : points->children)
                if (point.name != "Target")
                    text += (text.empty() ? "" : " ") + attributeOf (&point, "time") + "=" + attributeOf (&point, "value");
            // A lane is named by the element that its target id belongs to. Lanes of other tracks
            // match none of the branches and drop out, which lets the helper be used for Lead and
            // Master on the same file.
            if (target == attributeOf (findChild (*lead, "Volume"), "id"))
                lanes["volume"] = text;
            else if (target == attributeOf (findChild (*lead, "Pan"), "id"))
                lanes["pan"] = text;
            else if (target == attributeOf (findChild (*lead, "Mute"), "id"))
                lanes["mute"] = text;
            else if (parameters.count (target) != 0)
                lanes[parameters[target]] = text;
        }
        return lanes;
    };
    // One row of the table: the target, the checks on its file and what its report must say. The
    // two flags turn the report checks for plugin and master lanes around, so a target either
    // writes such a lane or names it.
    struct Case
    {
        ExportFormat format;
        // Returns nothing so that the lambdas can use ASSERT. A failed ASSERT leaves just the
        // lambda, and the report checks in the loop still run.
        std::function<void (const Exported&)> written;
        // The reasons that must be named for the item Lead. Losses of plugin and master lanes are
        // steered by the flags below.
        std::vector<const char*> reported;
        /** The plugin's lanes have a place in the target. */
        bool deviceLanes;
        /** The target has a master that takes the master's lanes. */
        bool masterLanes;
    };
    const std::vector<Case> cases {
        {ExportFormat::reaperProject,
         [] (const Exported& exported)
         {
             const auto lines = linesOf (exported.file);
             EXPECT_TRUE (hasLine (lines, "    <VOLENV2"));
             EXPECT_TRUE (hasLine (lines, "      PT 2 0.5 0"));
             EXPECT_TRUE (hasLine (lines, "    <PANENV2"));
             // Points go from REAPER to REAPER without conversion: time in seconds, pan value and
             // shape stay as they were. The following line ends in shape 1, so it also shows that
             // the shape is kept.
             EXPECT_TRUE (hasLine (lines, "      PT 2 -1 0"));
             EXPECT_TRUE (hasLine (lines, "      PT 3 0 1"));
             // Muted from second 2 on, as REAPER's mute lane says it: 1 sounds, 0 is muted.
             const auto mute = std::find (lines.begin(), lines.end(), "    <MUTEENV");
             ASSERT_NE (mute, lines.end());
             // The search begins at the mute lane's head, because the same line could stand in an
             // earlier lane. It shows that the point occurs at or after that lane.
             EXPECT_TRUE (std::find (mute, lines.end(), "      PT 2 0 1") != lines.end());
             // Each parameter lane follows its plugin, inside the chain, in the plugin's own range.
             const auto plugin = std::find_if (lines.begin(), lines.end(),
                                               [] (const std::string& line) { return line.rfind ("      <VST ", 0) == 0; });
             // Searching from the plugin onwards is what proves the order. If no plugin line is
             // found, the search begins at the end, finds nothing and stops at the ASSERT.
             const auto first = std::find (plugin, lines.end(), "      <PARMENV 0 0 1 0.5");
             ASSERT_NE (first, lines.end());
             // The first point stands six lines below the head of the lane, after its settings. A
             // change in the number of lines the writer puts before the points shifts these
             // offsets.
             EXPECT_EQ (*(first + 6), "        PT 0 0.25 0");
             EXPECT_EQ (*(first + 7), "        PT 4 0.75 0");
             // The source gives this parameter the range 0 to 2 and the point value 0.5. It is
             // written with the range 0 to 1, so the point becomes 0.5 / 2 = 0.25.
             const auto second = std::find (first, lines.end(), "      <PARMENV 1 0 1 0.5");
             ASSERT_NE (second, lines.end());
             EXPECT_EQ (*(second + 6), "        PT 0 0.25 0");
             // Two and not three, because the bypassed lane of parameter 2 is not written.
             EXPECT_EQ (linesStarting (lines, "      <PARMENV"), 2u);
             // The master's lanes at project level, under REAPER's own names for them.
             for (const auto* head : {"    <MASTERVOLENV2", "    <MASTERPANENV2", "    <MASTERMUTEENV"})
                 EXPECT_EQ (linesStarting (lines, head), 1u) << head;
             // The search for the point starts at the head of the lane, so an equal line further
             // up would not satisfy it.
             const auto masterVolume = std::find (lines.begin(), lines.end(), "    <MASTERVOLENV2");
             ASSERT_NE (masterVolume, lines.end());
             EXPECT_TRUE (std::find (masterVolume, lines.end(), "      PT 3 0.25 0") != lines.end());
             EXPECT_LT (masterVolume - lines.begin(),
                        std::find (lines.begin(), lines.end(), "  <TRACK") - lines.begin())
                 << "the master's lanes come before the tracks";
             EXPECT_EQ (linesStarting (lines, "  MASTER_VOLUME "), 1u);
             EXPECT_FALSE (hasLine (lines, "    NAME \"Master\"")) << "the master is no track of its own";
         },
         {"Other track automation was not exported"}, true, true},
        {ExportFormat::dawProject,
         [&] (const Exported& exported)
         {
             // Seconds become beats, doubled at 120 bpm: the volume point at second 2 stands at
             // beat 4 and the parameter point at second 4 at beat 8. Envelope pan turns round as
             // (1 - v) / 2, so 1 gives 0 and -1 gives 1, the opposite direction to VOLPAN. The
             // mute lane also flips, since REAPER's 1 means sounding and DAWproject's true means
             // muted.
             EXPECT_EQ (dawprojectLanes (exported, "Lead"),
                        (std::map<std::string, std::string> {{"pan", "0=0.5 2=0 4=1 6=0.5"},
                                                             {"volume", "0=1 4=0.5"},
                                                             {"mute", "0=false 4=true"},
                                                             {"device 0", "0=0.25 8=0.75"},
                                                             {"device 1", "0=0.25"}}));
             // The same conversions for the master: second 3 becomes beat 6, a pan of 0.5 becomes
             // (1 - 0.5) / 2 = 0.25, and the mute from second 1 starts at beat 2.
             EXPECT_EQ (dawprojectLanes (exported, "Master"),
                        (std::map<std::string, std::string> {{"volume", "0=1 6=0.25"}, {"pan", "0=0.25"},
                                                             {"mute", "0=false 2=true"}}));
             const auto project = test::projectDocument (exported.file);
             const auto* main = channelOf (project, "Master");
             ASSERT_NE (main, nullptr);
             EXPECT_EQ (attributeOf (main, "role"), "master");
             // The master takes the tracks' output instead of sitting beside them.
             EXPECT_EQ (attributeOf (channelOf (project, "Lead"), "destination"), attributeOf (main, "id"));
             // Lead and Master make two. A third track would mean that the master was written
             // twice.
             EXPECT_EQ (elementsOf (project, "Track").size(), 2u);
         },
         {"Other track automation was not exported"}, true, true},
        {ExportFormat::abletonLiveSet,
         [] (const Exported& exported)
         {
             const auto set = test::readLiveSet (exported.file);
             ASSERT_NE (set, nullptr);
             auto* liveSet = set->getChildByName ("LiveSet");
             // Volume, pan and mute of Lead. The plugin's lanes are not among them; for this
             // target they have to be named in the report, hence the false for deviceLanes in this
             // row.
             EXPECT_EQ (test::elementsNamed (*liveSet->getChildByName ("Tracks"), "AutomationEnvelope").size(), 3u);
             // Each of the master's lanes points at a mixer value of Live's master.
             auto* main = liveSet->getChildByName ("MasterTrack");
             ASSERT_NE (main, nullptr);
             // Collects the ids by which automation can address the master's volume, pan and
             // Speaker, the switch that carries mute. A set of three shows that the targets exist
             // and that their ids differ; otherwise two lanes could move the same control
             // unnoticed.
             std::set<juce::String> mixerTargets;
             for (const auto* path : {"DeviceChain/Mixer/Volume/AutomationTarget", "DeviceChain/Mixer/Pan/AutomationTarget",
                                      "DeviceChain/Mixer/Speaker/AutomationTarget"})
                 if (const auto* target = findXmlPath (main, path))
                     mixerTargets.insert (target->getStringAttribute ("Id"));
             EXPECT_EQ (mixerTargets.size(), 3u);
             // Keeps the envelopes that point at one of the three ids and passes over others the
             // master may hold. Equality with mixerTargets then means that no control is left
             // without its lane.
             std::set<juce::String> pointed;
             for (auto* envelope : test::elementsNamed (*main, "AutomationEnvelope"))
                 if (const auto* pointee = findXmlPath (envelope, "EnvelopeTarget/PointeeId"))
                     if (mixerTargets.count (pointee->getStringAttribute ("Value")) != 0)
                         pointed.insert (pointee->getStringAttribute ("Value"));
             EXPECT_EQ (pointed, mixerTargets);
         },
         {"Other track automation was not exported"}, false, true},
        {ExportFormat::flStudioProject, [] (const Exported&) {},
         {"Volume automation was not exported", "Pan automation was not exported", "Mute automation was not exported",
          "Other track automation was not exported"},
         false, false},
        {ExportFormat::logicProProject, [] (const Exported&) {},
         {"Volume automation was not exported", "Pan automation was not exported", "Mute automation was not exported",
          "Other track automation was not exported"},
         false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (exportFormatName (c.format));
        const auto exported = exportAs (library, id, c.format);
        c.written (exported);
        for (const auto* reason : c.reported)
            EXPECT_TRUE (reportNames (exported.report, "Lead", reason)) << reason << "\n" << exported.report;
        // Names a plugin lane by track, device and parameter index. The equality demands the line
        // where the target has no place for the lane and forbids it where the lane was written.
        for (const auto* lane : {"Lead / VST: ReaComp (Cockos) #0", "Lead / VST: ReaComp (Cockos) #1"})
            EXPECT_EQ (reportNames (exported.report, lane, "Device parameter automation was not exported"),
                       ! c.deviceLanes)
                << lane << "\n" << exported.report;
        // Bypassed lanes play nothing and are no loss, and what the export names itself is not said twice.
        EXPECT_FALSE (exported.report.contains ("#2")) << exported.report;
        // The import may have noted these lanes as well. Since the export accounts for them
        // itself, a second line from the import would report one loss twice.
        EXPECT_FALSE (exported.report.contains ("Left out when the project was imported"));
        EXPECT_FALSE (exported.report.contains ("Curved stretches"));
        // Expected just for the two targets without a master, where the master's three lanes have
        // no channel to go to.
        EXPECT_EQ (reportNames (exported.report, "Master", "Automation of a mixer channel was not exported"), ! c.masterLanes)
            << exported.report;
        // The counterpart to the reported reasons: a target that writes volume, pan and mute must
        // not also call them lost.
        if (c.format != ExportFormat::flStudioProject && c.format != ExportFormat::logicProProject)
        {
            for (const auto* lane : {"Volume", "Pan", "Mute"})
            {
                EXPECT_FALSE (reportNames (exported.report, "Lead", juce::String (lane) + " automation was not exported"))
                    << lane;
            }
        }
    }
}

// Deals with fixed mixer values read from a REAPER source: master volume and pan, a track's own
// volume and a send. The volume lane is there to show that dropping it leaves the static 0.7 in
// place.
TEST (ProjectExportMixing, TheMasterReceivesAndStaticVolumeOfAReaperProjectReachEveryTarget)
{
    // The master at half volume, panned to 0.25 of the right; Lead sends into the bus Verb, which takes it
    // with an AUXRECV line; Lead's volume lane is fader-scaled, which no export carries, beside VOLPAN 0.7.
    ExportLibrary library;
    // The AUXRECV stands in Verb, but its first number, 0, makes Lead the sender. VOLTYPE 1 marks
    // the lane as fader-scaled, which is why its points have values such as 716.2 and not linear
    // gains.
    const juce::String tracks = "<TRACK\nNAME Lead\nVOLPAN 0.7 0 -1 -1 1\n"
                                "<VOLENV2\nACT 1 -1\nVIS 1 1 1\nVOLTYPE 1\nPT 0 716.2 0\nPT 2 400 0\n>\n"
                                "<ITEM\nPOSITION 0\nLENGTH 2\n<SOURCE MIDI\nHASDATA 1 960 QN\nE 0 90 3c 60\nE 960 80 3c 00\n>\n>\n>\n"
                                "<TRACK\nNAME Verb\nVOLPAN 1 0 -1 -1 1\nAUXRECV 0 0 0.5 -0.5 0 0 0 0 0 -1:U 0 -1 ''\n"
                                "<ITEM\nPOSITION 0\nLENGTH 2\n<SOURCE MIDI\nHASDATA 1 960 QN\nE 0 90 40 60\nE 960 80 40 00\n>\n>\n>\n";
    const auto id = library.storeReaper ("mix", test::reaperText ("TEMPO 120 4 4\nMASTER_VOLUME 0.5 0.25 -1 -1 1", tracks));
    ASSERT_NE (id, 0);

    for (const auto format : {ExportFormat::reaperProject, ExportFormat::dawProject, ExportFormat::abletonLiveSet,
                              ExportFormat::flStudioProject, ExportFormat::logicProProject})
    {
        SCOPED_TRACE (exportFormatName (format));
        const auto exported = exportAs (library, id, format);
        // The envelope is named as left out; the static volume is the file's, not a default.
        EXPECT_TRUE (reportNames (exported.report, "Lead", "Volume automation was not exported")) << exported.report;
        // The lane is lost but the volume beside it is known. A report that spoke of an unknown
        // value would mean that 0.7 had been thrown away together with the lane.
        EXPECT_FALSE (exported.report.contains ("because the value is unknown")) << exported.report;
        switch (format)
        {
        case ExportFormat::reaperProject:
        {
            const auto lines = linesOf (exported.file);
            EXPECT_TRUE (hasLine (lines, "  MASTER_VOLUME 0.5 0.25 -1 -1 1"));
            EXPECT_TRUE (hasLine (lines, "    VOLPAN 0.7 0 -1 -1 1"));
            EXPECT_TRUE (hasLine (lines, "    AUXRECV 0 0 0.5 -0.5 0 0 0 0 0 -1:U 0 -1 ''"));
            // Read again, the written project gives the same master, send and volume.
            juce::MemoryBlock bytes;
            ASSERT_TRUE (exported.file.loadFileAsData (bytes));
            // Uses the same kind of reading that an export applies to a source file, so writer and
            // reader are checked against each other.
            const auto again = reaperSourceMixing (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
            // The map holds pointers into again.tracks, so again must not be changed or moved
            // while the map is used. The count checks come first because the index operator would
            // add a null pointer for a key that is missing.
            std::map<std::string, const SourceTrackMixing*> byKey;
            for (const auto& track : again.tracks)
                byKey[track.key] = &track;
            ASSERT_EQ (byKey.count ("reaper_master"), 1u);
            EXPECT_EQ (byKey["reaper_master"]->volume, 0.5);
            // Pan is held between 0 and 1 here: REAPER's 0.25 gives (0.25 + 1) / 2 = 0.625.
            EXPECT_EQ (byKey["reaper_master"]->pan, 0.625);
            ASSERT_EQ (byKey.count ("reaper_track_0"), 1u);
            EXPECT_EQ (byKey["reaper_track_0"]->volume, 0.7);
            ASSERT_EQ (byKey["reaper_track_0"]->sends.size(), 1u);
            // After reading, the send belongs to the track it comes from, although the file keeps
            // it as a receive at its destination. That turns track 0 into the owner and track 1
            // into the destination.
            EXPECT_EQ (byKey["reaper_track_0"]->sends[0].destination, "reaper_track_1");
            EXPECT_EQ (byKey["reaper_track_0"]->sends[0].volume, 0.5);
            // The send's pan follows the same rule as the channel's: (-0.5 + 1) / 2 = 0.25.
            EXPECT_EQ (byKey["reaper_track_0"]->sends[0].pan, 0.25);
            break;
        }
        case ExportFormat::dawProject:
        {
            const auto project = test::projectDocument (exported.file);
            const auto* master = channelOf (project, "Master");
            const auto* lead = channelOf (project, "Lead");
            const auto* verb = channelOf (project, "Verb");
            ASSERT_TRUE (master != nullptr && lead != nullptr && verb != nullptr);
            EXPECT_EQ (attributeOf (master, "role"), "master");
            EXPECT_EQ (attributeOf (findChild (*master, "Volume"), "value"), "0.5");
            // DAWproject takes the normalized value as it is, whereas the Live set below goes back
            // to a pan from -1 to 1 and shows 0.25.
            EXPECT_EQ (attributeOf (findChild (*master, "Pan"), "value"), "0.625");
            EXPECT_EQ (attributeOf (findChild (*lead, "Volume"), "value"), "0.7");
            const auto sends = elementsOf (*lead, "Send");
            ASSERT_EQ (sends.size(), 1u);
            EXPECT_EQ (attributeOf (sends[0], "destination"), attributeOf (verb, "id"));
            EXPECT_EQ (attributeOf (findChild (*sends[0], "Volume"), "value"), "0.5");
            if (test::dawprojectCheckersPresent())
                test::expectValidDawproject (exported.file);
            break;
        }
        case ExportFormat::abletonLiveSet:
        {
            const auto set = test::readLiveSet (exported.file);
            ASSERT_NE (set, nullptr);
            auto* liveSet = set->getChildByName ("LiveSet");
            auto* main = liveSet->getChildByName ("MasterTrack");
            EXPECT_EQ (test::valueAt (main, "DeviceChain/Mixer/Volume/Manual"), "0.5");
            EXPECT_EQ (test::valueAt (main, "DeviceChain/Mixer/Pan/Manual"), "0.25");
            std::vector<juce::String> volumes;
            for (auto* track : test::elementsNamed (*liveSet->getChildByName ("Tracks"), "MidiTrack"))
                volumes.push_back (test::valueAt (track, "DeviceChain/Mixer/Volume/Manual"));
            // In track order: Lead with its static 0.7, then Verb with 1. Lead at 1 would mean
            // that the default had replaced the file's value.
            EXPECT_EQ (volumes, (std::vector<juce::String> {"0.7", "1"}));
            EXPECT_TRUE (reportNames (exported.report, sendItem ("Lead", "Verb"), "Send was not exported")) << exported.report;
            break;
        }
        // FL Studio and Logic Pro. Neither export has a place for the master's volume and pan, so
        // the channel itself is named as lost beside the send.
        default:
            EXPECT_TRUE (reportNames (exported.report, sendItem ("Lead", "Verb"), "Send was not exported")) << exported.report;
            EXPECT_TRUE (reportNames (exported.report, "Master", "Mixer channel was not exported")) << exported.report;
            break;
        }
    }
}

} // namespace sarnik

namespace sarnik
{
// Uses a project without notes or clips, so automation lanes are all that can be counted as
// written. A count that left lanes out would tell the user that nothing was exported, although the
// file holds three of them.
TEST (ProjectExportMixing, AWrittenLaneIsAWrittenItemOfTheReport)
{
    ExportLibrary library;
    const auto id = storeDawproject (library, "lanes", lanesOnlyProject);
    ASSERT_NE (id, 0);
    const struct
    {
        ExportFormat format;
        int lanes;
    } cases[] = {
        {ExportFormat::reaperProject, 3},
        {ExportFormat::dawProject, 3},
        {ExportFormat::abletonLiveSet, 3},
        // These carry no automation and name each lane as left out.
        {ExportFormat::flStudioProject, 0},
        {ExportFormat::logicProProject, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (exportFormatName (c.format));
        const auto exported = exportAs (library, id, c.format);
        // Three lanes, for volume, pan and mute, give a count of 3 where the target writes them
        // and 0 where it does not.
        EXPECT_EQ (exported.result.writtenItems, c.lanes);
        const auto summary = reportLinesAfter (exported.report, "Summary");
        EXPECT_TRUE (summary.contains ("Written items: " + juce::String (c.lanes))) << exported.report;
        // The line with the lane count must be present for targets that write lanes and absent for
        // the others.
        EXPECT_EQ (summary.contains ("Automation lanes: 3"), c.lanes == 3) << exported.report;
        if (c.lanes == 0)
        {
            EXPECT_TRUE (reportNames (exported.report, "Pad", "Pan automation was not exported")) << exported.report;
        }
    }
}

// Checks the wording of the report for lost plugin lanes. An item reads track, device, parameter,
// as in "Master / AutoFilter / On", so the user can find the lane again in the source project.
TEST (ProjectExportMixing, LanesLeftOutAreNamedByTrackDeviceAndParameter)
{
    // Live sets whose devices are automated, on tracks and on the master; a Live 8 set names its tracks
    // by their user names only. The devices are named as the library's device list names them.
    const struct
    {
        const char* fixture;
        // Must be listed in case-sensitive order, as the found items are sorted that way: "Master"
        // comes before "funk samp2". The doubled entry in the Live 8 row stands for two lanes that
        // share one name, and both must be reported.
        juce::StringArray items;
    } cases[] = {
        {"live9-patch-2-0point.als",
         {"1-offline panda rack / Sampler / Volume", "3-Audio / Reverb / MixDirect", "Master / AutoFilter / On",
          "funk samp2 / AutoFilter / Cutoff", "funk samp2 / AutoFilter / FilterType",
          "junio chords / AutoFilter / Cutoff"}},
        {"live8-patch-markers-auto.als", {"pad / Compressor / On", "pad / Compressor / On"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fixture);
        const auto file = test::fixtureFile ("ableton", c.fixture);
        // Skipping returns from the test function, so a missing fixture also ends the cases that
        // follow it.
        if (test::fixtureMissing (file))
            GTEST_SKIP();
        ExportLibrary library;
        const auto id = library.store (file);
        ASSERT_NE (id, 0);
        const auto exported = exportAs (library, id, ExportFormat::reaperProject);
        juce::StringArray items;
        for (const auto& [item, reason] : omissionLines (exported.report))
            if (reason == "Device parameter automation was not exported")
                items.add (item);
        // The argument false means that case is not ignored. Sorting makes the comparison
        // independent of the order in which the report lists the lanes, while duplicates stay.
        items.sort (false);
        EXPECT_EQ (items, c.items) << exported.report;
    }
}

// A send that returns to its own track is left out for a reason of its own. The test asks for that
// reason and rules out the more general one, which would wrongly say that the target track does
// not exist.
TEST (ProjectExportMixing, ASendOfAnEffectTrackToItselfIsSaidToGoToItsOwnTrack)
{
    // Bitwig writes a send on each effect track that aims at that same track.
    const auto file = test::fixtureFile ("dawproject", "note-regions.dawproject");
    if (test::fixtureMissing (file))
        GTEST_SKIP();
    ExportLibrary library;
    const auto id = library.store (file);
    ASSERT_NE (id, 0);
    for (const auto format : {ExportFormat::reaperProject, ExportFormat::dawProject})
    {
        SCOPED_TRACE (exportFormatName (format));
        const auto exported = exportAs (library, id, format);
        EXPECT_TRUE (reportNames (exported.report, sendItem ("FX 1", "FX 1"), "Send was not exported because it goes to its own track"))
            << exported.report;
        for (const auto& [item, reason] : omissionLines (exported.report))
            EXPECT_NE (reason, "Send was not exported because its target is not a track in the project") << item;
    }
}
} // namespace sarnik

namespace sarnik
{
namespace
{
/** Per track name of a REAPER project, its AUXRECV lines as the name of the
    track each comes from and the tokens after that track's index. */
std::map<std::string, std::vector<std::vector<std::string>>> receivesByTrack (const std::string& text)
{
    std::map<std::string, std::vector<std::vector<std::string>>> receives;
    // Goes through the REAPER reader and not through text lines, so source and export may differ
    // in indent and layout and still compare equal.
    const auto parsed = parseReaperProject (text.data(), text.size());
    EXPECT_TRUE (parsed.project.has_value()) << parsed.error;
    if (! parsed.project)
        return receives;
    // The position in this list is the number that an AUXRECV line uses for its sender, so the
    // tracks have to be collected in file order before a receive can be resolved.
    std::vector<const ReaperNode*> tracks;
    for (const auto& child : parsed.project->root.children)
        if (child.name == "TRACK")
            tracks.push_back (&child);
    const auto nameOf = [] (const ReaperNode* track)
    {
        const auto* name = track->child ("NAME");
        return name != nullptr && ! name->tokens.empty() ? std::string (name->tokens[0]) : std::string ("?");
    };
    for (const auto* track : tracks)
        for (const auto* line : track->childrenNamed ("AUXRECV"))
        {
            std::vector<std::string> fields;
            const auto source = line->tokens.empty() ? std::string () : std::string (line->tokens[0]);
            // A receive without fields counts as coming from track 0. Text that is not a number
            // makes stoul throw, which gtest reports as a failure.
            const auto index = (std::size_t) std::stoul (source.empty() ? std::string ("0") : source);
            // The index is replaced by a name, so the comparison asks for the same sender and not
            // the same number. An index past the last track gives "?" instead of reading out of
            // range.
            fields.push_back (index < tracks.size() ? nameOf (tracks[index]) : "?");
            // The remaining fields stay text and are compared exactly; 0.35 written as 0.350 would
            // count as a difference.
            for (std::size_t i = 1; i < line->tokens.size(); ++i)
                fields.emplace_back (line->tokens[i]);
            receives[nameOf (track)].push_back (std::move (fields));
        }
    return receives;
}
} // namespace

// Gives five receives an unusual routing and checks that the REAPER export returns them field by
// field. The DAWproject export writes what a Send can express and names the rest one by one, and
// the other three targets name each send as a whole.
TEST (ProjectExportMixing, AReaperReceiveKeepsItsRoutingOrEachTargetNamesWhatItLost)
{
    // Three MIDI-only receives into an instrument track, and into a bus a stereo receive before the fader with
    // its phase inverted, its own pan law and no MIDI, and a muted mono receive of channel 3 into channel 1
    // before the effects, summed to mono. Two follow automation modes of their own. The master is muted.
    const juce::String notes = "<ITEM\nPOSITION 0\nLENGTH 1\n<SOURCE MIDI\nHASDATA 1 960 QN\nE 0 90 3c 60\nE 480 80 3c 00\n>\n>\n";
    // The -1 in the eighth field means that no audio is sent, which makes the three receives of
    // Synth MIDI-only. In the receive from Pad to Verb, 1026 is 1024 for mono plus 2, the third
    // channel counted from zero, and 1024 is mono with channel 0, the first.
    const juce::String tracks = "<TRACK\nNAME Keys\n" + notes + ">\n<TRACK\nNAME Pad\n" + notes + ">\n<TRACK\nNAME Bass\n"
                                + notes + ">\n"
                                "<TRACK\nNAME Synth\n"
                                "AUXRECV 0 0 1 0 0 0 0 -1 0 -1:U 1 -1 ''\n"
                                "AUXRECV 1 0 0.5 0.5 0 0 0 -1 0 -1:U 34 2 ''\n"
                                "AUXRECV 2 3 0.8 -0.25 1 0 0 -1 0 -1:U 35 -1 ''\n"
                                + notes + ">\n"
                                "<TRACK\nNAME Verb\n"
                                "AUXRECV 0 3 0.35 -0.3 0 0 1 0 0 0.5:U 31 -1 ''\n"
                                "AUXRECV 1 1 0.7 0.37 1 1 0 1026 1024 -1:U 0 1 Hall\n"
                                + notes + ">\n";
    const auto source = test::reaperText ("TEMPO 120 4 4\nMASTERMUTESOLO 1", tracks);
    ExportLibrary library;
    const auto id = library.storeReaper ("routes", source);
    ASSERT_NE (id, 0);
    const auto sourceReceives = receivesByTrack (source.toStdString());
    // Fatal checks on the source itself. If the parser found fewer receives, comparing the export
    // with it could pass on incomplete data.
    ASSERT_EQ (sourceReceives.at ("Synth").size(), 3u);
    ASSERT_EQ (sourceReceives.at ("Verb").size(), 2u);

    // The order matters, since item picks from this list by index: 0 to 2 are the sends into
    // Synth, 3 and 4 the ones into Verb.
    const juce::StringArray sends {sendItem ("Keys", "Synth"), sendItem ("Pad", "Synth"), sendItem ("Bass", "Synth"),
                                   sendItem ("Keys", "Verb"), sendItem ("Pad", "Verb")};
    const auto item = [&] (int index) { return sends[index]; };
    struct Case
    {
        ExportFormat format;
        std::function<void (const Exported&)> written;
        /** The report's lines of what was left out that name a send or the master. */
        std::multiset<std::pair<juce::String, juce::String>> reported;
    };
    // Builds the expected losses of a target that holds neither sends nor a mute of the master:
    // five lines for the sends and one for the master, six in total, added to whatever is passed
    // in.
    const auto everySendLost = [&] (std::multiset<std::pair<juce::String, juce::String>> lines)
    {
        for (const auto& send : sends)
            lines.insert ({send, "Send was not exported"});
        lines.insert ({"Master", "Mute was not exported"});
        return lines;
    };
    const std::vector<Case> cases {
        {ExportFormat::reaperProject,
         [&] (const Exported& exported)
         {
             const auto text = exported.file.loadFileAsString().toStdString();
             // Every field of every receive as the source has it, from the same tracks.
             const auto written = receivesByTrack (text);
             // Both sides passed through receivesByTrack, so senders are compared by name and the
             // fields as text. A writer that put a default in place of an unusual value fails
             // here.
             EXPECT_EQ (written, sourceReceives);
             EXPECT_TRUE (hasLine (linesOf (exported.file), "  MASTERMUTESOLO 1"));
         },
         {}},
        {ExportFormat::dawProject,
         [&] (const Exported& exported)
         {
             const auto project = test::projectDocument (exported.file);
             const auto* verb = channelOf (project, "Verb");
             const auto* keys = channelOf (project, "Keys");
             const auto* pad = channelOf (project, "Pad");
             ASSERT_TRUE (verb != nullptr && keys != nullptr && pad != nullptr);
             // Only the two receives that carry audio are Sends; MIDI has no Send.
             EXPECT_EQ (elementsOf (project, "Send").size(), 2u);
             const auto keysSends = elementsOf (*keys, "Send");
             const auto padSends = elementsOf (*pad, "Send");
             ASSERT_EQ (keysSends.size(), 1u);
             ASSERT_EQ (padSends.size(), 1u);
             EXPECT_EQ (attributeOf (keysSends[0], "destination"), attributeOf (verb, "id"));
             // Mode 3 is a send before the fader, which DAWproject calls pre. The volume of 0.35
             // is taken as it is, and the pan gives the same number by chance: (-0.3 + 1) / 2 =
             // 0.35.
             EXPECT_EQ (attributeOf (keysSends[0], "type"), "pre");
             EXPECT_EQ (attributeOf (findChild (*keysSends[0], "Volume"), "value"), "0.35");
             EXPECT_EQ (attributeOf (findChild (*keysSends[0], "Pan"), "value"), "0.35");
             // Enable is the reverse of the receive's mute field: 0 for Keys gives true, and 1 for
             // Pad gives false further down.
             EXPECT_EQ (attributeOf (findChild (*keysSends[0], "Enable"), "value"), "true");
             EXPECT_EQ (attributeOf (padSends[0], "name"), "Hall");
             // Pad's receive is taken before the effects, mode 1. The closest type is pre, so the
             // difference has to be named in the report, as the expected lines below show.
             EXPECT_EQ (attributeOf (padSends[0], "type"), "pre");
             EXPECT_EQ (attributeOf (findChild (*padSends[0], "Volume"), "value"), "0.7");
             EXPECT_EQ (attributeOf (findChild (*padSends[0], "Enable"), "value"), "false");
             // The master is muted.
             const auto* master = channelOf (project, "Master");
             ASSERT_NE (master, nullptr);
             EXPECT_EQ (attributeOf (master, "role"), "master");
             EXPECT_EQ (attributeOf (findChild (*master, "Mute"), "value"), "true");
             if (test::dawprojectCheckersPresent())
                 test::expectValidDawproject (exported.file);
         },
         {{item (0), "Send was not exported because it carries only MIDI"},
          {item (1), "Send was not exported because it carries only MIDI"},
          {item (2), "Send was not exported because it carries only MIDI"},
          {item (3), "Send was written without its phase inversion"},
          {item (3), "Send was written without its own pan law"},
          {item (4), "Send was written after the track's effects, not before them"},
          {item (4), "Send was written without its mono sum"},
          {item (4), "Send was written from and to the first two channels instead of its own"},
          {item (4), "Send was written without its MIDI"}}},
        {ExportFormat::abletonLiveSet, [] (const Exported&) {}, everySendLost ({})},
        {ExportFormat::flStudioProject, [] (const Exported&) {}, everySendLost ({})},
        {ExportFormat::logicProProject, [] (const Exported&) {}, everySendLost ({})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (exportFormatName (c.format));
        const auto exported = exportAs (library, id, c.format);
        c.written (exported);
        // A multiset compares without regard to order but still counts repeated lines. One send
        // may appear several times, once for each property it lost; Pad to Verb has four such
        // lines.
        std::multiset<std::pair<juce::String, juce::String>> reported;
        // Keeps the lines about sends, known by their arrow, and those about the master. Other
        // losses, such as those of notes or instruments, are outside this comparison.
        for (const auto& [what, reason] : omissionLines (exported.report))
            if (what.contains (juce::String::fromUTF8 ("\xE2\x86\x92")) || what == "Master")
                reported.insert ({what, reason});
        // Equality also fails on a surplus line, so a target that carries a property must not name
        // it as lost.
        EXPECT_EQ (reported, c.reported) << exported.report;
    }
}

// Two values that pack several facts into one number must come back whole from REAPER. For the
// other targets the master's mute and solo are followed separately, because a target may hold one
// and not the other.
TEST (ProjectExportMixing, AMutedSoloedMasterAndAReceiveWithoutMidiKeepEveryBitOrAreNamed)
{
    // REAPER keeps the master's mute and solo in one number, and a receive without MIDI (source
    // channel 31) keeps its destination channel and buses above it for when MIDI is switched on.
    const juce::String notes = "<ITEM\nPOSITION 0\nLENGTH 1\n<SOURCE MIDI\nHASDATA 1 960 QN\nE 0 90 3c 60\nE 480 80 3c 00\n>\n>\n";
    // 4177951 is 31 in the lowest five bits plus 4177920 above them. A writer that noticed the 31
    // and wrote just that would drop the upper bits, and the comparison of fields would fail.
    const juce::String tracks = "<TRACK\nNAME Keys\n" + notes + ">\n<TRACK\nNAME Verb\n"
                                "AUXRECV 0 0 1 0 0 0 0 0 0 -1:U 4177951 -1 ''\n" + notes + ">\n";
    // In the number 3 the 1 stands for mute, as in the test before, and the 2 for solo.
    const auto source = test::reaperText ("TEMPO 120 4 4\nMASTERMUTESOLO 3", tracks);
    ExportLibrary library;
    const auto id = library.storeReaper ("flags", source);
    ASSERT_NE (id, 0);

    const auto reaper = exportAs (library, id, ExportFormat::reaperProject);
    EXPECT_EQ (receivesByTrack (reaper.file.loadFileAsString().toStdString()), receivesByTrack (source.toStdString()));
    EXPECT_TRUE (hasLine (linesOf (reaper.file), "  MASTERMUTESOLO 3")) << reaper.file.loadFileAsString();

    const auto dawproject = exportAs (library, id, ExportFormat::dawProject);
    const auto project = test::projectDocument (dawproject.file);
    const auto* master = channelOf (project, "Master");
    ASSERT_NE (master, nullptr);
    // DAWproject keeps the two flags in different places: mute is a child element with a value,
    // solo an attribute of the channel itself.
    EXPECT_EQ (attributeOf (findChild (*master, "Mute"), "value"), "true");
    EXPECT_EQ (attributeOf (master, "solo"), "true");
    if (test::dawprojectCheckersPresent())
        test::expectValidDawproject (dawproject.file);

    // The targets that hold no solo of the master, or no master at all, name both flags.
    for (const auto format : {ExportFormat::abletonLiveSet, ExportFormat::flStudioProject, ExportFormat::logicProProject})
    {
        SCOPED_TRACE (exportFormatName (format));
        const auto exported = exportAs (library, id, format);
        std::multiset<std::pair<juce::String, juce::String>> master;
        for (const auto& line : omissionLines (exported.report))
            if (line.first == "Master")
                master.insert (line);
        // Two separate lines are expected and no third one for the master, so neither flag may
        // stand in for the other.
        EXPECT_EQ (master, (std::multiset<std::pair<juce::String, juce::String>> {{"Master", "Mute was not exported"},
                                                                                 {"Master", "Solo was not exported"}}))
            << exported.report;
    }
}

namespace
{
/** A Live MIDI track with one arrangement clip of one note: its mixer, and what the clip holds beside the note. */
std::string liveMidiTrack (int index, const std::string& name, const std::string& mixer, const std::string& clipExtra = {})
{
    // The index serves as the track's id and must differ between the tracks of one set. clipExtra
    // goes inside the MidiClip, before its notes, which is where a clip's envelopes belong; left
    // empty, it gives a plain clip of eight beats with one note.
    return "<MidiTrack Id=\"" + std::to_string (index) + "\"><TrackGroupId Value=\"-1\"/><Name><EffectiveName Value=\"" + name
           + "\"/></Name><DeviceChain><Mixer>" + mixer
           + "</Mixer><MainSequencer><ClipTimeable><ArrangerAutomation><Events><MidiClip Id=\"0\" Time=\"0\">"
             "<CurrentStart Value=\"0\"/><CurrentEnd Value=\"8\"/><Disabled Value=\"false\"/>"
           + clipExtra
           + "<Notes><KeyTracks><KeyTrack><Notes><MidiNoteEvent Time=\"0\" Duration=\"1\" Velocity=\"100\"/></Notes>"
             "<MidiKey Value=\"60\"/></KeyTrack></KeyTracks></Notes></MidiClip></Events></ArrangerAutomation>"
             "</ClipTimeable></MainSequencer></DeviceChain></MidiTrack>";
}

// Writes a mixer parameter with its fixed value and two ids: target for automation and target + 1
// for modulation. Callers therefore number in steps of two, such as 100 for the volume and 102 for
// the pan. Events passed in become the parameter's own arrangement automation, and without them
// the element is left out.
std::string liveParameter (const char* name, const char* manual, int target, const std::string& ownEvents = {})
{
    return std::string ("<") + name + ">" + (ownEvents.empty() ? "" : "<ArrangerAutomation><Events>" + ownEvents + "</Events></ArrangerAutomation>")
           + "<Manual Value=\"" + manual + "\"/><AutomationTarget Id=\"" + std::to_string (target)
           + "\"/><ModulationTarget Id=\"" + std::to_string (target + 1) + "\"/></" + name + ">";
}

// Builds a complete set around the given tracks, compresses it with gzip as Live sets are, and
// imports it. The master takes the ids 8 and 10 to 13, so tracks have to use others. The root
// attributes state the Live version, which decides where the automation of a set is kept.
std::int64_t storeLiveSet (ExportLibrary& library, const char* name, const std::string& tracks, const char* rootAttributes)
{
    const auto set = test::liveSetText ("<Tracks>" + tracks
                                            + "</Tracks><MasterTrack><DeviceChain><Mixer>" + liveParameter ("Volume", "1", 10)
                                            + liveParameter ("Pan", "0", 12) + "<Tempo><Manual Value=\"120\"/><AutomationTarget "
                                              "Id=\"8\"/></Tempo></Mixer></DeviceChain></MasterTrack>",
                                        rootAttributes);
    const auto file = library.sources().getChildFile (juce::String (name) + ".als");
    const auto packed = test::gzipBytes (set);
    EXPECT_TRUE (file.replaceWithData (packed.data(), packed.size()));
    return library.store (file);
}

/** The volume each target's written file holds for the track: its static value and whether a lane moves it. */
struct WrittenVolume
{
    // The text as it stands in the file, without rounding through a number. It stays empty when
    // the track was not found.
    std::string value;
    // True when automation in the file is aimed at this track's volume, not merely when the track
    // has some lane.
    bool lane = false;
};

// Answers the same question for three file formats, so the test can compare them alike. For the
// formats it has no branch for it returns the empty default, and the test calls it just for the
// three targets that write lanes.
WrittenVolume writtenVolume (const Exported& exported, ExportFormat format, const std::string& trackName)
{
    WrittenVolume written;
    if (format == ExportFormat::reaperProject)
    {
        // REAPER line by line: the track's VOLPAN and a VOLENV2 block before its next TRACK.
        const auto lines = linesOf (exported.file);
        // REAPER text may hold a name with or without quotes, so the quoted form is tried first
        // and the plain one after it.
        auto at = std::find (lines.begin(), lines.end(), "    NAME \"" + trackName + "\"");
        if (at == lines.end())
            at = std::find (lines.begin(), lines.end(), "    NAME " + trackName);
        // Starts at the track's name and stops at the next track head, so a volume or an envelope
        // of the following track is not taken for this one.
        for (; at != lines.end() && *at != "  <TRACK"; ++at)
        {
            // Takes the first number after the keyword: "    VOLPAN 0.25 0 -1 -1 1" gives 0.25.
            // The fields after it are pan and further settings.
            if (at->rfind ("    VOLPAN ", 0) == 0)
                written.value = juce::String (*at).fromFirstOccurrenceOf ("VOLPAN ", false, false).upToFirstOccurrenceOf (" ", false, false).toStdString();
            written.lane = written.lane || *at == "    <VOLENV2";
        }
    }
    else if (format == ExportFormat::abletonLiveSet)
    {
        const auto set = test::readLiveSet (exported.file);
        if (set == nullptr)
            return written;
        for (auto* track : test::elementsNamed (*set->getChildByName ("LiveSet")->getChildByName ("Tracks"), "MidiTrack"))
        {
            if (test::valueAt (track, "Name/EffectiveName") != juce::String (trackName))
                continue;
            written.value = test::valueAt (track, "DeviceChain/Mixer/Volume/Manual").toStdString();
            // Live links an envelope to a control by id. The lane counts when its PointeeId equals
            // the id of the volume's AutomationTarget, so envelopes of pan or of a device are told
            // apart from it.
            const auto* target = findXmlPath (track, "DeviceChain/Mixer/Volume/AutomationTarget");
            for (auto* envelope : test::elementsNamed (*track, "AutomationEnvelope"))
                if (const auto* pointee = findXmlPath (envelope, "EnvelopeTarget/PointeeId"); pointee != nullptr && target != nullptr)
                    written.lane = written.lane || pointee->getStringAttribute ("Value") == target->getStringAttribute ("Id");
        }
    }
    else if (format == ExportFormat::dawProject)
    {
        const auto project = test::projectDocument (exported.file);
        if (const auto* channel = channelOf (project, trackName))
        {
            const auto* volume = findChild (*channel, "Volume");
            written.value = attributeOf (volume, "value");
            // A lane belongs to this volume when its target names the id of the Volume element.
            // Once a match is found, later lanes cannot reset the result.
            for (const auto* points : elementsOf (project, "Points"))
                written.lane = written.lane || attributeOf (findChild (*points, "Target"), "parameter") == attributeOf (volume, "id");
        }
    }
    return written;
}
} // namespace

// Sets two cases side by side: a volume moved by arrangement automation, whose fixed value is
// unknown, and a volume of 0.5 that a clip envelope modulates, whose fixed value is known. The
// report must speak of an unknown volume for the first and not for the second.
TEST (ProjectExportMixing, EachTrackWhoseVolumeTheSourceMovesIsNamedWithWhatTheWrittenFilePlays)
{
    ExportLibrary library;
    // Live 9 keeps a parameter's arrangement automation in its own events: Strings' volume moves from
    // 0.3 to 0.9, so its static value is unknown. Keys stays at 0.25.
    const auto moving = storeLiveSet (library, "moving",
                                      liveMidiTrack (0, "Strings",
                                                     liveParameter ("Volume", "0.3", 100,
                                                                    "<FloatEvent Time=\"-63072000\" Value=\"0.3\"/>"
                                                                    "<FloatEvent Time=\"4\" Value=\"0.9\"/>")
                                                         + liveParameter ("Pan", "0", 102))
                                          + liveMidiTrack (1, "Keys", liveParameter ("Volume", "0.25", 110) + liveParameter ("Pan", "0", 112)),
                                      R"(MinorVersion="5.0_370" Creator="Ableton Live 9.7.1")");
    // Live 11: Pad's volume stays at 0.5 but for the clip's envelope, which modulates it while the clip plays.
    const auto clipped = storeLiveSet (
        library, "clipped",
        liveMidiTrack (0, "Pad", liveParameter ("Volume", "0.5", 100) + liveParameter ("Pan", "0", 102),
                       "<Envelopes><Envelopes><ClipEnvelope Id=\"0\"><EnvelopeTarget><PointeeId Value=\"101\"/></EnvelopeTarget>"
                       "<Automation><Events><FloatEvent Time=\"-63072000\" Value=\"1\"/><FloatEvent Time=\"4\" Value=\"0.2\"/>"
                       "</Events></Automation></ClipEnvelope></Envelopes></Envelopes>"),
        R"(MinorVersion="11.0_433" Creator="Ableton Live 11.3")");
    ASSERT_NE (moving, 0);
    ASSERT_NE (clipped, 0);
    // The two wordings exclude each other. The first belongs to files that hold the lane, the
    // second to files in which the track has to play at the default.
    const juce::String followed = "Volume unknown in the source; the file plays the tracks' volume automation: Strings";
    const juce::String kept = "Volume unknown in the source; the tracks play at the default volume: Strings";

    for (const auto format : {ExportFormat::reaperProject, ExportFormat::dawProject, ExportFormat::abletonLiveSet,
                              ExportFormat::flStudioProject, ExportFormat::logicProProject})
    {
        SCOPED_TRACE (exportFormatName (format));
        // True for the targets that can write a volume lane. The expectations below for wording,
        // omission and file content follow from it.
        const bool lanes = format == ExportFormat::reaperProject || format == ExportFormat::dawProject
                           || format == ExportFormat::abletonLiveSet;
        const auto first = exportAs (library, moving, format);
        const auto lines = reportLines (first.report);
        // Named in every target, with what plays: the lane where the file holds it, else the default.
        EXPECT_EQ (lines.contains (followed), lanes) << first.report;
        EXPECT_EQ (lines.contains (kept), ! lanes) << first.report;
        // Keys is no track whose volume is unknown; FL Studio names it only for the 3x Osc it gets.
        for (const auto& line : lines)
            EXPECT_TRUE (line == "  3x Osc (track Keys)" || ! line.contains ("Keys")) << first.report;
        if (! lanes)
        {
            // Where no lane was written, the loss must also be listed with its track, in addition
            // to the sentence about the default volume.
            EXPECT_TRUE (reportNames (first.report, "Strings", "Volume automation was not exported")) << first.report;
        }
        else
        {
            // Looks just at the lane, since no fixed value is known for Strings. The file must be
            // read here, because the export of the second project below clears the target folder.
            const auto strings = writtenVolume (first, format, "Strings");
            EXPECT_TRUE (strings.lane);
            const auto keys = writtenVolume (first, format, "Keys");
            // Keys is the control case: its known 0.25 must arrive unchanged and without a lane,
            // even though its neighbour is automated.
            EXPECT_EQ (keys.value, "0.25");
            EXPECT_FALSE (keys.lane);
            if (format == ExportFormat::dawProject && test::dawprojectCheckersPresent())
                test::expectValidDawproject (first.file);
        }

        // The clip's envelope reaches no target: the file plays the static volume, and the report says so.
        const auto second = exportAs (library, clipped, format);
        // The envelope points at id 101, the modulation target that liveParameter derives from
        // 100. It is therefore reported as a clip envelope and not as volume automation of the
        // track.
        EXPECT_TRUE (reportNames (second.report, "Pad", "Volume clip envelope was not exported")) << second.report;
        EXPECT_FALSE (second.report.contains ("Volume unknown in the source; the file plays the tracks' volume automation: Pad"))
            << second.report;
        EXPECT_FALSE (second.report.contains ("play at the default volume: Pad")) << second.report;
        if (lanes)
        {
            const auto pad = writtenVolume (second, format, "Pad");
            // The fixed 0.5 must survive, and no lane may appear: a modulation written as a volume
            // lane would replace the value it is meant to scale.
            EXPECT_EQ (pad.value, "0.5");
            EXPECT_FALSE (pad.lane);
        }
    }
}
} // namespace sarnik
