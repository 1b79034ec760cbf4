// What one project's export report says against what its written file holds:
// real projects read into a library and exported to every workstation target,
// the written file read back (Live's XML, the DAWproject archive's project.xml,
// the REAPER text line by line, the FL Studio and Logic packages with our own
// readers), and the report's plugin lists and counts compared with it.

#include "Core/Export/PluginStates/ReaperPluginChunk.h"
#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Core/Platform/ReadableNumbers.h"
#include "Core/Readers/FlStudio/FlRawWalk.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace sarnik
{
namespace
{
using test::ExportLibrary;
using PluginList = std::vector<std::pair<juce::String, juce::String>>;

const ExportFormat everyTarget[] {ExportFormat::abletonLiveSet, ExportFormat::reaperProject, ExportFormat::dawProject,
                                  ExportFormat::logicProProject, ExportFormat::flStudioProject};

PluginList sorted (PluginList list)
{
    std::sort (list.begin(), list.end());
    return list;
}

/** The written project inside the published folder. */
juce::File writtenProject (const DawExportResult& result, ExportFormat format)
{
    const auto folder = juce::File (result.reportFile).getParentDirectory();
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false,
                                                   "*" + exportFormatExtension (format)))
        return file;
    return {};
}

/** Live: the plugin devices of every track and of the master, by the name their plugin info keeps. */
PluginList livePlugins (const juce::File& set)
{
    juce::FileInputStream file (set);
    juce::GZIPDecompressorInputStream gzip (&file, false, juce::GZIPDecompressorInputStream::gzipFormat);
    const auto root = juce::parseXML (gzip.readEntireStreamAsString());
    PluginList plugins;
    if (root == nullptr)
        return plugins;
    const auto* liveSet = root->getChildByName ("LiveSet");
    const auto collect = [&plugins] (const juce::XmlElement& track, const juce::String& trackName)
    {
        const std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& element)
        {
            for (const auto* child : element.getChildIterator())
            {
                if (child->hasTagName ("PluginDevice") || child->hasTagName ("AuPluginDevice"))
                {
                    const auto* desc = child->getChildByName ("PluginDesc");
                    for (const char* info : {"Vst3PluginInfo", "VstPluginInfo", "AuPluginInfo"})
                        if (const auto* found = desc != nullptr ? desc->getChildByName (info) : nullptr)
                        {
                            const auto* name = found->getChildByName ("Name");
                            if (name == nullptr)
                                name = found->getChildByName ("PlugName");
                            plugins.emplace_back (name != nullptr ? name->getStringAttribute ("Value") : juce::String(),
                                                  trackName);
                        }
                    continue;
                }
                walk (*child);
            }
        };
        walk (track);
    };
    if (const auto* tracks = liveSet != nullptr ? liveSet->getChildByName ("Tracks") : nullptr)
        for (const auto* track : tracks->getChildIterator())
        {
            const auto* name = track->getChildByName ("Name");
            const auto* effective = name != nullptr ? name->getChildByName ("EffectiveName") : nullptr;
            collect (*track, effective != nullptr ? effective->getStringAttribute ("Value") : juce::String());
        }
    if (const auto* master = liveSet != nullptr ? liveSet->getChildByName ("MasterTrack") : nullptr)
        collect (*master, "Master");
    return plugins;
}

/** DAWproject: the devices of every track's channel in project.xml, with the track's name. */
PluginList dawprojectPlugins (const juce::File& archive)
{
    juce::ZipFile zip (archive);
    PluginList plugins;
    const auto* entry = zip.getEntry ("project.xml");
    if (entry == nullptr)
        return plugins;
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (*entry));
    const auto root = in != nullptr ? juce::parseXML (in->readEntireStreamAsString()) : nullptr;
    if (root == nullptr)
        return plugins;
    const std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& element)
    {
        for (const auto* child : element.getChildIterator())
        {
            if (child->hasTagName ("Track"))
                if (const auto* devices = child->getChildByName ("Channel") != nullptr
                                              ? child->getChildByName ("Channel")->getChildByName ("Devices")
                                              : nullptr)
                    for (const auto* device : devices->getChildIterator())
                        plugins.emplace_back (device->getStringAttribute ("deviceName"), child->getStringAttribute ("name"));
            walk (*child);
        }
    };
    walk (*root);
    return plugins;
}

