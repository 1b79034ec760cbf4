/*
 * Writes a track's notes and audio sections as DAWproject clips. Notes are checked first, then
 * grouped by their MIDI section and split by mute state, and each non-empty group becomes one clip
 * whose notes are kept as text beside the element tree. An audio section becomes a clip with warp
 * points over a sample file that is either referenced in place or stored once in the archive. The
 * id counter, the result and the archive are shared across calls: ids are taken in writing order,
 * and whatever is left out is reported in the result.
 */
#include "Core/Export/Writers/Dawproject/DawprojectClips.h"

#include "Core/Export/Writers/Dawproject/DawprojectDocument.h"
#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlElementText.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/WholeFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{

// Adds one entry per call, with the reason translated here, so callers pass the plain text and
// call it once for each thing dropped.
void omit (ProjectWriteResult& result, const std::string& item, const char* reason)
{
    result.omissions.push_back ({ item, juce::translate (reason).toStdString(), {} });
}

// The ranges matter beyond the file format: key, velocity and channel later index tables of 128
// texts without another check. The end is tested as well, because two finite numbers can add up to
// infinity.
bool isValidNote (const ExportNote& note)
{
    const double end = note.start + note.length;
    return std::isfinite (note.start) && std::isfinite (note.length) && std::isfinite (end) && note.start >= 0.0
           && note.length > 0.0 && note.key >= 0 && note.key <= 127 && note.velocity >= 1 && note.velocity <= 127
           && note.channel >= 0 && note.channel <= 15;
}

// A negative end marks a section without a known end. Otherwise the end must lie after the start,
// so an empty section is refused.
bool isUsableSection (const ExportMidiSection& section)
{
    return std::isfinite (section.start) && section.start >= 0.0 && std::isfinite (section.end)
           && (section.end < 0.0 || section.end > section.start);
}

/** The texts of the values 0..127 and of the velocities v / 127, made once. */
struct SmallNumberTexts
{
    SmallNumberTexts()
    {
        for (int i = 0; i < 128; ++i)
        {
            integers[(std::size_t) i] = std::to_string (i);
            velocities[(std::size_t) i] = formatNumberPlain (i / 127.0).value_or (std::string());
        }
    }

    std::array<std::string, 128> integers;
    std::array<std::string, 128> velocities;
};

const SmallNumberTexts& smallNumberTexts()
{
    // Built on the first call and shared from then on; initialisation of a local static is
    // thread-safe.
    static const SmallNumberTexts texts;
    return texts;
}

/** A note time as appendNumberPlain writes it. Most times are whole thousandths:
    such a value is the double nearest to m / 1000, no other text of as few
    digits reads back to it while its spacing is below 0.001, and so its text
    is m / 1000 itself, made here without the general conversion. */
void appendNoteTime (std::string& text, double value)
{
    const double magnitude = std::fabs (value);
    // Zero, NaN and tiny values fail this test and take the general conversion. The upper bound
    // keeps the product near 1e15 at most, where a double still holds whole numbers exactly.
    if (magnitude >= 0.001 && magnitude < 1e12)
    {
        const auto thousandths = (std::int64_t) (magnitude * 1000.0 + 0.5);
        // Dividing back shows whether the value really is that thousandth: 1.25 gives 1250 and
        // matches, while a third gives 333 and does not.
        if ((double) thousandths / 1000.0 == magnitude)
        {
            // The longest text is a sign, 12 digits, a point and 3 decimals, 17 characters in all.
            char digits[24];
            auto* end = digits;
            if (value < 0.0)
                *end++ = '-';
            end = std::to_chars (end, digits + sizeof (digits), thousandths / 1000).ptr;
            if (auto rest = (int) (thousandths % 1000); rest != 0)
            {
                *end++ = '.';
                // Stops once nothing is left, so trailing zeros are not written: 1250 leaves 250
                // and gives "1.25", while 1005 leaves 5 and gives "1.005".
                for (int unit = 100; rest != 0; unit /= 10)
                {
                    *end++ = (char) ('0' + rest / unit);
                    rest %= unit;
                }
            }
            text.append (digits, end);
            return;
        }
    }
    appendNumberPlain (text, value);
}

/** A note clip; a span clip (the notes outside sections) always has its name
    and gets its duration after its notes, once their extent is known. */
