// Whole DAWproject exports: the plan check, the never-replaced target, the
// count of plugins left out, the archive's entries and their schemas, the
// Zip64 form, samples embedded and referenced, and the real projects of the
// fixtures written and read back through our own import with nothing lost
// without a word.

#include "Core/Export/Writers/Dawproject/DawprojectExport.h"

#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportWriterTestSupport.h"
#include "Core/Formats/NumberText.h"
#include "Core/Media/SampleFormats.h"
#include "DawprojectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// The format is fixed because these tests turn on the track key, the name and the reason. An empty
// omission means the record brings no reason of its own.
PluginStateRecord plugin (std::string trackKey, std::string name, std::string omission = {})
{
    PluginStateRecord record;
    record.trackKey = std::move (trackKey);
    record.name = std::move (name);
    record.format = "vst3";
    record.omission = std::move (omission);
    return record;
}

// Searches depth first and includes the node itself, so the results are in document order. The
// pointers lead into the given tree, which must outlive them.
std::vector<const XmlNode*> elementsNamed (const XmlNode& node, std::string_view name)
{
    std::vector<const XmlNode*> found;
    if (node.name == name)
        found.push_back (&node);
    for (const auto& child : node.children)
    {
        const auto inner = elementsNamed (child, name);
        found.insert (found.end(), inner.begin(), inner.end());
    }
    return found;
}

// A missing attribute and an empty one both come back as an empty string, so a check against ""
// cannot tell them apart.
std::string attributeOf (const XmlNode& node, std::string_view name)
{
    const auto* value = findAttribute (node, name);
    return value != nullptr ? *value : std::string();
}

// Adds up the matches per reason. The reasons passed in must differ from one another, or the same
// omission would be counted twice and the balances below would not add up.
std::size_t countOmissions (const ProjectWriteResult& result, std::initializer_list<const char*> reasons)
{
    std::size_t count = 0;
    for (const auto* reason : reasons)
        count += omissionsWithReason (result, reason);
    return count;
}

// Missing text and text that is not a number both give the fallback. The callers pass -1, so an
// unreadable time or tempo shows up in a comparison as a value that stands out.
double numberOr (const OptionalText& text, double fallback)
{
    const auto value = text ? parseNumberText (*text) : std::nullopt;
    return value.value_or (fallback);
}

/** Per track lane of the document, its note clips. */
std::vector<std::size_t> noteClipsPerLane (const XmlNode& document)
{
    std::vector<std::size_t> counts;
    const auto* arrangement = findChild (document, "Arrangement");
    const auto* lanes = arrangement != nullptr ? findChild (*arrangement, "Lanes") : nullptr;
    if (lanes == nullptr)
        return counts;
    for (const auto& lane : lanes->children)
    {
        // A lane without Clips, or with audio clips alone, still adds a 0. This keeps the
        // positions in the result in step with the tracks they are compared with.
        std::size_t clips = 0;
        if (const auto* list = findChild (lane, "Clips"))
            for (const auto& clip : list->children)
                clips += findChild (clip, "Notes") != nullptr ? 1 : 0;
        counts.push_back (clips);
    }
    return counts;
}

using NoteKey = std::tuple<double, double, int, int, int, bool>;

std::vector<NoteKey> noteKeys (const ExportTrack& track)
{
    std::vector<NoteKey> keys;
    for (const auto& n : track.notes)
        keys.emplace_back (n.start, n.length, n.key, n.velocity, n.channel, n.disabled);
    // std::includes needs both of its ranges sorted the same way, and sorting also makes the
    // comparison independent of the order in which notes were read back.
    std::sort (keys.begin(), keys.end());
    return keys;
}

/** Tracks, groups, clips, notes, tempo and signature points and markers of the
    read-back timeline against the written one, and per kind: read back plus
    omitted equals written. */