/** REAPER, line by line: the plugins of each track's FX chain ("Master" for the master's). */
PluginList reaperPlugins (const juce::File& project)
{
    PluginList plugins;
    juce::String track;
    for (const auto& raw : juce::StringArray::fromLines (project.loadFileAsString()))
    {
        const auto line = raw.trim();
        if (line.startsWith ("<TRACK"))
            track = {};
        else if (line.startsWith ("NAME ") && track.isEmpty())
            track = line.substring (5).unquoted();
        else if (line.startsWith ("<MASTERFXLIST"))
            track = "Master";
        for (const char* kind : {"<VST ", "<AU ", "<CLAP "})
            if (line.startsWith (kind))
            {
                // "<VST "VST3: Name (Vendor)" ...": the name between the kind and the vendor.
                auto name = line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
                name = name.fromFirstOccurrenceOf (": ", false, false);
                if (name.endsWithChar (')') && name.contains (" ("))
                    name = name.upToLastOccurrenceOf (" (", false, false);
                plugins.emplace_back (name, track);
            }
    }
    return plugins;
}

/** FL Studio and Logic Pro: the plugin devices our own reader finds, with their track's name; with
    the workstation's own devices when they count (FL Studio's 3x Osc, which a track gets that has no
    instrument the file can hold). */
PluginList readerPlugins (const juce::File& file, bool ownDevices)
{
    const auto scan = scanProjectFile (file, nullptr, nullptr, {});
    PluginList plugins;
    for (const auto& device : scan.project.devices)
    {
        if (device.format == "builtin" && ! ownDevices)
            continue;
        // An effect on a mixer track sits on the channel the track plays into, named after it.
        auto track = juce::String::fromUTF8 (device.channel.c_str());
        for (const auto& t : scan.project.tracks)
            if (device.track && t.id == *device.track)
                track = juce::String::fromUTF8 (t.name.value_or (std::string()).c_str());
        plugins.emplace_back (juce::String::fromUTF8 (device.name.c_str()), track);
    }
    return plugins;
}

/** The indented lines under the count line that starts with label, up to the next unindented one. */
juce::StringArray linesUnder (const juce::String& report, const juce::String& label)
{
    juce::StringArray under;
    bool inside = false;
    for (const auto& line : reportLines (report))
    {
        if (inside && line.startsWith ("  "))
            under.add (line.substring (2));
        else
            inside = line.startsWith (label);
        if (! inside && ! under.isEmpty())
            break;
    }
    return under;
}

/** The count the line starting with label gives, in the form the report writes counts (a
    separator may group the thousands); -1 when no line starts so. */
int countAfter (const juce::String& report, const juce::String& label)
{
    for (const auto& line : reportLines (report))
        if (line.startsWith (label))
            return (int) readableCountValue (line.substring (label.length())).value_or (-1);
    return -1;
}

/** The positions the lines of "Left out, one line each" name: a line of several beats names each. */
int namedPositions (const juce::String& report)
{
    int total = 0;
    for (const auto& line : reportLinesAfter (report, "Left out, one line each"))
    {
        const auto parts = splitReportOmissionLine (line);
        if (! parts)
            continue;
        const int at = parts->location.lastIndexOf (", beats ");
        total += at < 0 ? 1 : juce::StringArray::fromTokens (parts->location.substring (at + 8), ",", "").size();
    }
    return total;
}

int reasonTotal (const juce::String& report)
{
    int total = 0;
    for (const auto& line : reportLinesAfter (report, "Left out by reason"))
    {
        if (line.isEmpty())
            break;
        total += line.trim().upToFirstOccurrenceOf (" ", false, false).getIntValue();
    }
    return total;
}