void addNoteClip (juce::XmlElement& clips, std::int32_t& ids, ProjectWriteResult& result, XmlListTexts& lists,
                  const std::vector<const ExportNote*>& notes, double clipStart, std::optional<double> length,
                  bool muted, const std::string& name, const std::string& color, bool spanClip)
{
    // byMute also hands over empty lists; this is where they end without a clip or a used id.
    if (notes.empty())
        return;
    const auto& numbers = smallNumberTexts();

    auto& clip = *clips.createNewChildElement ("Clip");
    clip.setAttribute ("time", formatDawprojectNumber (clipStart));
    if (length && ! spanClip)
        clip.setAttribute ("duration", formatDawprojectNumber (*length));
    clip.setAttribute ("enable", muted ? "false" : "true");
    if (spanClip || ! name.empty())
        clip.setAttribute ("name", dawprojectText (name));
    if (! color.empty())
        clip.setAttribute ("color", dawprojectText (color));

    auto& list = *clip.createNewChildElement ("Notes");
    list.setAttribute ("id", takeDawprojectId (ids));
    // The notes go in as text: as elements they were most of the export's time.
    XmlListText text;
    // A note's text takes about 120 bytes.
    text.reserve (notes.size() * 128);
    // NaN equals nothing, so the first note always makes its own texts. The comparisons below are
    // written as a negated == for the same reason.
    double lastLength = std::numeric_limits<double>::quiet_NaN();
    double lastVelocity = std::numeric_limits<double>::quiet_NaN();
    std::string timeText, lengthText, velocityText, releaseText;
    for (const auto* note : notes)
    {
        timeText.clear();
        // Note times count from the clip's start: a note at 10 in a clip at 8 is written as 2. A
        // note ahead of its section's start gets a negative time.
        appendNoteTime (timeText, note->start - clipStart);
        // Neighbouring notes mostly share their length and velocity, so those texts are made again only when they change.
        if (! (note->length == lastLength))
        {
            lastLength = note->length;
            lengthText.clear();
            appendNumberPlain (lengthText, note->length);
        }
        // The values as read go out as they came; the 0..127 steps only stand in for a velocity never read so.
        std::string_view velocity = numbers.velocities[(std::size_t) note->velocity];
        if (note->velocityValue)
        {
            if (! (*note->velocityValue == lastVelocity))
            {
                lastVelocity = *note->velocityValue;
                velocityText.clear();
                appendNumberPlain (velocityText, lastVelocity);
            }
            velocity = velocityText;
        }
        // Stands in when the note has no release velocity of its own.
        std::string_view release = "0.787402";
        if (note->releaseVelocity)
        {
            releaseText.clear();
            appendNumberPlain (releaseText, *note->releaseVelocity);
            release = releaseText;
        }
        // Checked notes only: key and velocity 0..127, channel 0..15. Number texts need no escaping.
        text.numberElement ("Note", { { "time", timeText },
                                      { "duration", lengthText },
                                      { "channel", numbers.integers[(std::size_t) note->channel] },
                                      { "key", numbers.integers[(std::size_t) note->key] },
                                      { "vel", velocity },
                                      { "rel", release } });
    }
    // Ties the finished text to the empty Notes element, which carries just its id in the tree.
    lists.add (list, std::move (text));
    result.notesWritten += (std::int32_t) notes.size();
    if (length && spanClip)
        clip.setAttribute ("duration", formatDawprojectNumber (*length));
}

/** One clip of the notes outside any section: from the first start to the last end. */
void writeSpanClip (juce::XmlElement& clips, std::int32_t& ids, ProjectWriteResult& result, XmlListTexts& lists,
                    const std::vector<const ExportNote*>& notes, bool muted, const std::string& name)
{
    // Without this an empty list would leave the infinite start values in place as the clip's
    // position.
    if (notes.empty())
        return;
    double first = std::numeric_limits<double>::infinity();
    double last = -std::numeric_limits<double>::infinity();
    for (const auto* note : notes)
    {
        // The last end need not belong to the last note: notes at 4 to 9 and 6 to 8 give a clip at
        // 4 with length 5.
        first = std::min (first, note->start);
        last = std::max (last, note->start + note->length);
    }
    addNoteClip (clips, ids, result, lists, notes, first, last - first, muted, name, {}, true);
}

/** The unmuted, then the muted notes of the list, each as one clip. */
template <typename WriteClip>
void byMute (const std::vector<const ExportNote*>& notes, WriteClip&& writeClip)
{
    // A clip has a single enable flag, so muted and unmuted notes cannot share one. The callback
    // runs twice, even when one of the lists is empty.
    for (const bool muted : { false, true })
    {
        std::vector<const ExportNote*> picked;
        for (const auto* note : notes)
            if (note->disabled == muted)
                picked.push_back (note);
        writeClip (picked, muted);
    }
}

} // namespace