void expectSameTimeline (const ExportTimeline& written, const ProjectWriteResult& result, const ExportTimeline& back,
                         bool samplesEmbedded)
{
    // The loops below use one index for both timelines, so a different number of tracks has to
    // stop here. The assertion leaves this helper only; the calling test goes on.
    ASSERT_EQ (back.tracks.size(), written.tracks.size());
    // Grouping is compared by position in the two trees and not by track ids, because the document
    // numbers its tracks itself.
    const auto tree = buildExportTrackTree (written.tracks);
    const auto backTree = buildExportTrackTree (back.tracks);
    std::size_t notesWritten = 0, notesBack = 0, sectionsWritten = 0, sectionsBack = 0;
    for (std::size_t i = 0; i < written.tracks.size(); ++i)
    {
        const auto& w = written.tracks[i];
        const auto& b = back.tracks[i];
        SCOPED_TRACE ("track " + std::to_string (i) + " " + w.name);
        EXPECT_EQ (b.name, w.name);
        EXPECT_EQ (b.muted, w.muted);
        EXPECT_EQ (backTree.parent[i], tree.parent[i]) << "group";
        EXPECT_EQ (backTree.contiguousGroup[i], tree.contiguousGroup[i]);
        // Compared only where both sides have a value. The writer limits volume to 2, so a source
        // value of 3 is expected back as 2.
        if (w.volume && b.volume)
        {
            EXPECT_NEAR (*b.volume, std::min (*w.volume, 2.0), 1e-9);
        }
        if (w.pan && b.pan)
        {
            EXPECT_NEAR (*b.pan, *w.pan, 1e-9);
        }
        // These totals include the content of groups, so they must be taken before group tracks
        // are skipped below. The balances further down subtract the group content again through
        // its omissions.
        notesWritten += w.notes.size();
        notesBack += b.notes.size();
        sectionsWritten += w.audioSections.size();
        sectionsBack += b.audioSections.size();
        if (tree.contiguousGroup[i])
            continue;
        // Every note that came back is one that was written.
        const auto before = noteKeys (w);
        const auto after = noteKeys (b);
        // Asks for a subset, not equality, because some notes may have been refused on the way.
        // That none of those vanished unreported is checked by the balance of the totals.
        EXPECT_TRUE (std::includes (before.begin(), before.end(), after.begin(), after.end())) << "notes changed";
        // Pairs the sections by index up to the shorter list. With embedded samples no section
        // comes back, so this loop does its work for external samples.
        for (std::size_t s = 0; s < b.audioSections.size() && s < w.audioSections.size(); ++s)
        {
            EXPECT_NEAR (b.audioSections[s].start, w.audioSections[s].start, 1e-9);
            EXPECT_NEAR (b.audioSections[s].end, w.audioSections[s].end, 1e-9);
            EXPECT_NEAR (b.audioSections[s].sampleStart, w.audioSections[s].sampleStart, 1e-9);
            EXPECT_NEAR (b.audioSections[s].sampleEnd, w.audioSections[s].sampleEnd, 1e-9);
        }
    }
    EXPECT_EQ ((std::size_t) result.notesWritten, notesBack);
    const auto groupContent = omissionsWithReason (result, "Group track content was not exported");
    // Refused notes and refused audio sections of a group share one reason. Counting the sections
    // apart lets the shared figure be split: a group with two notes and one section gives three
    // omissions, of which 3 - 1 = 2 are notes.
    std::size_t groupSections = 0;
    for (std::size_t i = 0; i < written.tracks.size(); ++i)
        groupSections += tree.contiguousGroup[i] ? written.tracks[i].audioSections.size() : 0;
    EXPECT_EQ (notesBack + countOmissions (result, { "Note has an invalid position, pitch, length or velocity",
                                                     "MIDI section has an invalid position or length",
                                                     "Note refers to a missing MIDI section" })
                   + groupContent - groupSections,
               notesWritten)
        << "notes: read back + omitted = written";
    // The export timeline takes no sample from inside an archive, so embedded ones come back as its refusals.
    std::size_t insideArchive = 0;
    for (const auto& o : back.omissions)
        insideArchive += o.reason == "Sample path is missing or inside the project archive" ? 1 : 0;
    // An embedded export must bring back one such refusal for each audio clip written, an external
    // one none.
    EXPECT_EQ (insideArchive, samplesEmbedded ? (std::size_t) result.audioClipsWritten : 0u);
    EXPECT_EQ ((std::size_t) result.audioClipsWritten, sectionsBack + insideArchive) << [&]
    {
        // The text is put together only when the check fails. It lists what the read-back refused,
        // since the bare numbers would not say which section went missing.
        std::string text;
        for (const auto& o : back.omissions)
            text += o.item + ": " + o.reason + " @ " + o.location + "\n";
        return text;
    }();

    // The same balance as for notes: sections that came back, sections refused for lying inside
    // the archive, sections the writer omitted and sections of groups must add up to what the
    // source had.
    EXPECT_EQ (sectionsBack + insideArchive
                   + countOmissions (result, { "Audio section has invalid numbers or its sample file is missing",
                                               "Sample format could not be read", "Audio section has invalid beat positions",
                                               "The sample file cannot be read reliably" })
                   + groupSections,
               sectionsWritten)
        << "audio sections: read back + omitted = written";

    // Tempo and signature points: those of the target's tempo map come back.
    const auto map = buildExportTempoMap (written.tempoChanges, written.tempo, true);
    // The expected points come from the tempo map and not from the source rows, because a ramp may
    // have been cut into more points than the source has. Rows without a time or with a zero
    // numerator or denominator are skipped, since no point is written for them.
    std::vector<std::pair<double, double>> tempoWritten, tempoBack;
    std::vector<std::tuple<double, int, int>> metreWritten, metreBack;
    for (const auto& row : map.points)
        if (row.kind == "tempo" && row.time && row.tempo)
            tempoWritten.emplace_back (numberOr (row.time, -1), numberOr (row.tempo, -1));
        else if (row.kind == "signature" && row.time && row.numerator > 0 && row.denominator > 0)
            metreWritten.emplace_back (numberOr (row.time, -1), row.numerator, row.denominator);
    for (const auto& row : back.tempoChanges)
        if (row.kind == "tempo")
            tempoBack.emplace_back (numberOr (row.time, -1), numberOr (row.tempo, -1));
        else if (row.kind == "signature")
            metreBack.emplace_back (numberOr (row.time, -1), row.numerator, row.denominator);
    // Compared exactly, without a tolerance: the numbers must survive being written as text and
    // parsed again. Order counts as well, as the lists are not sorted.
    EXPECT_EQ (tempoBack, tempoWritten);
    EXPECT_EQ (metreBack, metreWritten);
    EXPECT_DOUBLE_EQ (back.tempo, written.tempo);
    EXPECT_EQ (back.numerator, written.numerator);
    EXPECT_EQ (back.denominator, written.denominator);

    std::vector<std::pair<double, std::string>> markersWritten, markersBack;
    // The writer's own rule for a valid marker, finite and not negative. The markers it excludes
    // are accounted for by the omission count in the last check.
    for (const auto& m : written.markers)
        if (std::isfinite (m.position) && m.position >= 0.0)
            markersWritten.emplace_back (m.position, m.name);
    for (const auto& m : back.markers)
        markersBack.emplace_back (m.position, m.name);
    EXPECT_EQ (markersBack, markersWritten);
    EXPECT_EQ (back.markers.size() + omissionsWithReason (result, "Marker has an invalid position"), written.markers.size());
}
} // namespace