/** The plugins named under a count: "NAME (track TRACK)", or "NAME" for one on no track. */
PluginList pluginsUnder (const juce::String& report, const juce::String& label)
{
    PluginList plugins;
    for (const auto& line : linesUnder (report, label))
    {
        const int at = line.lastIndexOf (" (track ");
        const int place = line.lastIndexOf (" (device ");
        if (at >= 0 && line.endsWithChar (')'))
            plugins.emplace_back (line.substring (0, at), "track " + line.substring (at + 8).dropLastCharacters (1));
        else if (place >= 0 && line.endsWithChar (')'))
            plugins.emplace_back (line.substring (0, place), line.substring (place + 2).dropLastCharacters (1));
        else
            plugins.emplace_back (line, juce::String());
    }
    return plugins;
}

/** Every count adds up, and every plugin named as left out has one line among the lines left out. */
void expectReportAddsUp (const DawExportResult& result, const juce::String& report, const juce::String& label)
{
    SCOPED_TRACE (label);
    const int omitted = countAfter (report, "Items omitted: ");
    EXPECT_EQ (omitted, result.itemsOmitted);
    EXPECT_EQ (reasonTotal (report), omitted) << report;
    EXPECT_EQ (namedPositions (report), omitted) << report;
    EXPECT_EQ (linesUnder (report, "Plugins included: ").size(), countAfter (report, "Plugins included: ")) << report;
    EXPECT_EQ (linesUnder (report, "Plugins omitted: ").size(), std::max (countAfter (report, "Plugins omitted: "), 0))
        << report;
    // Every target counts what its file holds alike: notes, audio clips, lanes and plugins are its written items.
    const auto plugins = report.contains ("\nPlugins included: ") ? countAfter (report, "Plugins included: ")
                                                                  : countAfter (report, "Plugins: ");
    int parts = std::max (plugins, 0);
    for (const char* label : {"Notes: ", "Audio clips: ", "Automation lanes: "})
        parts += std::max (countAfter (report, label), 0);
    EXPECT_EQ (countAfter (report, "Written items: "), parts) << report;

    std::map<std::pair<juce::String, juce::String>, int> leftOutLines;
    for (const auto& line : reportLinesAfter (report, "Left out, one line each"))
        if (const auto parts = splitReportOmissionLine (line))
            ++leftOutLines[{parts->item, parts->location}];
    if (report.contains ("Plugins | Source project changed"))
        return;
    for (const auto& [name, place] : pluginsUnder (report, "Plugins omitted: "))
    {
        const std::pair key {name, place};
        EXPECT_GE (leftOutLines[key]--, 1) << name << " @ " << place << "\n" << report;
    }
    // Lines that name no beats are told apart by their item, reason or place.
    std::set<juce::String> lines;
    for (const auto& line : reportLinesAfter (report, "Left out, one line each"))
        if (line.isNotEmpty() && ! line.contains (", beat"))
            EXPECT_TRUE (lines.insert (line).second) << "twice: " << line;
}

/** Exports the stored project to every target and holds each report against its written file. */
void expectEveryTargetTrue (ExportLibrary& library, std::int64_t id, const juce::String& name)
{
    for (const auto target : everyTarget)
    {
        const auto label = name + " to " + exportFormatName (target);
        auto request = library.request (id, "song", target);
        request.tempoMode = 2;
        const auto result = library.run (request);
        ASSERT_EQ (result.error, "") << label;
        const auto report = fileBytes (juce::File (result.reportFile));
        expectReportAddsUp (result, report, label);

        const auto file = writtenProject (result, target);
        ASSERT_TRUE (file.exists()) << label;
        const auto inFile = target == ExportFormat::abletonLiveSet  ? livePlugins (file)
                            : target == ExportFormat::dawProject    ? dawprojectPlugins (file)
                            : target == ExportFormat::reaperProject ? reaperPlugins (file)
                                                                    : readerPlugins (file, target == ExportFormat::flStudioProject);
        auto named = pluginsUnder (report, "Plugins included: ");
        for (auto& plugin : named)
            plugin.second = plugin.second.fromFirstOccurrenceOf ("track ", false, false);
        EXPECT_EQ (sorted (named), sorted (inFile)) << label << "\n" << report;
        EXPECT_EQ (countAfter (report, "Plugins included: "), (int) inFile.size()) << label;
        library.target().deleteRecursively();
    }
}