void writeDawprojectNoteClips (juce::XmlElement& clips, const ExportTrack& track, std::int32_t& ids,
                               ProjectWriteResult& result, XmlListTexts& lists)
{
    // Holds pointers into the track's notes, as do the lists made from it, so the track must not
    // change during the call.
    std::vector<const ExportNote*> valid;
    valid.reserve (track.notes.size());
    for (const auto& note : track.notes)
    {
        if (isValidNote (note))
            valid.push_back (&note);
        else
            omit (result, track.name, "Note has an invalid position, pitch, length or velocity");
    }

    // Without sections the notes' section numbers are not looked at; all valid notes go into span
    // clips named after the track.
    if (track.midiSections.empty())
    {
        byMute (valid, [&] (const auto& notes, bool muted) { writeSpanClip (clips, ids, result, lists, notes, muted, track.name); });
        return;
    }

    // Kept signed so that it compares properly with a negative section number.
    const auto sectionCount = (std::int64_t) track.midiSections.size();
    std::vector<std::vector<const ExportNote*>> bySection ((std::size_t) sectionCount);
    std::vector<const ExportNote*> unplaced;
    std::size_t missing = 0;
    for (const auto* note : valid)
    {
        // With two sections, 0 and 1 are placed, -1 means outside any section, and 2 or -2 counts
        // as missing.
        if (note->section == -1)
            unplaced.push_back (note);
        else if (note->section < -1 || note->section >= sectionCount)
            ++missing;
        else
            bySection[(std::size_t) note->section].push_back (note);
    }

    for (std::size_t s = 0; s < bySection.size(); ++s)
    {
        const auto& section = track.midiSections[s];
        // The notes of an unusable section are dropped with one report each, so the report shows
        // how many were lost. An unusable section without notes passes silently.
        if (! isUsableSection (section))
        {
            for (std::size_t n = 0; n < bySection[s].size(); ++n)
                omit (result, track.name, "MIDI section has an invalid position or length");
            continue;
        }
        // An open-ended section gives no length, and its clip is then written without a duration.
        const auto length = section.end < 0.0 ? std::nullopt : std::optional<double> (section.end - section.start);
        byMute (bySection[s], [&] (const auto& notes, bool muted)
                { writeDawprojectNoteClip (clips, ids, result, lists, notes, section.start, length, muted, section.name, section.color); });
    }
    // Counted above and reported here, one entry per note, since these notes have no section to be
    // written under.
    for (std::size_t n = 0; n < missing; ++n)
        omit (result, track.name, "Note refers to a missing MIDI section");
    byMute (unplaced, [&] (const auto& notes, bool muted) { writeSpanClip (clips, ids, result, lists, notes, muted, track.name); });
}

// Writes one clip from notes that are already chosen. They must have passed the checks of
// isValidNote, because their key, velocity and channel are used as table indexes. An empty list
// writes nothing.
void writeDawprojectNoteClip (juce::XmlElement& clips, std::int32_t& ids, ProjectWriteResult& result,
                              XmlListTexts& lists, const std::vector<const ExportNote*>& notes, double clipStart,
                              std::optional<double> length, bool muted, const std::string& name,
                              const std::string& color)
{
    addNoteClip (clips, ids, result, lists, notes, clipStart, length, muted, name, color, false);
}

