// The clips of the set: MIDI clips with one key track per key and every
// refused note reported, audio clips written unwarped from samples Live 10
// can play, each referenced relative to the set.

#include "AbletonWriterTestSupport.h"
#include "Core/Export/Writers/Ableton/AbletonAudioClips.h"
#include "Core/Export/Writers/Ableton/AbletonMidiClips.h"

#include <limits>

namespace sarnik::test
{
namespace
{
// The returned pointers lead into the XML owned by the set, so the set must outlive them. A Tracks
// element has to exist, and the tests therefore call this after asserting that the error is empty.
std::vector<juce::XmlElement*> clipsOf (const WrittenSet& set, const char* name)
{
    return elementsNamed (*set.liveSet->getChildByName ("Tracks"), name);
}

// Flattens the notes into one string in document order, so a single comparison pins the order of
// the key tracks, the order of the notes and the ids. For example "0/48 t2.5 d0.5 v90 off64 false
// #1" is key track 0 holding key 48, with a disabled note of id 1 that starts 2.5 beats into the
// clip.
juce::String notesText (juce::XmlElement* clip)
{
    juce::StringArray parts;
    for (auto* keyTrack : elementsNamed (*clip, "KeyTrack"))
        for (auto* note : elementsNamed (*keyTrack, "MidiNoteEvent"))
            parts.add (keyTrack->getStringAttribute ("Id") + "/" + valueAt (keyTrack, "MidiKey") + " t"
                       + note->getStringAttribute ("Time") + " d" + note->getStringAttribute ("Duration") + " v"
                       + note->getStringAttribute ("Velocity") + " off" + note->getStringAttribute ("OffVelocity") + " "
                       + note->getStringAttribute ("IsEnabled") + " #" + note->getStringAttribute ("NoteId"));
    return parts.joinIntoString (", ");
}

// Fields not set here keep their defaults. An end of -1 is how the tests ask for an open section.
ExportMidiSection section (double start, double end, const char* name = "")
{
    ExportMidiSection s;
    s.start = start;
    s.end = end;
    s.name = name;
    return s;
}

// The first two values are beats on the timeline and the next two are seconds in the sample. The
// two ranges have to agree with the tempo or the section counts as stretched.
ExportAudioSection audio (double start, double end, double sampleStart, double sampleEnd, const juce::File& sample)
{
    return { start, end, sampleStart, sampleEnd, sample.getFullPathName().toStdString(), {}, false };
}
} // namespace

// Writes a whole set and reads the clip back. Positions of the clip itself stay in timeline beats,
// while notes and loop values count from the clip start.
TEST (AbletonSetMidiClips, NotesAreGroupedByKeyWithTimesFromTheClipStart)
{
    TempFolder folder;
    auto timeline = plainExportTimeline();
    timeline.numerator = 3;
    timeline.tempoChanges.push_back ({ "0", "signature", {}, {}, 7, 8, "ableton" });
    auto track = liveTrack ("Keys", "k");
    track.midiSections = { section (4, 8, "Verse") };
    // Key 48 sounds later than key 60 and comes second in the list, yet it is expected in key
    // track 0 with note id 1. Key tracks are ordered by key, and note ids follow that order rather
    // than time. Its time is 6.5 - 4 = 2.5.
    auto muted = liveNote (6.5, 0.5, 48, 90, 0);
    // A disabled note is kept with IsEnabled false, and it still counts in notesWritten, which is
    // why two notes are expected below.
    muted.disabled = true;
    track.notes = { liveNote (4, 1, 60, 100, 0), muted };
    timeline.tracks = { track };
    const auto set = writeLiveSet (timeline, folder.folder);
    ASSERT_EQ (set.result.error, "");
    const auto clips = clipsOf (set, "MidiClip");
    ASSERT_EQ (clips.size(), 1u);
    auto* clip = clips[0];
    EXPECT_EQ (clip->getStringAttribute ("Id"), "0");
    EXPECT_EQ (clip->getStringAttribute ("Time"), "4");
    EXPECT_EQ (notesText (clip), "0/48 t2.5 d0.5 v90 off64 false #1, 1/60 t0 d1 v100 off64 true #2");
    EXPECT_EQ (valueAt (clip, "Name"), "Verse");
    EXPECT_EQ (valueAt (clip, "CurrentStart"), "4");
    EXPECT_EQ (valueAt (clip, "CurrentEnd"), "8");
    // The loop runs from 0 to the section length, 8 - 4 = 4, unlike CurrentStart and CurrentEnd,
    // which hold 4 and 8.
    EXPECT_EQ (valueAt (clip, "Loop/LoopStart"), "0");
    EXPECT_EQ (valueAt (clip, "Loop/LoopEnd"), "4");
    EXPECT_EQ (valueAt (clip, "Loop/OutMarker"), "4");
    EXPECT_EQ (valueAt (clip, "Loop/HiddenLoopEnd"), "4");
    EXPECT_EQ (valueAt (clip, "Loop/LoopOn"), "false");
    EXPECT_EQ (valueAt (clip, "Disabled"), "false");
    // The start signature of the whole set, not the later change.
    EXPECT_EQ (valueAt (clip, "TimeSignature/TimeSignatures/RemoteableTimeSignature/Numerator"), "3");
    EXPECT_EQ (valueAt (clip, "TimeSignature/TimeSignatures/RemoteableTimeSignature/Denominator"), "4");
    EXPECT_EQ (set.result.notesWritten, 2);
}

// Places one refused note between two good ones in a fresh set per case. The good notes must both
// arrive, so a refusal may neither stop the loop nor fail the export.
TEST (AbletonSetMidiClips, EveryNoteLiveCannotHoldIsReportedOnItsOwn)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    auto channel = [] (int c)
    {
        auto n = liveNote (1, 1, 60);
        n.channel = c;
        return n;
    };
    struct Case
    {
        const char* what;
        ExportNote note;
    };
    // The values sit just outside the accepted limits on both sides: velocity 0 and 128, key -1
    // and 128, channel -1 and 16. In the last case start and length are each finite, but their sum
    // overflows to infinity, so checking the two separately would not catch it.
    const Case refused[] = {
        { "velocity 0", liveNote (1, 1, 60, 0) }, { "velocity 128", liveNote (1, 1, 60, 128) },
        { "key 128", liveNote (1, 1, 128) },      { "key -1", liveNote (1, 1, -1) },
        { "channel 16", channel (16) },           { "channel -1", channel (-1) },
        { "length 0", liveNote (1, 0, 60) },      { "negative start", liveNote (-1, 1, 60) },
        { "start not a number", liveNote (nan, 1, 60) },
        { "end overflows", liveNote (std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 60) },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        TempFolder folder;
        auto timeline = plainExportTimeline();
        auto track = liveTrack ("Keys", "k");
        track.notes = { liveNote (0, 1, 64), c.note, liveNote (2, 1, 67) };
        timeline.tracks = { track };
        const auto set = writeLiveSet (timeline, folder.folder);
        ASSERT_EQ (set.result.error, "");
        EXPECT_EQ (set.result.notesWritten, 2);
        ASSERT_EQ (set.result.omissions.size(), 1u);
        EXPECT_EQ (set.result.omissions[0].item, "Keys");
        EXPECT_EQ (set.result.omissions[0].reason, "Note has an invalid position, pitch, length, or velocity");
        EXPECT_EQ (set.result.itemsOmitted, 1);
        // Without sections: one clip from 0 to the last note end.
        const auto clips = clipsOf (set, "MidiClip");
        ASSERT_EQ (clips.size(), 1u);
        // The end is 2 + 1 = 3 from the last good note. A refused note must not stretch the clip,
        // which matters most for the one whose end overflows.
        EXPECT_EQ (valueAt (clips[0], "CurrentEnd"), "3");
    }
}