/** A plugin's block for a REAPER FX chain, as REAPER keeps it. */
juce::String reaperFx (const PluginStateRecord& record)
{
    ReaperPluginChunk chunk;
    EXPECT_TRUE (reaperPluginChunk (record, chunk)) << chunk.error;
    return "BYPASS 0 0 0\n" + juce::String (chunk.header) + "\n" + juce::String (chunk.stateText) + ">\nWAK 0 0\n";
}

PluginStateRecord audioUnit (const char* name, const char* role, std::uint32_t type)
{
    PluginStateRecord record;
    record.format = "au";
    record.role = role;
    record.name = name;
    record.vendor = "Maker";
    const auto plist = "<?xml version=\"1.0\"?><plist><dict><key>type</key><integer>" + std::to_string (type)
                       + "</integer><key>subtype</key><integer>1148808241</integer><key>manufacturer</key><integer>"
                         "1097032045</integer></dict></plist>";
    record.state.assign (plist.begin(), plist.end());
    return record;
}

// A JS effect is named by its path in one reading and by its file in the other.
const char* const volumeJs = "BYPASS 0 0 0\n<JS utility/volume \"\"\n0 0 - - - - - - - - - - - - - - - -\n>\nWAK 0 0\n";
/** Each fixture found here stored alone, in a library of its own: `each` gets the library, the
    stored id (0 when it could not be stored) and the name; how many were found. */
template <std::size_t count, typename Each>
int forEachStoredFixture (const std::pair<const char*, const char*> (&fixtures)[count], Each&& each)
{
    int found = 0;
    for (const auto& [folder, name] : fixtures)
    {
        const auto fixture = test::fixtureFile (folder, name);
        if (test::fixtureMissing (fixture))
            continue;
        ++found;
        ExportLibrary library;
        each (library, library.storeCopy (fixture), name);
    }
    return found;
}
} // namespace

TEST (ProjectExportReportTruth, ThePluginsAReportNamesAreThoseTheWrittenFileHoldsAndItsCountsAddUp)
{
    const std::pair<const char*, const char*> fixtures[] {
        {"ableton", "live9-patch-2-0point.als"}, {"reaper", "test1.rpp"}, {"fl", "fl test.flp"},
        {"dawproject", "test-complex.dawproject"},
    };
    const auto found = forEachStoredFixture (fixtures, [] (ExportLibrary& library, std::int64_t id, const char* name) {
        ASSERT_NE (id, 0) << name;
        expectEveryTargetTrue (library, id, name);
    });
    if (found == 0)
        GTEST_SKIP() << "no fixture here";
}