// Adds one audio clip, or reports why not and leaves the clip list as it was. The checks on the
// numbers and the sample come before the element is created; the one later failure removes it
// again.
void writeDawprojectAudioClip (juce::XmlElement& clips, const ExportAudioSection& section, bool trackMuted,
                               bool externalSamples, DawprojectArchive& archive, juce::AudioFormatManager& formats,
                               std::int32_t& ids, ProjectWriteResult& result)
{
    const auto& path = section.samplePath;
    const auto nativePath = juce::String::fromUTF8 (path.data(), (int) path.size());
    // Start and end are in beats, sampleStart and sampleEnd in seconds of the sample file. Both
    // ranges must be non-empty and begin at zero or later.
    const bool numbersUsable = std::isfinite (section.start) && std::isfinite (section.end)
                               && std::isfinite (section.sampleStart) && std::isfinite (section.sampleEnd)
                               && section.start >= 0.0 && section.start < section.end && section.sampleStart >= 0.0
                               && section.sampleStart < section.sampleEnd;
    // The framework takes only absolute paths for files, so the test comes first.
    const bool absolute = platform::isAbsolutePath (nativePath, platform::currentPathStyle());
    const auto file = absolute ? juce::File (nativePath) : juce::File();
    if (! numbersUsable || ! absolute || ! file.existsAsFile())
    {
        omit (result, path, "Audio section has invalid numbers or its sample file is missing");
        return;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // The upper limit on the rate is the largest 32-bit int, as the rate is cast to int when it is
    // written.
    if (reader == nullptr || reader->numChannels == 0 || ! std::isfinite (reader->sampleRate) || reader->sampleRate <= 0.0
        || reader->sampleRate > 2147483647.0 || reader->lengthInSamples < 1)
    {
        omit (result, path, "Sample format could not be read");
        return;
    }
    const double rate = reader->sampleRate;
    const double roundedRate = std::round (rate);
    const double fileSeconds = (double) reader->lengthInSamples / rate;
    // The rate must be a whole number, as it is written as one. The section must also end within
    // the file: 441000 samples at 44100 last 10 seconds, so a sampleEnd of 10.5 is refused.
    if (roundedRate < 1.0 || std::abs (rate - roundedRate) > 1e-9 || fileSeconds < section.sampleEnd)
    {
        omit (result, path, "Audio section has invalid numbers or its sample file is missing");
        return;
    }
    const double beats = section.end - section.start;
    if (! std::isfinite (beats) || beats <= 0.0)
    {
        omit (result, path, "Audio section has invalid beat positions");
        return;
    }

    auto* clip = clips.createNewChildElement ("Clip");
    clip->setAttribute ("time", formatDawprojectNumber (section.start));
    clip->setAttribute ("duration", formatDawprojectNumber (beats));
    clip->setAttribute ("playStart", "0");
    clip->setAttribute ("contentTimeUnit", "beats");
    // Either the track's mute or the section's own flag disables the clip.
    clip->setAttribute ("enable", trackMuted || section.disabled ? "false" : "true");
    // An unnamed section takes the file's name, so "kick.wav" gives "kick".
    const auto name = section.name.empty() ? file.getFileNameWithoutExtension().toStdString() : section.name;
    clip->setAttribute ("name", dawprojectText (name));
    if (! section.color.empty())
        clip->setAttribute ("color", dawprojectText (section.color));
    // The warps translate between two units: beats on the clip's side, seconds on the side of the
    // audio inside.
    auto& warps = *clip->createNewChildElement ("Warps");
    warps.setAttribute ("timeUnit", "beats");
    warps.setAttribute ("contentTimeUnit", "seconds");
    auto& audio = *warps.createNewChildElement ("Audio");
    const auto audioId = takeDawprojectId (ids);
    audio.setAttribute ("id", audioId);
    // The length of the whole file, not of the part the section plays; the warp points below pick
    // that part.
    audio.setAttribute ("duration", formatDawprojectNumber (fileSeconds));
    audio.setAttribute ("channels", (int) reader->numChannels);
    audio.setAttribute ("sampleRate", (int) roundedRate);
    auto& fileElement = *audio.createNewChildElement ("File");

    // An external sample keeps its own path and adds nothing to the archive.
    if (externalSamples)
    {
        fileElement.setAttribute ("path", dawprojectText (path));
        fileElement.setAttribute ("external", "true");
    }
    else
    {
        // Looked up by the path text, so a second clip on the same sample reuses the entry and the
        // file is not opened for storing again.
        auto stored = archive.samples.find (path);
        if (stored == archive.samples.end())
        {
            // Read no further than the size at the open, and never a FIFO or device under the name.
            auto stream = openRegularFile (file);
            if (stream == nullptr)
            {
                omit (result, path, "The sample file cannot be read reliably");
                // The clip is already in the tree and has to be taken out. This deletes it with
                // its children, so the references to them are dead and the function must return at
                // once.
                clips.removeChildElement (clip, true);
                return;
            }
            // The audio id keeps entries apart when files from different folders share a name; the
            // extension is kept.
            const auto entry = ("audio/sample_" + audioId + file.getFileExtension()).toStdString();
            archive.zip.add (std::move (stream), 0, entry, file.getLastModificationTime());
            // Remembered after the stream was opened, so a sample that failed to open is tried
            // again by the next clip that uses it.
            stored = archive.samples.emplace (path, entry).first;
        }
        fileElement.setAttribute ("path", dawprojectText (stored->second));
        fileElement.setAttribute ("external", "false");
    }

    // Two points fix the mapping, with beats counted from the clip's start. A section at beats 8
    // to 12 playing seconds 1 to 3 gives 0 to 1 and 4 to 3, so 4 beats cover 2 seconds of sample.
    auto& start = *warps.createNewChildElement ("Warp");
    start.setAttribute ("time", "0");
    start.setAttribute ("contentTime", formatDawprojectNumber (section.sampleStart));
    auto& end = *warps.createNewChildElement ("Warp");
    end.setAttribute ("time", formatDawprojectNumber (beats));
    end.setAttribute ("contentTime", formatDawprojectNumber (section.sampleEnd));
    // Counted after the last return. Gain or pan reported below does not undo this: the clip is
    // written, just without them.
    ++result.audioClipsWritten;
    // A clip has no gain or pan of its own in a DAWproject file.
    if (section.gain && std::abs (*section.gain - 1.0) > 1e-9)
        omit (result, name, "Clip gain was not exported");
    // A pan within 1e-9 of 0.5 counts as unchanged and is not reported, like a gain that close to
    // 1.
    if (section.pan && std::abs (*section.pan - 0.5) > 1e-9)
        omit (result, name, "Clip pan was not exported");
}

} // namespace sarnik
