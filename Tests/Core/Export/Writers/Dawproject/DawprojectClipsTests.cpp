// The clips of a DAWproject lane: how notes gather into clips by section and
// mute state, which notes are refused and why, and what an audio section
// needs of its sample file, embedded once per file or referenced outside.

#include "Core/Export/Writers/Dawproject/DawprojectClips.h"

#include "Core/Export/Writers/Dawproject/DawprojectDocument.h"

#include "Core/Formats/NumberText.h"
#include "Core/Media/SampleFormats.h"
#include "DawprojectTestSupport.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <limits>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Checks how note and audio clips become DAWproject XML, by comparing the produced element tree
// with expected text. The note tests fill an ExportTrack, pass it to writtenNoteClips and flatten
// the tree and the omissions into strings, so a whole case compares in two lines. The audio tests
// hand writeDawprojectAudioClip a Clips element, an archive, an id counter and a result, all of
// which it changes. A test that reuses these objects therefore sees ids and stored samples carry
// over from one call to the next. A small text-based audio format supplies sample rates that the
// audio test needs for its refusals.
ExportNote note (double start, double length, int key = 60, int velocity = 100, int section = -1, bool muted = false,
                 int channel = 0)
{
    // The braces fill the struct by position, and its order differs from the parameters: channel
    // and muted come before section.
    return { start, length, key, velocity, channel, muted, section };
}

/** "time duration enable name [note time/duration/key/vel ...]" per clip, absent attributes as "-". */
std::vector<std::string> clipTexts (const juce::XmlElement& clips)
{
    std::vector<std::string> texts;
    // Every child must hold a Notes element, because the result of the lookup is used without a
    // null check. This helper is for note clips only.
    for (auto* clip : clips.getChildIterator())
    {
        // Time and enable have no fallback, so a missing one leaves an empty text between the
        // spaces and the comparison fails. A missing duration is a legal result, shown as "-", as
        // in "4 - true Open".
        auto text = clip->getStringAttribute ("time") + " " + clip->getStringAttribute ("duration", "-") + " "
                    + clip->getStringAttribute ("enable") + " " + clip->getStringAttribute ("name", "-") + " [";
        juce::StringArray notes;
        for (auto* n : clip->getChildByName ("Notes")->getChildIterator())
            notes.add (n->getStringAttribute ("time") + "/" + n->getStringAttribute ("duration") + "/"
                       + n->getStringAttribute ("key") + "/" + n->getStringAttribute ("vel"));
        texts.push_back ((text + notes.joinIntoString (" ") + "]").toStdString());
    }
    return texts;
}

// Keeps the order and the repeats of the omissions, so comparing the list also checks that each
// refused note was reported separately.
std::vector<std::string> reasonsOf (const ProjectWriteResult& result)
{
    std::vector<std::string> reasons;
    for (const auto& omission : result.omissions)
        reasons.push_back (omission.reason);
    return reasons;
}

/** Files ending in ".rate" read as one second of silence at the rate their text gives:
    the basic formats only know whole-number rates. */
class RateTextFormat : public juce::AudioFormat
{
public:
    RateTextFormat() : juce::AudioFormat ("Rate text", ".rate") {}
    // The reader sets its own rate from the file, so no list of rates is offered here.
    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return { 16 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&,
                                              int) override
    {
        // Null is the framework's answer for "no writer available"; the format is only used for
        // reading.
        return nullptr;
    }
    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        // Reads the stream to its end, which does no harm because readSamples never goes back to
        // it. The text "44100.5" becomes the rate 44100.5.
        const auto rate = stream->readEntireStreamAsString().getDoubleValue();
        // The reader base class owns the stream from here and deletes it with itself. Opening
        // never fails here, so deleteStreamIfOpeningFails has no case to cover.
        auto* reader = new Reader (stream, rate);
        return reader;
    }