TEST (ProjectExportReportTruth, AudioUnitsReachEveryTargetAndAPluginNamedTwoWaysIsLeftOutOnce)
{
    ExportLibrary library;
    const auto keys = "<TRACK\nNAME Keys\n<FXCHAIN\nSHOW 0\nLASTSEL 0\nDOCKED 0\n"
                      + reaperFx (audioUnit ("Synth", "instrument", 1635085685)) + reaperFx (audioUnit ("Delay", "audioFX", 1635083896))
                      + volumeJs + ">\n<ITEM\nPOSITION 0\nLENGTH 1\n<SOURCE MIDI\nHASDATA 1 960 QN\nE 0 90 3c 60\nE 480 80 3c 00\n>\n>\n>\n";
    // Two of one plugin where the export leaves both out: on the master, and on a track some targets leave out.
    const auto master = "<MASTERFXLIST\nSHOW 0\nLASTSEL 0\nDOCKED 0\n" + juce::String (volumeJs) + volumeJs + ">\n";
    const auto delay = reaperFx (audioUnit ("Delay", "audioFX", 1635083896));
    const auto empty = "<TRACK\nNAME Empty\n<FXCHAIN\nSHOW 0\nLASTSEL 0\nDOCKED 0\n" + delay + delay + ">\n>\n";
    const auto id = library.storeReaper ("song", test::reaperText ("TEMPO 120 4 4\n" + master, keys + empty));
    ASSERT_NE (id, 0);
    expectEveryTargetTrue (library, id, "song.rpp");

    // The effect on the track and the one on the master: two plugins, each under one reason.
    const auto result = library.run (library.request (id, "song", ExportFormat::abletonLiveSet));
    const auto report = fileBytes (juce::File (result.reportFile));
    EXPECT_EQ (result.pluginsIncluded, 4) << report;
    EXPECT_EQ (result.pluginsOmitted, 3) << report;
    auto leftOut = reportLinesAfter (report, "Left out, one line each");
    leftOut.removeEmptyStrings();
    EXPECT_EQ (leftOut, juce::StringArray ({"utility/volume | REAPER plugin format is not supported @ track Keys",
                                            "utility/volume | REAPER master effects are not supported @ device 1",
                                            "utility/volume | REAPER master effects are not supported @ device 2"}))
        << report;

    // Logic leaves the empty track out, and both its delays with it, each in its place.
    const auto logic = library.run (library.request (id, "song", ExportFormat::logicProProject));
    const auto logicReport = reportLines (fileBytes (juce::File (logic.reportFile)));
    EXPECT_TRUE (logicReport.contains ("Delay | Track was not exported @ track Empty, device 1")) << logicReport.joinIntoString ("\n");
    EXPECT_TRUE (logicReport.contains ("Delay | Track was not exported @ track Empty, device 2"));
    EXPECT_TRUE (logicReport.contains ("  Delay (track Empty, device 2)"));
}
} // namespace sarnik

namespace sarnik
{
TEST (ProjectExportReportTruth, ATrackTheFileHoldsNothingOfIsNamedForWhatItIsAndTheSummarySaysWhatIsLeft)
{
    ExportLibrary library;
    const auto three = library.storeReaper ("three", test::reaperText ("TEMPO 120 4 4",
                                                                       "<TRACK\nNAME One\n>\n<TRACK\nNAME Two\n>\n<TRACK\nNAME Three\n>\n"));
    ASSERT_NE (three, 0);
    struct Case
    {
        ExportFormat target;
        const char* reason;
        const char* summary;
    };
    const Case cases[] {
        {ExportFormat::logicProProject, "Logic export: tracks without notes or audio were left out",
         "The project was written with its tempo only; it holds no tracks, notes, audio clips or plugins"},
        {ExportFormat::flStudioProject, "FL Studio export: tracks without notes or audio were left out",
         "The project was written with its tempo only; it holds no tracks, notes, audio clips or plugins"},
        {ExportFormat::reaperProject, nullptr,
         "The project was written with its tempo and 3 tracks; it holds no notes, audio clips or plugins"},
    };
    for (const auto& c : cases)
    {
        const auto result = library.run (library.request (three, "three", c.target));
        ASSERT_EQ (result.error, "") << exportFormatName (c.target);
        const auto report = fileBytes (juce::File (result.reportFile));
        EXPECT_TRUE (reportLines (report).contains (c.summary)) << report;
        for (const char* track : {"One", "Two", "Three"})
            EXPECT_EQ (reportLines (report).contains (juce::String (track) + " | " + juce::String (c.reason)),
                       c.reason != nullptr)
                << track << "\n" << report;
        library.target().deleteRecursively();
    }

    // A source's master and returns are not tracks without notes.
    const auto fixture = test::fixtureFile ("ableton", "live9-patch-2-0point.als");
    if (test::fixtureMissing (fixture))
        return;
    const auto copy = library.sources().getChildFile (fixture.getFileName());
    ASSERT_TRUE (fixture.copyFileTo (copy));
    const auto live = library.store (copy);
    ASSERT_NE (live, 0);
    const auto result = library.run (library.request (live, "live", ExportFormat::logicProProject));
    ASSERT_EQ (result.error, "");
    const auto lines = reportLines (fileBytes (juce::File (result.reportFile)));
    EXPECT_TRUE (lines.contains ("A-Reverb | Logic export: return tracks are not written"));
    EXPECT_TRUE (lines.contains ("Master | Logic export: the master track is not written; the tracks play into Logic's output"));
    EXPECT_FALSE (lines.contains ("Master | Logic export: tracks without notes or audio were left out"));
}
} // namespace sarnik