TEST (DawprojectExport, refusesAnInvalidPlanAndKeepsOnlyThePluginsRecord)
{
    TempFolder temp;
    struct Case
    {
        const char* what;
        bool ok;
        double tempo;
        int numerator;
        int denominator;
        bool emptyTarget;
    };
    // Each case breaks one thing and keeps the rest valid, so a failure points at the one
    // condition that was not caught. NaN and infinity are separate cases because a plain test for
    // a tempo above zero would let infinity pass.
    const Case cases[] = {
        { "not built", false, 120, 4, 4, false },   { "tempo 0", true, 0, 4, 4, false },
        { "tempo NaN", true, std::numeric_limits<double>::quiet_NaN(), 4, 4, false },
        { "tempo infinite", true, std::numeric_limits<double>::infinity(), 4, 4, false },
        { "numerator 0", true, 120, 0, 4, false }, { "denominator 0", true, 120, 4, 0, false },
        { "empty target", true, 120, 4, 4, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto timeline = plainExportTimeline();
        timeline.ok = c.ok;
        timeline.tempo = c.tempo;
        timeline.numerator = c.numerator;
        timeline.denominator = c.denominator;
        timeline.pluginsLost = 2;
        // This omission must not reach the result: a refused plan reports its lost plugins and
        // nothing else, which the count of one below checks.
        timeline.omissions.push_back ({ "Clip", "left out while building", {} });
        const auto target = c.emptyTarget ? juce::File() : temp.file ("plan.dawproject");
        const auto result = writeDawprojectExport (timeline, target, false);
        EXPECT_EQ (result.error, "The export plan or target path is invalid");
        ASSERT_EQ (result.omissions.size(), 1u);
        EXPECT_EQ (result.omissions[0].item, "Plugins");
        EXPECT_EQ (result.omissions[0].reason, "Source project changed or is unavailable; plugins were omitted");
        EXPECT_EQ (result.pluginsOmitted, 2);
        // The refusal has to come before anything is created on disk.
        EXPECT_FALSE (temp.file ("plan.dawproject").exists());
    }
}

TEST (DawprojectExport, neverReplacesAnExistingTarget)
{
    TempFolder temp;
    const auto target = temp.file ("there.dawproject");
    ASSERT_TRUE (target.replaceWithText ("keep me"));
    const auto result = writeDawprojectExport (plainExportTimeline(), target, false);
    EXPECT_EQ (result.error, "The DAWproject file could not be written safely");
    EXPECT_EQ (target.loadFileAsString(), "keep me");
    // The one file left is the target itself, so no temporary file remains beside it after the
    // refusal.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (DawprojectExport, aTargetThatCannotBeWrittenLeavesNoTemporaryFile)
{
    TempFolder temp;
    // The target's folder is a file, so neither the temporary file nor the target can be made.
    ASSERT_TRUE (temp.file ("blocker").replaceWithText ("x"));
    const auto result = writeDawprojectExport (plainExportTimeline(), temp.file ("blocker/out.dawproject"), false);
    EXPECT_EQ (result.error, "The DAWproject file could not be written safely");
    // Counts folders too, so a folder made on the way would be noticed. The one entry is the
    // blocker.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (DawprojectExport, countsPluginsLostWithTheSourceAndThoseOnNoExportedTrack)
{
    TempFolder temp;
    auto timeline = plainExportTimeline();
    ExportTrack track;
    track.id = "T";
    track.name = "Bass";
    timeline.tracks.push_back (track);
    timeline.pluginsLost = 3;
    // Has neither a track key nor a name. Its item name, "REAPER master effect", follows from the
    // reason it carries.
    PluginStateRecord master;
    master.omission = "REAPER master effects are not supported";
    PluginStateRecord unnamed = plugin ("", "", "Some other reason");
    // Key "gone" belongs to no track of the timeline, while "T" does. The last record has no key,
    // name or reason, and it is expected to leave no entry and not to be counted.
    timeline.pluginStates = { plugin ("gone", "Reverb"), plugin ("gone", "", "The state is too large"),
                              plugin ("T", "Comp"), master, unnamed, plugin ("", "", "") };
    timeline.omissions.push_back ({ "Clip", "left out while building", {} });
    timeline.notices.push_back ("built with a notice");

    const auto result = writeDawprojectExport (timeline, temp.file ("plugins.dawproject"), false);
    ASSERT_EQ (result.error, "");
    std::vector<std::string> omissions;
    for (const auto& o : result.omissions)
        omissions.push_back (o.item + ": " + o.reason);
    // The order is part of the check: plugins lost with the source, then those on exported tracks,
    // then those on none, and the timeline's own omissions last. A record on a missing track keeps
    // its own reason if it has one; otherwise it gets "Track was not exported".
    EXPECT_EQ (omissions, (std::vector<std::string> { "Plugins: Source project changed or is unavailable; plugins were omitted",
                                                       "Comp: Plugin settings are missing",
                                                       "Reverb: Track was not exported", "Plugin: The state is too large",
                                                       "REAPER master effect: REAPER master effects are not supported",
                                                       "Plugin: Some other reason", "Clip: left out while building" }));
    // Three were lost with the source and five of the six records are reported: Comp, Reverb, the
    // unnamed one that is too large, the master effect and the one with another reason.
    EXPECT_EQ (result.pluginsOmitted, 3 + 5);
    EXPECT_EQ (result.pluginsWritten, 0);
    EXPECT_EQ (result.itemsOmitted, 1) << "only the clip of the timeline";
    EXPECT_EQ (result.notices, (std::vector<std::string> { "built with a notice" }));
}

TEST (DawprojectExport, writesProjectAndMetadataLastInAValidArchive)
{
    TempFolder temp;
    // A control character in a file name or a colour cannot stand in XML, not even as a reference.
    const auto wav = temp.file ("kick\x01.wav");
    // 22050 samples at 44100 Hz last 0.5 s, which matches the sample range of the section below.
    ASSERT_TRUE (writeSineWav (wav, 44100, 1, 22050));
    auto timeline = plainExportTimeline();
    ProjectChannel master;
    master.id = "m";
    // The literal is split because a hex escape takes in as many hex digits as follow. Written in
    // one piece, the digits 3456 would become part of the escape.
    master.color = "#12\x02" "3456";
    timeline.channels.push_back (master);
    ExportTrack track;
    track.id = "A";
    track.name = "Drums & <Percussion> \"1\"";
    track.contentType = "audio";
    track.audioSections.push_back ({ 0.0, 1.0, 0.0, 0.5, wav.getFullPathName().toStdString(), {}, false });
    timeline.tracks.push_back (track);
    timeline.markers = { { -1.0, "refused" } };
    const auto file = temp.file ("entries.dawproject");
    const auto result = writeDawprojectExport (timeline, file, false);
    ASSERT_EQ (result.error, "");

    juce::MemoryBlock block;
    ASSERT_TRUE (file.loadFileAsData (block));
    ZipReader reader (block.getData(), block.getSize());
    std::vector<std::string> names;
    for (const auto& entry : reader.listing().entries)
        names.push_back (entry.name);
    // The names are listed in archive order, so this checks that the sample goes in first and
    // metadata.xml last.
    EXPECT_EQ (names, (std::vector<std::string> { "audio/sample_id10.wav", "project.xml", "metadata.xml" }));
    EXPECT_EQ (reader.open ("audio/sample_id10.wav").member().method, 0u) << "samples are stored";
    // Method 8 is deflate and method 0 above is plain storage: the document is compressed while
    // the audio is not.
    EXPECT_EQ (reader.open ("project.xml").member().method, 8u);
    // Without a title of its own the project is named by its file: readers refuse an empty MetaData.
    EXPECT_EQ (archiveEntryText (file, "metadata.xml"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MetaData>\r\n  <Title>entries</Title>\r\n</MetaData>\r\n");
    const auto project = archiveEntryText (file, "project.xml");
    EXPECT_EQ (project.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
    const auto document = projectDocument (file);
    // Addressed by position: child 2 of the project is the Structure, whose child 0 is the mixer
    // channel and child 1 the track. Taking attribute 1 as the name fixes the attribute order too.
    // The name must come back with its ampersand, brackets and quotes intact.
    EXPECT_EQ (document.children[2].children[1].attributes[1].second, track.name);
    EXPECT_EQ (attributeOf (document.children[2].children[0], "color"), "#12 3456");
    EXPECT_EQ (attributeOf (*elementsNamed (document, "Clip").at (0), "name"), "kick ");
    // The only marker was refused, so the element that would hold it must be missing as well.
    EXPECT_EQ (elementsNamed (document, "Markers").size(), 0u);

    // The skip comes last on purpose. The checks above need no outside tools and have already run
    // when it is reached.
    if (! dawprojectCheckersPresent())
        GTEST_SKIP() << "unzip, xmllint or the schemas are missing";
    expectValidDawproject (file);
}

TEST (DawprojectExport, embeddedAndExternalSamplesOpenAndReadBack)
{
    TempFolder temp;
    const auto stereo = temp.file ("pad stereo.wav");
    ASSERT_TRUE (writeSineWav (stereo, 48000, 2, 96000));
    const auto mono = temp.file ("hit.wav");
    ASSERT_TRUE (writeSineWav (mono, 44100, 1, 44100));
    auto timeline = plainExportTimeline();
    ExportTrack track;
    track.id = "A";
    track.name = "Audio";
    track.contentType = "audio";
    // The first and third sections use the same file with different ranges, to show that it is
    // stored once. At 120 BPM the lengths agree with the samples: 4 beats last 2 s, which is 96000
    // samples at 48000 Hz.
    track.audioSections = { { 0.0, 4.0, 0.0, 2.0, stereo.getFullPathName().toStdString(), {}, false },
                            { 8.0, 10.0, 0.0, 1.0, mono.getFullPathName().toStdString(), {}, false },
                            { 12.0, 14.0, 1.0, 2.0, stereo.getFullPathName().toStdString(), {}, true } };
    timeline.tracks.push_back (track);

    for (const bool external : { false, true })
    {
        SCOPED_TRACE (external ? "external" : "embedded");
        const auto file = temp.file (external ? "external.dawproject" : "embedded.dawproject");
        const auto result = writeDawprojectExport (timeline, file, external);
        ASSERT_EQ (result.error, "");
        EXPECT_EQ (result.audioClipsWritten, 3);

        // Every File of the document opens, outside the archive or inside it.
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        ZipReader reader (block.getData(), block.getSize());
        const auto document = projectDocument (file);
        const auto audios = elementsNamed (document, "Audio");
        ASSERT_EQ (audios.size(), 3u);
        auto formats = makeSampleFormatManager();
        for (const auto* audio : audios)
        {
            const auto& fileElement = *findChild (*audio, "File");
            const auto path = attributeOf (fileElement, "path");
            // The flag decides how the path is to be read: as a file on disk when true, as the
            // name of an archive entry when false.
            EXPECT_EQ (attributeOf (fileElement, "external"), external ? "true" : "false");
            std::unique_ptr<juce::AudioFormatReader> sample;
            if (external)
                sample.reset (formats->createReaderFor (juce::File (path)));
            else
            {
                auto got = reader.extract (path);
                ASSERT_TRUE (got.bytes) << path << ": " << got.error;
                // The true makes the stream keep its own copy of the bytes. The extracted buffer
                // is gone at the end of this block, while the reader is still used after it.
                sample.reset (formats->createReaderFor (std::make_unique<juce::MemoryInputStream> (got.bytes->data(), got.bytes->size(), true)));
            }
            ASSERT_NE (sample, nullptr) << path;
            EXPECT_EQ (std::to_string (sample->numChannels), attributeOf (*audio, "channels"));
            EXPECT_EQ (std::to_string ((int) sample->sampleRate), attributeOf (*audio, "sampleRate"));
            // Both sides are text, so the expected duration goes through a number formatter first.
            // For the stereo file that is 96000 / 48000 = 2 seconds.
            EXPECT_EQ (formatNumberPlain ((double) sample->lengthInSamples / sample->sampleRate), attributeOf (*audio, "duration"));
        }
        // An external export holds just project.xml and metadata.xml. An embedded one adds two
        // samples for the three sections, because the stereo file is used twice.
        EXPECT_EQ (reader.listing().entries.size(), external ? 2u : 4u) << "each sample stored once";

        if (dawprojectCheckersPresent())
            expectValidDawproject (file);
        StoreLibrary library;
        const auto back = readBackTimeline (library, file);
        ASSERT_TRUE (back && back->ok);
        expectSameTimeline (timeline, result, *back, ! external);
    }
}

TEST (DawprojectExport, theZip64FormReadsBackThroughOurImport)
{
    TempFolder temp;
    const auto wav = temp.file ("tone.wav");
    ASSERT_TRUE (writeSineWav (wav, 44100, 1, 4410));
    auto timeline = plainExportTimeline();
    ExportTrack keys;
    keys.id = "K";
    keys.name = "Keys";
    // The fields vary from note to note so that a swapped or shifted value would be noticed. Keys
    // run from 40 to 89, velocities from 1 to 99, channels wrap after 15, and each seventh note
    // starting with the first is disabled, eight in total.
    for (int i = 0; i < 50; ++i)
        keys.notes.push_back ({ i * 0.5, 0.25, 40 + i, 1 + i * 2, i % 16, i % 7 == 0, -1 });
    ExportTrack audio;
    audio.id = "A";
    audio.name = "Tone";
    // 0.2 beats at 120 BPM are 0.1 s, the full length of the 4410 samples.
    audio.audioSections.push_back ({ 1.0, 1.2, 0.0, 0.1, wav.getFullPathName().toStdString(), {}, false });
    timeline.tracks = { keys, audio };
    timeline.markers = { { 2.0, "Two" } };
    const auto file = temp.file ("zip64.dawproject");
    // The extra argument of 1000 is what should bring this small archive into the Zip64 form, so
    // the test needs no file of several gigabytes.
    const auto result = writeDawprojectExport (timeline, file, false, 1000);
    ASSERT_EQ (result.error, "");

    juce::MemoryBlock block;
    ASSERT_TRUE (file.loadFileAsData (block));
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    // Built with an explicit size because the archive may contain zero bytes, at which a plain C
    // string would end.
    const std::string text (reinterpret_cast<const char*> (bytes), block.getSize());
    EXPECT_NE (text.find (std::string ("PK\x06\x06", 4)), std::string::npos) << "Zip64 end record";

    // Two readers that are not our own get to judge the archive where they are installed. Without
    // them this part is left out and the rest of the test still runs.
    if (runShell ("command -v zipinfo && command -v python3"))
    {
        const auto path = file.getFullPathName().quoted().toStdString();
        EXPECT_TRUE (runShell ("zipinfo " + path));
        // testzip gives the name of the first damaged entry, or None when there is none. The
        // comparison turns None into exit code 0, which the shell reports as success.
        EXPECT_TRUE (runShell ("python3 -c 'import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' " + path));
    }
    if (dawprojectCheckersPresent())
        expectValidDawproject (file);
    StoreLibrary library;
    const auto back = readBackTimeline (library, file);
    ASSERT_TRUE (back && back->ok);
    expectSameTimeline (timeline, result, *back, true);
}

TEST (DawprojectExport, realProjectsReadBackWithNothingLostWithoutAWord)
{
    const std::pair<const char*, const char*> fixtures[] = {
        { "ableton", "automation.als" },
        { "ableton", "automation-pathological.als" },
        { "ableton", "example-120.als" },
        { "ableton", "L12-automation.als" },
        { "ableton", "live8-patch-markers-auto.als" },
        { "ableton", "live9-patch-2-0point.als" },
        { "ableton", "markers-malformed-no-master-ae.als" },
        { "cubase", "Example Project (Cubase 14).cpr" },
        { "cubase", "Example Project (Cubase SX3).cpr" },
        { "dawproject", "audio-regions.dawproject" },
        { "dawproject", "note-regions.dawproject" },
        { "fl", "fl test.flp" },
        { "reaper", "test1.rpp" },
    };
    // Looked up once before the loop, since the answer is the same for each fixture.
    const bool checkers = dawprojectCheckersPresent();
    for (const auto& [folder, name] : fixtures)
    {
        SCOPED_TRACE (name);
        StoreLibrary library;
        // A fixture that gives no timeline is passed over, so the remaining ones are still tested.
        const auto timeline = storedTimeline (library, folder, name);
        if (! timeline)
            continue;
        ASSERT_TRUE (timeline->ok);
        // A fresh folder for each fixture. The file name is the same each time, and an existing
        // target would be refused.
        TempFolder temp;
        const auto file = temp.file ("export.dawproject");
        const auto result = writeDawprojectExport (*timeline, file, false);
        ASSERT_EQ (result.error, "");
        if (checkers)
            expectValidDawproject (file);
        const auto text = archiveEntryText (file, "project.xml");
        // The text is parsed and written again by JUCE and must come out identical. This ties our
        // output to the framework's form in escaping, attribute layout and line ends.
        const auto reparsed = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
        ASSERT_NE (reparsed, nullptr);
        juce::MemoryOutputStream framework;
        reparsed->writeTo (framework);
        EXPECT_EQ (framework.toString().toStdString(), text) << "the framework's own text form";
        // The read-back uses a library of its own, apart from the one that holds the source
        // project.
        StoreLibrary backLibrary;
        const auto back = readBackTimeline (backLibrary, file);
        ASSERT_TRUE (back && back->ok);
        expectSameTimeline (*timeline, result, *back, true);
        std::vector<std::size_t> sectionsBack;
        for (const auto& track : back->tracks)
            sectionsBack.push_back (track.midiSections.size());
        // Compares the lists position by position, so the note clips must come back on the right
        // track and not merely in the right number. Tracks without note clips count as 0 on both
        // sides.
        EXPECT_EQ (sectionsBack, noteClipsPerLane (projectDocument (file))) << "every note clip comes back";
    }
}