TEST (AbletonSetMidiClips, ClipRequestsFollowTheSectionsAndReportNotesTheyCannotPlace)
{
    struct Case
    {
        const char* what;
        std::vector<ExportMidiSection> sections;
        std::vector<ExportNote> notes;
        // One entry per expected clip, as id, name, start-end and note count, so "2 Keys 9-14 2"
        // is clip 2 named Keys from beat 9 to 14 with two notes.
        const char* clips;
        std::vector<std::string> omissions;
    };
    // The last argument of a note is its section index. Only -1 means no section, so 5 and -2 are
    // reported as missing sections. Notes without a section share a clip from the first start to
    // the last end, here 9 to 12 + 2 = 14. An open section ends at its last note, 5 + 2 = 7. A
    // backward section is reported once per note, not once for itself, and an invalid note in it
    // keeps its own reason.
    const Case cases[] = {
        { "notes in no section form a last clip named after the track",
          { section (0, 4, "A"), section (4, 8, "B") },
          { liveNote (1, 1, 60, 100, 0), liveNote (9, 1, 60, 100, -1), liveNote (12, 2, 62, 100, -1) },
          "0 A 0-4 1, 1 B 4-8 0, 2 Keys 9-14 2", {} },
        { "an open section ends at its last note", { section (2, -1, "Open") },
          { liveNote (2, 1, 60, 100, 0), liveNote (5, 2, 60, 100, 0) }, "0 Open 2-7 2", {} },
        { "an open section without notes writes nothing", { section (2, -1, "Open") }, {}, "", {} },
        { "a section that ends before it starts reports its notes",
          { section (8, 4, "Back") }, { liveNote (8, 1, 60, 100, 0), liveNote (9, 1, 60, 0, 0) }, "",
          { "MIDI section has an invalid position or length", "Note has an invalid position, pitch, length, or velocity" } },
        { "a section the track does not have", { section (0, 4, "A") },
          { liveNote (0, 1, 60, 100, 5), liveNote (0, 1, 60, 100, -2), liveNote (1, 1, 61, 100, 0) }, "0 A 0-4 1",
          { "Note refers to a missing MIDI section", "Note refers to a missing MIDI section" } },
        { "notes in no section that are all invalid", { section (0, 4, "A") }, { liveNote (1, 1, 200, 100, -1) },
          "0 A 0-4 0", { "Note has an invalid position, pitch, length, or velocity" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder folder;
        auto timeline = plainExportTimeline();
        auto track = liveTrack ("Keys", "k");
        track.midiSections = c.sections;
        track.notes = c.notes;
        timeline.tracks = { track };
        const auto set = writeLiveSet (timeline, folder.folder);
        ASSERT_EQ (set.result.error, "");
        juce::StringArray clips;
        for (auto* clip : clipsOf (set, "MidiClip"))
            clips.add (clip->getStringAttribute ("Id") + " " + valueAt (clip, "Name") + " " + valueAt (clip, "CurrentStart")
                       + "-" + valueAt (clip, "CurrentEnd") + " "
                       + juce::String ((int) elementsNamed (*clip, "MidiNoteEvent").size()));
        EXPECT_EQ (clips.joinIntoString (", "), c.clips);
        std::vector<std::string> omitted;
        for (const auto& o : set.result.omissions)
            omitted.push_back (o.reason);
        // Compares the reasons in order, so they must come out in the order shown in each case.
        EXPECT_EQ (omitted, c.omissions);
        // No silent loss: written plus reported is every note.
        EXPECT_EQ (set.result.notesWritten + (int) set.result.omissions.size(), (int) c.notes.size());
    }
}

// Calls the note writer directly on a clip that lacks a KeyTracks element, a state the whole-set
// tests do not produce. Each note must be reported separately and nothing counted as written.
TEST (AbletonSetMidiClips, AClipWithoutKeyTracksReportsItsNotes)
{
    juce::XmlElement clip ("MidiClip");
    clip.createNewChildElement ("CurrentStart")->setAttribute ("Value", "0");
    ProjectWriteResult result;
    const auto track = liveTrack ("Keys", "k");
    const auto a = liveNote (0, 1, 60), b = liveNote (1, 1, 62);
    // The notes are handed over by pointer, so both locals have to live until the call returns.
    writeAbletonNotes (clip, track, { &a, &b }, 0, 2, result);
    EXPECT_EQ (result.notesWritten, 0);
    ASSERT_EQ (result.omissions.size(), 2u);
    EXPECT_EQ (result.omissions[0].reason, "Note could not be written because the Live template has no key track");
    EXPECT_EQ (clip.getChildByName ("CurrentStart")->getStringAttribute ("Value"), "0");
}

TEST (AbletonSetAudioClips, SectionsAreTakenOnlyUnstretchedFromSamplesLiveCanPlay)
{
    TempFolder folder;
    writeTestWav (folder.file ("Kick 01.wav"), 4.0);
    writeTestWav (folder.file ("Surround.wav"), 1.0, 6);
    writeTestWav (folder.file ("Short.WAV"), 1.0, 1);
    // This file exists and has the right extension but is plain text, so it reaches the step that
    // reads the audio and fails there.
    folder.file ("Broken.wav").replaceWithText ("RIFF but not really");
    // Neither this file nor the next holds real audio, so their reasons must come from the
    // extension and not from decoding. The upper-case extension also checks that case is ignored.
    folder.file ("Song.MP3").replaceWithText ("mp3");
    folder.file ("Song.m4a").replaceWithText ("m4a");
    // A directory with a sample's name shows that existing on disk is not enough; the path must
    // lead to a file.
    folder.file ("Folder.wav").createDirectory();
    const auto kick = folder.file ("Kick 01.wav");
    struct Case
    {
        const char* what;
        double tempo;
        ExportAudioSection section;
        const char* reason;
    };
    // A section is unstretched when beats * 60 / tempo equals the sample range in seconds: 4 * 60
    // / 120 = 2 fits 1.0 to 3.0, and 4 * 60 / 100 = 2.4 fits 1.0 to 3.4. The stretched case offers
    // 2.5 seconds for 2. The path and format cases keep matching lengths, so only the file can be
    // the cause of their refusal.
    const Case cases[] = {
        { "two seconds at 120 BPM are four beats", 120, audio (0, 4, 1.0, 3.0, kick), "" },
        { "at 100 BPM four beats are 2.4 seconds", 100, audio (0, 4, 1.0, 3.4, kick), "" },
        { "a mono file in upper case", 120, audio (0, 1, 0.0, 0.5, folder.file ("Short.WAV")), "" },
        { "stretched", 120, audio (0, 4, 1.0, 3.5, kick), "Stretched audio section is omitted in this version" },
        { "end at start", 120, audio (4, 4, 1.0, 1.0, kick), "Audio section has an invalid position or sample range" },
        { "negative start", 120, audio (-1, 1, 0.0, 1.0, kick), "Audio section has an invalid position or sample range" },
        { "sample end below start", 120, audio (0, 1, 2.0, 1.5, kick), "Audio section has an invalid position or sample range" },
        { "relative path", 120, { 0, 4, 0, 2, "Kick 01.wav", {}, false }, "The sample file is missing or its path is not absolute" },
        { "missing file", 120, audio (0, 4, 0, 2, folder.file ("Gone.wav")), "The sample file is missing or its path is not absolute" },
        { "a folder", 120, audio (0, 4, 0, 2, folder.file ("Folder.wav")), "The sample file is missing or its path is not absolute" },
        { "mp3", 120, audio (0, 4, 0, 2, folder.file ("Song.MP3")), "MP3 decoding is not reliably available in Live 10 on Windows" },
        { "m4a", 120, audio (0, 4, 0, 2, folder.file ("Song.m4a")), "This sample file format is not supported by Live 10" },
        { "six channels", 120, audio (0, 1, 0, 0.5, folder.file ("Surround.wav")), "Live 10 supports mono and stereo samples only" },
        { "damaged", 120, audio (0, 1, 0, 0.5, folder.file ("Broken.wav")), "The sample file cannot be read reliably" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto timeline = plainExportTimeline();
        timeline.tempo = c.tempo;
        auto track = liveTrack ("Drums", "d", "audio");
        track.audioSections = { c.section };
        timeline.tracks = { track };
        // Every case writes the set into the folder that holds the samples, so the sample files
        // are created once and shared.
        const auto set = writeLiveSet (timeline, folder.folder, "Case.als");
        ASSERT_EQ (set.result.error, "");
        const auto clips = clipsOf (set, "AudioClip");
        // An empty reason marks a section that must be written; the continue then skips the checks
        // meant for refusals.
        if (*c.reason == '\0')
        {
            EXPECT_TRUE (set.result.omissions.empty());
            ASSERT_EQ (clips.size(), 1u);
            EXPECT_EQ (set.result.audioClipsWritten, 1);
            EXPECT_EQ (expectFileRefsResolve (*set.liveSet, folder.folder), 1);
            continue;
        }
        EXPECT_TRUE (clips.empty());
        ASSERT_EQ (set.result.omissions.size(), 1u);
        // Audio omissions name the sample path as their item, whereas note omissions name the
        // track.
        EXPECT_EQ (set.result.omissions[0].item, c.section.samplePath);
        EXPECT_EQ (set.result.omissions[0].reason, c.reason);
        EXPECT_EQ (set.result.itemsOmitted, 1);
    }
}

TEST (AbletonSetAudioClips, AWrittenClipIsUnwarpedAndNamedAfterItsSample)
{
    TempFolder folder;
    const auto kick = folder.file ("Samples/Kick 01.wav");
    writeTestWav (kick, 4.0);
    auto timeline = plainExportTimeline();
    timeline.numerator = 7;
    timeline.denominator = 8;
    auto track = liveTrack ("Drums", "d", "audio");
    auto second = audio (8, 10, 2.0, 3.0, kick);
    second.disabled = true;
    track.audioSections = { audio (2, 6, 1.0, 3.0, kick), second };
    // The copy is taken after the sections are set, so it inherits both; resize then keeps only
    // the first, which is not disabled itself. The Disabled value of the third clip can therefore
    // come only from the muted track.
    auto mutedTrack = track;
    mutedTrack.name = "Muted";
    mutedTrack.id = "m";
    mutedTrack.muted = true;
    mutedTrack.audioSections.resize (1);
    timeline.tracks = { track, mutedTrack };
    const auto set = writeLiveSet (timeline, folder.folder);
    ASSERT_EQ (set.result.error, "");
    const auto clips = clipsOf (set, "AudioClip");
    ASSERT_EQ (clips.size(), 3u);
    auto* clip = clips[0];
    // Audio clip ids start at 1 within the track, while MIDI clip ids start at 0.
    EXPECT_EQ (clip->getStringAttribute ("Id"), "1");
    EXPECT_EQ (clips[1]->getStringAttribute ("Id"), "2");
    EXPECT_EQ (clip->getStringAttribute ("Time"), "2");
    EXPECT_EQ (valueAt (clip, "Name"), "Kick 01");
    EXPECT_EQ (valueAt (clip, "CurrentStart"), "2");
    EXPECT_EQ (valueAt (clip, "CurrentEnd"), "6");
    // Loop values of an unwarped clip are seconds in the sample, 1 to 3, while CurrentStart and
    // CurrentEnd remain beats, 2 to 6.
    EXPECT_EQ (valueAt (clip, "Loop/LoopStart"), "1");
    EXPECT_EQ (valueAt (clip, "Loop/LoopEnd"), "3");
    EXPECT_EQ (valueAt (clip, "Loop/OutMarker"), "3");
    EXPECT_EQ (valueAt (clip, "Loop/HiddenLoopStart"), "1");
    EXPECT_EQ (valueAt (clip, "Loop/HiddenLoopEnd"), "3");
    EXPECT_EQ (valueAt (clip, "IsWarped"), "false");
    EXPECT_EQ (valueAt (clip, "SampleVolume"), "1");
    EXPECT_EQ (valueAt (clip, "Disabled"), "false");
    EXPECT_EQ (valueAt (clips[1], "Disabled"), "true");
    EXPECT_EQ (valueAt (clips[2], "Disabled"), "true");
    EXPECT_EQ (valueAt (clip, "TimeSignature/TimeSignatures/RemoteableTimeSignature/Numerator"), "7");
    EXPECT_EQ (valueAt (clip, "TimeSignature/TimeSignatures/RemoteableTimeSignature/Denominator"), "8");
    // Two markers tie sample seconds to beats. From 1 to 3 seconds the beats run from 2 to 6, so 4
    // beats in 2 seconds give 120 BPM.
    const auto markers = elementsNamed (*clip, "WarpMarker");
    ASSERT_EQ (markers.size(), 2u);
    EXPECT_EQ (markers[0]->getStringAttribute ("SecTime") + " " + markers[0]->getStringAttribute ("BeatTime"), "1 2");
    EXPECT_EQ (markers[1]->getStringAttribute ("SecTime") + " " + markers[1]->getStringAttribute ("BeatTime"), "3 6");
    auto* fileRef = clip->getChildByName ("SampleRef")->getChildByName ("FileRef");
    EXPECT_EQ (valueAt (fileRef, "Name"), "Kick 01.wav");
    EXPECT_EQ (valueAt (fileRef, "HasRelativePath"), "true");
    EXPECT_EQ (valueAt (fileRef, "RelativePathType"), "1");
    EXPECT_EQ (valueAt (fileRef, "SearchHint/FileSize"), juce::String (kick.getSize()));
    // Three references are expected, one per clip over both tracks, although all of them lead to
    // the same file.
    EXPECT_EQ (expectFileRefsResolve (*set.liveSet, folder.folder), 3);
}

// Builds the track up step by step to show what the writer needs: the path down to Events alone is
// not enough, since it also requires an AudioClip there as a template. With no sections to write,
// the call then succeeds and removes the template, leaving Events empty.
TEST (AbletonSetAudioClips, ATrackWithoutTheClipStructureFailsTheExport)
{
    juce::XmlElement track ("AudioTrack");
    ProjectWriteResult result;
    EXPECT_FALSE (writeAbletonAudioClips (track, {}, {}, false, 120, 4, 4, result));
    auto* events = track.createNewChildElement ("DeviceChain")->createNewChildElement ("MainSequencer")
                       ->createNewChildElement ("Sample")->createNewChildElement ("ArrangerAutomation")
                       ->createNewChildElement ("Events");
    EXPECT_FALSE (writeAbletonAudioClips (track, {}, {}, false, 120, 4, 4, result));
    events->createNewChildElement ("AudioClip");
    EXPECT_TRUE (writeAbletonAudioClips (track, {}, {}, false, 120, 4, 4, result));
    EXPECT_EQ (events->getNumChildElements(), 0);
}

} // namespace sarnik::test