namespace sarnik
{
namespace
{
/** The source's tracks that the written file holds, read from the file: Live's tracks besides its
    main track, REAPER's and DAWproject's tracks and Logic's as our readers find them, and in FL
    Studio every track whose name a channel, a playlist track or a mixer track carries. */
int tracksHeld (const juce::File& file, ExportFormat target, const std::vector<ProjectTrack>& sourceTracks)
{
    if (target != ExportFormat::flStudioProject)
    {
        const auto scan = scanProjectFile (file, nullptr, nullptr, {});
        return (int) std::count_if (scan.project.tracks.begin(), scan.project.tracks.end(),
                                    [] (const ProjectTrack& track) { return track.id != "als_main_track"; });
    }
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const std::vector<std::uint8_t> bytes (static_cast<const std::uint8_t*> (block.getData()),
                                           static_cast<const std::uint8_t*> (block.getData()) + block.getSize());
    std::set<std::string> names;
    for (const auto& event : fltest::rawEvents (bytes))
        if (event.id == 0xCB || event.id == 0xEF || event.id == 0xCC)
            names.insert (event.text());
    return (int) std::count_if (sourceTracks.begin(), sourceTracks.end(), [&names] (const ProjectTrack& track)
                                { return track.name && names.count (*track.name) != 0; });
}
} // namespace

TEST (ProjectExportReportTruth, EverySummaryCountsTheTracksItsWrittenFileHolds)
{
    ExportLibrary library;
    const auto wav = library.sources().getChildFile ("tone.wav");
    ASSERT_TRUE (test::writeTestWav (wav, 2.0));
    // Notes, audio, an empty track and a folder holding a note track.
    const auto reaper = library.sources().getChildFile ("tracks.rpp");
    ASSERT_TRUE (reaper.replaceWithText (test::reaperText (
        "TEMPO 120 4 4", test::reaperMidiTrack ("Keys") + test::reaperAudioTrack ("Vox", wav, 2.0) + "<TRACK\nNAME Empty\n>\n"
                             + "<TRACK\nNAME Group\nISBUS 1 1\n>\n"
                             + test::reaperMidiTrack ("Bass").replace ("NAME Bass", "NAME Bass\nISBUS 2 -1"))));
    std::vector<juce::File> sources {reaper};
    // FL Studio's mixer tracks are channels that REAPER writes as tracks of their own.
    if (const auto fixture = test::fixtureFile ("fl", "fl test.flp"); ! test::fixtureMissing (fixture))
    {
        sources.push_back (library.sources().getChildFile (fixture.getFileName()));
        ASSERT_TRUE (fixture.copyFileTo (sources.back()));
    }
    for (const auto& source : sources)
    {
        const auto id = library.store (source);
        ASSERT_NE (id, 0) << source.getFileName();
        const auto sourceTracks = scanProjectFile (source, nullptr, nullptr, {}).project.tracks;
        for (const auto target : everyTarget)
        {
            const auto label = source.getFileName() + " to " + exportFormatName (target);
            auto request = library.request (id, "song", target);
            request.tempoMode = 2;
            const auto result = library.run (request);
            ASSERT_EQ (result.error, "") << label;
            const auto report = fileBytes (juce::File (result.reportFile));
            EXPECT_EQ (countAfter (report, "Tracks: "), tracksHeld (writtenProject (result, target), target, sourceTracks))
                << label << "\n" << report;
            library.target().deleteRecursively();
        }
    }
}
} // namespace sarnik