private:
    struct Reader : juce::AudioFormatReader
    {
        Reader (juce::InputStream* stream, double rate) : juce::AudioFormatReader (stream, "Rate text")
        {
            sampleRate = rate;
            numChannels = 1;
            bitsPerSample = 16;
            // Rounded up to whole samples: 44100.5 gives 44101, slightly more than one second. A
            // section that uses content from 0 to 0.5 therefore lies inside the file, and its
            // refusal has to come from the rate.
            lengthInSamples = (juce::int64) std::ceil (rate);
        }
        // Reports success without touching the destination buffers.
        bool readSamples (int* const*, int, int, juce::int64, int) override { return true; }
    };
};
} // namespace

TEST (DawprojectClips, gathersNotesIntoClipsBySectionAndMuteAndRefusesTheRest)
{
    // Every ordered comparison with NaN is false, so a range check such as "start < 0" alone would
    // let it pass. It is used both as a note start and as a section start.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One text covers all faults of a note's own numbers. A channel of 16 gets it as well,
    // although the text does not mention channels.
    const std::string invalid = "Note has an invalid position, pitch, length or velocity";
    struct Case
    {
        const char* what;
        std::vector<ExportMidiSection> sections;
        std::vector<ExportNote> notes;
        // Expected clips in document order, in the form clipTexts gives them.
        std::vector<std::string> clips;
        std::vector<std::string> reasons;
    };
    // Velocities are divided by 127, so 100 gives 0.7874015748031497. Without a section, a clip
    // spans its notes: starts 1 and 3 with lengths 1 and 0.5 give time 1, duration 2.5 and note
    // times 0 and 2. With a section, the section's bounds count instead, and an end of -1 leaves
    // the duration out. Section index -1 means outside any section, while -2 and 5 both name a
    // missing one. The note with start and length 1e308 is refused because their sum overflows to
    // infinity.
    const std::vector<Case> cases {
        { "two notes without sections", {}, { note (1.0, 1.0), note (3.0, 0.5) },
          { "1 2.5 true Lead [0/1/60/0.7874015748031497 2/0.5/60/0.7874015748031497]" }, {} },
        { "a muted and an unmuted note", {}, { note (2.0, 1.0, 60, 127, 0, true), note (0.0, 1.0, 61, 127, 0) },
          { "0 1 true Lead [0/1/61/1]", "2 1 false Lead [0/1/60/1]" }, {} },
        { "velocity 0 and 128 refused", {}, { note (0.0, 1.0, 60, 0), note (0.0, 1.0, 60, 128), note (0.0, 1.0, 60, 1) },
          { "0 1 true Lead [0/1/60/0.007874015748031496]" }, { invalid, invalid } },
        { "bad positions, keys, lengths and channels", {},
          { note (-1.0, 1.0), note (0.0, 0.0), note (0.0, -1.0), note (nan, 1.0), note (0.0, 1.0, 128), note (0.0, 1.0, -1),
            note (0.0, 1.0, 60, 100, -1, false, 16), note (1e308, 1e308) },
          {}, std::vector<std::string> (8, invalid) },
        { "an open section, and a section without notes",
          { { 4.0, -1.0, "Open", "#FF0000", false }, { 8.0, 12.0, "Empty", "", false } },
          { note (5.0, 1.0, 60, 127, 0) }, { "4 - true Open [1/1/60/1]" }, {} },
        { "a note naming a missing section", { { 0.0, 4.0, "A", "", false }, { 4.0, 8.0, "B", "", false } },
          { note (1.0, 1.0, 60, 127, 5), note (5.0, 1.0, 62, 127, 1), note (0.0, 1.0, 60, 127, -2) },
          { "4 4 true B [1/1/62/1]" }, { "Note refers to a missing MIDI section", "Note refers to a missing MIDI section" } },
        { "an unusable section refuses each of its notes",
          { { 4.0, 2.0, "Backwards", "", false }, { nan, 8.0, "Nowhere", "", false } },
          { note (4.0, 1.0, 60, 127, 0), note (5.0, 1.0, 60, 127, 0), note (6.0, 1.0, 60, 127, 1) }, {},
          std::vector<std::string> (3, "MIDI section has an invalid position or length") },
        { "sections, then the notes outside them, unmuted first",
          { { 0.0, 4.0, "A", "", false } },
          { note (1.0, 1.0, 60, 127, 0, true), note (0.5, 1.0, 61, 127, 0), note (9.0, 1.0, 62, 127, -1, true),
            note (6.0, 2.0, 63, 127, -1) },
          { "0 4 true A [0.5/1/61/1]", "0 4 false A [1/1/60/1]", "6 2 true Lead [0/2/63/1]", "9 1 false Lead [0/1/62/1]" },
          {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ExportTrack track;
        // The track name has two uses in the expectations: it names clips that have no section,
        // and it is the item of each omission.
        track.name = "Lead";
        track.midiSections = c.sections;
        track.notes = c.notes;
        std::int32_t ids = 1;
        ProjectWriteResult result;
        // The element is expected even when every note is refused; it is then simply empty.
        const auto clips = writtenNoteClips (track, ids, result);
        ASSERT_NE (clips, nullptr);
        EXPECT_EQ (clipTexts (*clips), c.clips);
        EXPECT_EQ (reasonsOf (result), c.reasons);
        for (const auto& omission : result.omissions)
            EXPECT_EQ (omission.item, "Lead");
        // Each note is either counted as written or has its own omission. With the missing
        // sections, one written note and two omissions make up the three notes given.
        EXPECT_EQ ((std::size_t) result.notesWritten + result.omissions.size(), c.notes.size()) << "no silent loss";
        // Refused notes and sections without notes use up no id. Two clips move the counter from 1
        // to 3.
        EXPECT_EQ (ids, 1 + (std::int32_t) c.clips.size()) << "one id per Notes";
    }
}

TEST (DawprojectClips, aSectionClipCarriesItsColourAndEveryNoteItsChannelAndRelease)
{
    ExportTrack track;
    track.name = "Keys";
    track.midiSections = { { 2.0, 6.0, "Verse", "#112233", false } };
    // Velocity 64 is chosen to differ from the release value expected below, which shows that the
    // release is not copied from the velocity.
    track.notes = { note (3.0, 0.25, 64, 64, 0, false, 9) };
    // Starting at 10 shows that the id comes from the caller's counter and not from a count kept
    // inside the writer.
    std::int32_t ids = 10;
    ProjectWriteResult result;
    const auto clips = writtenNoteClips (track, ids, result);
    ASSERT_NE (clips, nullptr);
    const auto* clip = clips->getChildByName ("Clip");
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->getStringAttribute ("color"), "#112233");
    EXPECT_EQ (clip->getChildByName ("Notes")->getStringAttribute ("id"), "id10");
    const auto* written = clip->getChildByName ("Notes")->getChildByName ("Note");
    EXPECT_EQ (written->getStringAttribute ("channel"), "9");
    // This is 100/127 rounded to six decimals, whatever the velocity of the note.
    EXPECT_EQ (written->getStringAttribute ("rel"), "0.787402");
    // Note times count from the start of the clip: 3 minus the section start 2 gives 1.
    EXPECT_EQ (written->getStringAttribute ("time"), "1");
}

TEST (DawprojectClips, audioSectionsNeedUsableNumbersAndAReadableWholeNumberRate)
{
    TempFolder temp;
    const auto wav = temp.file ("one second.wav");
    // 44100 frames at 44100 Hz make exactly one second in two channels. The content limits in the
    // table and the Audio attributes checked below rest on these numbers.
    ASSERT_TRUE (writeSineWav (wav, 44100.0, 2, 44100));
    const auto oddRate = temp.file ("odd.rate");
    ASSERT_TRUE (oddRate.replaceWithText ("44100.5"));
    const auto tooFast = temp.file ("fast.rate");
    // 3,000,000,000 is above 2,147,483,647, the largest signed 32-bit integer. It is a whole
    // number, so unlike 44100.5 it is reported as an unreadable format and not as invalid numbers.
    ASSERT_TRUE (tooFast.replaceWithText ("3000000000"));
    const auto notAudio = temp.file ("text.wav");
    // The extension promises a WAV file but the content has no WAV header, so the file exists and
    // still gives no reader.
    ASSERT_TRUE (notAudio.replaceWithText ("not audio at all"));
    // A folder with a sample's name shows that it is not enough for the path to exist; it has to
    // be a file.
    temp.file ("folder.wav").createDirectory();
    const auto path = [] (const juce::File& f) { return f.getFullPathName().toStdString(); };
    const std::string invalid = "Audio section has invalid numbers or its sample file is missing";

    struct Case
    {
        const char* what;
        // The first four numbers are start and end on the timeline, then start and end inside the
        // sample. The last flag mutes the section itself.
        ExportAudioSection section;
        bool trackMuted;
        const char* reason; // null: written
        // Null for the refused cases, which leave the loop before this is read.
        const char* enable;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Content may reach the exact end of the file, as 0 to 1 does in "whole file", but 0.5 to 1.5
    // runs past it and is refused. The two lengths need not agree: "whole file" spreads one second
    // of content over a timeline length of 2. A clip from 4 to 4 is refused because its length is
    // zero. Muting the track or the section is enough to give enable "false".
    const std::vector<Case> cases {
        { "plain", { 2.0, 4.0, 0.25, 0.75, path (wav), {}, false }, false, nullptr, "true" },
        { "whole file", { 0.0, 2.0, 0.0, 1.0, path (wav), {}, false }, false, nullptr, "true" },
        { "on a muted track", { 2.0, 4.0, 0.0, 0.5, path (wav), {}, false }, true, nullptr, "false" },
        { "muted itself", { 2.0, 4.0, 0.0, 0.5, path (wav), {}, true }, false, nullptr, "false" },
        { "rate 44,100.5", { 0.0, 1.0, 0.0, 0.5, path (oddRate), {}, false }, false, invalid.c_str(), nullptr },
        { "rate beyond 32 bits", { 0.0, 1.0, 0.0, 0.5, path (tooFast), {}, false }, false, "Sample format could not be read", nullptr },
        { "content past the end", { 0.0, 1.0, 0.5, 1.5, path (wav), {}, false }, false, invalid.c_str(), nullptr },
        { "start after end", { 4.0, 4.0, 0.0, 0.5, path (wav), {}, false }, false, invalid.c_str(), nullptr },
        { "content backwards", { 0.0, 4.0, 0.5, 0.25, path (wav), {}, false }, false, invalid.c_str(), nullptr },
        { "negative start", { -1.0, 4.0, 0.0, 0.5, path (wav), {}, false }, false, invalid.c_str(), nullptr },
        { "endless", { 0.0, inf, 0.0, 0.5, path (wav), {}, false }, false, invalid.c_str(), nullptr },
        { "relative path", { 0.0, 1.0, 0.0, 0.5, "one second.wav", {}, false }, false, invalid.c_str(), nullptr },
        { "missing file", { 0.0, 1.0, 0.0, 0.5, path (temp.file ("gone.wav")), {}, false }, false, invalid.c_str(), nullptr },
        { "a folder", { 0.0, 1.0, 0.0, 0.5, path (temp.file ("folder.wav")), {}, false }, false, invalid.c_str(), nullptr },
        { "not audio", { 0.0, 1.0, 0.0, 0.5, path (notAudio), {}, false }, false, "Sample format could not be read", nullptr },
    };
    auto formats = makeSampleFormatManager();
    // The manager takes ownership of the format. The false keeps it from becoming the default
    // format.
    formats->registerFormat (new RateTextFormat(), false);
    // Each case runs both ways, because a refusal must not depend on whether the sample is
    // embedded or referenced.
    for (const bool external : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (external ? ", external" : ", embedded"));
            juce::XmlElement clips ("Clips");
            // Fresh objects for each case, so that the counts are 0 or 1 and the first id is
            // always id1.
            DawprojectArchive archive;
            std::int32_t ids = 1;
            ProjectWriteResult result;
            writeDawprojectAudioClip (clips, c.section, c.trackMuted, external, archive, *formats, ids, result);
            if (c.reason != nullptr)
            {
                EXPECT_EQ (clips.getNumChildElements(), 0);
                ASSERT_EQ (result.omissions.size(), 1u);
                EXPECT_EQ (result.omissions[0].reason, c.reason);
                // A refused section is identified by its sample path.
                EXPECT_EQ (result.omissions[0].item, c.section.samplePath);
                EXPECT_EQ (result.audioClipsWritten, 0);
                // Nothing may be stored for a refused section, or the archive would hold a file
                // that no clip uses.
                EXPECT_EQ (archive.zip.size(), 0u);
                continue;
            }
            EXPECT_TRUE (result.omissions.empty());
            EXPECT_EQ (result.audioClipsWritten, 1);
            const auto* clip = clips.getChildByName ("Clip");
            ASSERT_NE (clip, nullptr);
            EXPECT_EQ (clip->getStringAttribute ("time"), formatDawprojectNumber (c.section.start));
            EXPECT_EQ (clip->getStringAttribute ("duration"), formatDawprojectNumber (c.section.end - c.section.start));
            EXPECT_EQ (clip->getStringAttribute ("enable"), c.enable);
            EXPECT_EQ (clip->getStringAttribute ("name"), "one second");
            const auto* warps = clip->getChildByName ("Warps");
            const auto* audio = warps->getChildByName ("Audio");
            EXPECT_EQ (audio->getStringAttribute ("id"), "id1");
            // This is the length of the whole file, not of the part in use: the "plain" case plays
            // only 0.25 to 0.75 and still expects 1.
            EXPECT_EQ (audio->getStringAttribute ("duration"), "1");
            EXPECT_EQ (audio->getStringAttribute ("channels"), "2");
            EXPECT_EQ (audio->getStringAttribute ("sampleRate"), "44100");
            const auto* file = audio->getChildByName ("File");
            // An external sample keeps its full path as given. An embedded one is named after the
            // id of the Audio element that first stored it.
            EXPECT_EQ (file->getStringAttribute ("path"), external ? juce::String (c.section.samplePath) : "audio/sample_id1.wav");
            EXPECT_EQ (file->getStringAttribute ("external"), external ? "true" : "false");
            EXPECT_EQ (archive.zip.size(), external ? 0u : 1u);
            // Children 1 and 2 are the warp points, which tie clip time to sample time. In "plain"
            // the last one sets time 2, from 4 - 2, against content time 0.75.
            const auto* last = warps->getChildElement (2);
            ASSERT_NE (last, nullptr);
            EXPECT_EQ (warps->getChildElement (1)->getStringAttribute ("contentTime"), formatDawprojectNumber (c.section.sampleStart));
            EXPECT_EQ (last->getStringAttribute ("time"), formatDawprojectNumber (c.section.end - c.section.start));
            EXPECT_EQ (last->getStringAttribute ("contentTime"), formatDawprojectNumber (c.section.sampleEnd));
        }
}

TEST (DawprojectClips, aSampleThatSeveralSectionsUseIsStoredOnce)
{
    TempFolder temp;
    const auto wav = temp.file ("loop.wav");
    ASSERT_TRUE (writeSineWav (wav, 48000.0, 1, 48000));
    const auto other = temp.file ("other.wav");
    // Written with the same arguments as loop.wav, yet it gets an entry of its own below: samples
    // are shared by path, not by content.
    ASSERT_TRUE (writeSineWav (other, 48000.0, 1, 48000));
    const auto path = wav.getFullPathName().toStdString();
    juce::XmlElement clips ("Clips");
    DawprojectArchive archive;
    std::int32_t ids = 1;
    ProjectWriteResult result;
    auto formats = makeSampleFormatManager();
    for (const double start : { 0.0, 4.0 })
        writeDawprojectAudioClip (clips, { start, start + 2.0, 0.0, 1.0, path, {}, false }, false, false, archive, *formats,
                                  ids, result);
    writeDawprojectAudioClip (clips, { 8.0, 9.0, 0.0, 1.0, other.getFullPathName().toStdString(), {}, false }, false, false,
                              archive, *formats, ids, result);
    EXPECT_EQ (result.audioClipsWritten, 3);
    EXPECT_EQ (archive.zip.size(), 2u);
    ASSERT_EQ (archive.samples.size(), 2u);
    EXPECT_EQ (archive.samples.at (path), "audio/sample_id1.wav");
    juce::StringArray paths;
    for (auto* clip : clips.getChildIterator())
        paths.add (clip->getChildByName ("Warps")->getChildByName ("Audio")->getChildByName ("File")->getStringAttribute ("path"));
    // Each clip draws an id even when it reuses a stored sample. The second clip takes id2 but
    // points to the first file, so the third clip's file is named after id3.
    EXPECT_EQ (paths.joinIntoString (","), "audio/sample_id1.wav,audio/sample_id1.wav,audio/sample_id3.wav");
}

TEST (DawprojectClips, everyNoteTimeIsTheShortestPlainTextOfItsValue)
{
    // Whole thousandths, their neighbours one step off, sums that miss them, and the edges of the short form.
    std::vector<double> times = { 0.001, 0.0005, 0.0009999, 0.3, 0.1 + 0.2, 1.0 / 3.0, 16.0, 16.125, 999999999999.999,
                                  1e12, 1e12 + 0.5, 4503599627370.496, 123456.789, 0.5, 2.0, 1024.0 };
    // Adds 2999 rounds of four values to the 16 above, 12012 notes in all.
    for (int i = 1; i < 3000; ++i)
    {
        // Close to a multiple of 37 thousandths, from 0.037 up to 110.963. The product is rounded
        // at each step, so it can miss the double nearest to that decimal.
        const double exact = i * 0.001 * 37;
        times.push_back (exact);
        // The next double below, and after it the next one above. They differ from the value only
        // in the last bit and need a longer text, so a writer that rounds to thousandths would
        // fail here.
        times.push_back (std::nextafter (exact, 0.0));
        times.push_back (std::nextafter (exact, 1e300));
        times.push_back (i * 0.15 + 0.05);
    }
    ExportTrack track;
    track.name = "Times";
    // The section starts at 0, so the written time is the note's own start with nothing taken
    // away. It is open, so the starts beyond 1e12 still belong to it.
    track.midiSections = { { 0.0, -1.0, "All", "", false } };
    for (const double time : times)
        track.notes.push_back (note (time, 0.25, 60, 100, 0));
    std::int32_t ids = 1;
    ProjectWriteResult result;
    const auto clips = writtenNoteClips (track, ids, result);
    ASSERT_NE (clips, nullptr);
    const auto* list = clips->getChildByName ("Clip")->getChildByName ("Notes");
    // Proves that no note was refused before the loop pairs elements with times by index. The
    // times are not sorted, so the notes must also keep the order they were given in.
    ASSERT_EQ (list->getNumChildElements(), (int) times.size());
    // If the formatter gives no text, "?" stands in and the comparison fails. The message prints
    // 17 digits, enough to tell neighbouring doubles apart.
    for (int i = 0; i < (int) times.size(); ++i)
        EXPECT_EQ (list->getChildElement (i)->getStringAttribute ("time").toStdString(),
                   formatNumberPlain (times[(std::size_t) i]).value_or ("?"))
            << std::setprecision (17) << times[(std::size_t) i];
}