namespace sarnik
{
namespace
{
int storedNotes (const std::vector<Clip>& clips)
{
    int notes = 0;
    for (const auto& clip : clips)
    {
        for (const auto& content : clip.contents)
            notes += (int) content.notes.size();
        notes += storedNotes (clip.innerClips);
    }
    return notes;
}
} // namespace

TEST (ProjectExportReportTruth, APooledLoopedItemMovedPastItsSourcesEndPlaysWhereReaperPlaysIt)
{
    // A pool of two notes in 4.5 beats, looped; its copy at beat 4 starts 5 beats into the source,
    // which REAPER plays from 0.5 of the repeat: the second note, at beat 4.5.
    const juce::String pool = "{11111111-2222-3333-4444-555555555555}";
    const juce::String tracks = "<TRACK\nNAME Keys\n<ITEM\nPOSITION 0\nLENGTH 2\nLOOP 1\n<SOURCE MIDIPOOL\nHASDATA 1 960 QN\n"
                                "POOLEDEVTS " + pool + "\nE 0 90 3c 60\nE 480 80 3c 00\nE 480 90 3e 60\nE 480 80 3e 00\n"
                                "E 2880 b0 7b 00\n>\n>\n<ITEM\nPOSITION 2\nLENGTH 2\nLOOP 1\nSOFFS 2.5 5\n<SOURCE MIDIPOOL\n"
                                "HASDATA 1 960 QN\nPOOLEDEVTS " + pool + "\n>\n>\n>\n";
    ExportLibrary library;
    const auto id = library.storeReaper ("pool", test::reaperText ("TEMPO 120 4 4", tracks));
    ASSERT_NE (id, 0);
    for (const auto target : everyTarget)
    {
        const auto label = exportFormatName (target);
        const auto result = library.run (library.request (id, "pool", target));
        ASSERT_EQ (result.error, "") << label;
        const auto report = fileBytes (juce::File (result.reportFile));
        EXPECT_EQ (result.notes, 3) << label << "\n" << report;
        EXPECT_EQ (result.itemsOmitted, 0) << label << "\n" << report;
        EXPECT_FALSE (report.contains ("The clip's timing is not supported")) << label << "\n" << report;

        // The written REAPER project, read into a library of its own, plays the same three notes.
        if (target == ExportFormat::reaperProject)
        {
            ExportLibrary back;
            const auto again = back.storeCopy (writtenProject (result, target));
            ASSERT_NE (again, 0);
            const auto played = back.run (back.request (again, "again", ExportFormat::reaperProject));
            EXPECT_EQ (played.notes, 3);
            EXPECT_EQ (played.itemsOmitted, 0);
        }
        library.target().deleteRecursively();
    }
}

TEST (ProjectExportReportTruth, AGroupTracksOwnNotesAreEachCountedAndNamedOnOneLine)
{
    // A folder track that plays four notes of its own, and one note on the track inside it.
    const juce::String drums = "<ITEM\nPOSITION 0\nLENGTH 2\n<SOURCE MIDI\nHASDATA 1 960 QN\n"
                               "E 0 90 24 60\nE 240 80 24 00\nE 720 90 26 60\nE 240 80 26 00\n"
                               "E 720 90 24 60\nE 240 80 24 00\nE 720 90 26 60\nE 240 80 26 00\n>\n>\n";
    ExportLibrary library;
    const auto id = library.storeReaper (
        "group", test::reaperText ("TEMPO 120 4 4", "<TRACK\nNAME Drums\nISBUS 1 1\n" + drums + ">\n"
                                                        + test::reaperMidiTrack ("Bass").replace ("NAME Bass", "NAME Bass\nISBUS 2 -1")));
    ASSERT_NE (id, 0);
    for (const auto target : everyTarget)
    {
        const auto label = exportFormatName (target);
        const auto result = library.run (library.request (id, "group", target));
        ASSERT_EQ (result.error, "") << label;
        const auto report = fileBytes (juce::File (result.reportFile));
        expectReportAddsUp (result, report, label);
        int lines = 0, named = 0;
        for (const auto& line : reportLinesAfter (report, "Left out, one line each"))
            if (line.startsWith ("Drums | Group track content was not exported @ track Drums, beat"))
            {
                ++lines;
                named += juce::StringArray::fromTokens (line.fromFirstOccurrenceOf (", beat", false, false)
                                                            .fromFirstOccurrenceOf (" ", false, false), ",", "").size();
            }
        // Every note is in the file or left out, the ones left out on one line.
        const auto back = scanProjectFile (writtenProject (result, target), nullptr, nullptr, {});
        EXPECT_LE (lines, 1) << label << "\n" << report;
        EXPECT_EQ (storedNotes (back.project.clips) + named, 5) << label << "\n" << report;
        library.target().deleteRecursively();
    }
}
} // namespace sarnik

namespace sarnik
{
namespace
{
/** The texts of a translation file, as the interface holds them while its language is chosen. */
juce::StringArray translatedTexts (const juce::String& code)
{
    const auto file = juce::File (SARNIK_TESTS_DIR).getSiblingFile ("Localization").getChildFile ("translation-" + code + ".txt");
    juce::StringArray texts;
    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
        if (line.startsWithChar ('"') && line.contains ("\" = \""))
            texts.add (line.fromFirstOccurrenceOf ("\" = \"", false, false).dropLastCharacters (1)
                           .replace ("\\\"", "\""));
    return texts;
}

/** While it lives, the interface speaks the language of that code. */
struct InterfaceLanguage
{
    explicit InterfaceLanguage (const juce::String& code)
    {
        const auto file = juce::File (SARNIK_TESTS_DIR).getSiblingFile ("Localization").getChildFile ("translation-" + code + ".txt");
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (file.loadFileAsString(), false));
    }
    ~InterfaceLanguage() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};
} // namespace

TEST (ProjectExportReportTruth, EveryReasonAGermanReportGivesIsInGerman)
{
    const auto german = translatedTexts ("de");
    ASSERT_GT (german.size(), 1000);
    const InterfaceLanguage language ("de");
    const std::pair<const char*, const char*> fixtures[] {
        {"ableton", "live9-patch-2-0point.als"}, {"ableton", "example-120.als"}, {"reaper", "test1.rpp"},
        {"fl", "fl test.flp"}, {"fl", "auto-basic.flp"}, {"dawproject", "test-complex.dawproject"},
        {"dawproject", "audio-regions.dawproject"}, {"cubase", "Example Project (Cubase 14).cpr"}, {"modules", "test.xm"},
    };
    std::set<juce::String> english;
    int reasons = 0;
    forEachStoredFixture (fixtures, [&] (ExportLibrary& library, std::int64_t id, const char* name) {
        if (id == 0)
            return;
        for (const auto target : everyTarget)
        {
            auto request = library.request (id, "song", target);
            request.tempoMode = 2;
            const auto result = library.run (request);
            ASSERT_EQ (result.error, "") << name;
            const auto report = fileBytes (juce::File (result.reportFile));
            const auto lines = reportLines (report);
            ASSERT_TRUE (lines.contains (juce::translate ("Left out by reason")) || ! report.contains (" | ")) << report;
            for (const auto& line : reportLinesAfter (report, juce::translate ("Left out by reason")))
            {
                if (line.isEmpty())
                    break;
                const auto reason = line.trim().fromFirstOccurrenceOf ("  ", false, false);
                ++reasons;
                if (! german.contains (reason))
                    english.insert (reason + " (" + name + " to " + exportFormatName (target) + ")");
            }
            library.target().deleteRecursively();
        }
    });
    if (reasons == 0)
        GTEST_SKIP() << "no fixture here";
    juce::StringArray shown;
    for (const auto& reason : english)
        shown.add (reason);
    EXPECT_TRUE (english.empty()) << shown.joinIntoString ("\n");
}
} // namespace sarnik
