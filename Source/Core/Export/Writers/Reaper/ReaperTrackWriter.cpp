/*
 * Writes one REAPER TRACK block, appending to a string the caller owns: name, colour, folder,
 * volume and routing lines, then envelopes, MIDI items, the plugin chain and audio items.
 * writeReaperTrack sets that order and passes a shared ReaperTrackContext along, which supplies
 * the tempo conversion, the project folder and the result that collects counts, notices and
 * omissions. Item positions go from beats to seconds through the tempo map, while notes inside an
 * item are counted in ticks from the item's start. A note or section that cannot be written
 * becomes an omission and the rest goes on. exportChannelAsTrack gives a mixer channel the same
 * shape as a track.
 */
#include "Core/Export/Writers/Reaper/ReaperTrackWriter.h"

#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/Writers/Reaper/ReaperProjectText.h"
#include "Core/Export/Writers/Reaper/ReaperTrackFx.h"
#include "Core/Formats/NumberText.h"
#include "Core/Platform/PathRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sarnik
{
namespace
{
// Must match the 960 in the HASDATA line of writeReaperMidiSource, otherwise every note changes
// its place and length.
constexpr double ticksPerBeat = 960.0;

void appendInteger (std::string& out, std::int64_t value)
{
    // A 64-bit integer needs at most 20 characters with its sign, so the conversion cannot run out
    // of room.
    char digits[24];
    const auto end = std::to_chars (digits, digits + sizeof (digits), value).ptr;
    out.append (digits, end);
}

void appendHexByte (std::string& out, std::uint8_t value)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += hex[value >> 4];
    out += hex[value & 15];
}

void appendLine (std::string& out, std::string_view text)
{
    out += text;
    out += reaperLineEnd;
}

void appendNumberLine (std::string& out, std::string_view head, double value)
{
    out += head;
    out += formatReaperNumber (value);
    out += reaperLineEnd;
}

/** Ticks from the item start, or none when the beats give no whole tick count. */
std::optional<std::int64_t> ticksOf (double beats)
{
    // Rounds to the nearest tick: 1.5 beats give 1440. The limit lies a little below the largest
    // 64-bit integer, so the cast that follows is defined.
    const double ticks = std::round (beats * ticksPerBeat);
    if (!std::isfinite (ticks) || std::fabs (ticks) >= 9.0e18)
        return std::nullopt;
    return static_cast<std::int64_t> (ticks);
}

// One half of a note, its start or its end, with the tick counted from the start of the item.
struct MidiEvent
{
    std::int64_t tick = 0;
    std::uint8_t status = 0;
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
    bool muted = false;
    // Puts ends before starts on the same tick and lets each note be counted once.
    bool noteOff = false;
};

/** The "#rrggbb" text as a number, or -1 for any other text. */
std::int64_t colourNumber (const std::string& colour)
{
    // "#ff8000" gives 0xff8000. Black gives 0, which is why failure is -1 and callers test for
    // zero or more.
    if (colour.size() != 7 || colour[0] != '#')
        return -1;
    std::int64_t value = 0;
    for (std::size_t i = 1; i < 7; ++i)
    {
        const int digit = hexDigitValue (colour[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

/** The writable notes; one omission for each of the others. */
std::vector<const ExportNote*> writableNotes (const std::vector<const ExportNote*>& notes, const std::string& trackName,
                                              ExportOmissions& omissions)
{
    // The pointers refer to the track's own notes, so the track must stay alive and unchanged
    // while the list is in use.
    std::vector<const ExportNote*> kept;
    kept.reserve (notes.size());
    for (const auto* note : notes)
    {
        if (isWritableReaperNote (*note))
            kept.push_back (note);
        else
            omissions.push_back ({trackName, reaperInvalidNoteReason, {}});
    }
    return kept;
}

const char* audioSourceType (const std::string& path)
{
    // A dot in front of the last slash belongs to a folder name: "/a.b/kick" has no extension and
    // gives null.
    const auto slash = path.find_last_of ("/\\");
    const auto dot = path.rfind ('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return nullptr;
    auto extension = path.substr (dot);
    // Lowers ASCII letters without consulting the locale, so ".WAV" matches ".wav" on any system.
    std::transform (extension.begin(), extension.end(), extension.begin(),
                    [] (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; });
    if (extension == ".wav" || extension == ".wave" || extension == ".aif" || extension == ".aiff")
        return "WAVE";
    if (extension == ".flac")
        return "FLAC";
    if (extension == ".mp3")
        return "MP3";
    if (extension == ".ogg")
        return "VORBIS";
    return nullptr;
}

/** The reason the section cannot be written, or none; sets the seconds it is written at. */
std::optional<std::string> audioRefusal (const ExportAudioSection& section, const char* type,
                                         const ReaperTrackContext& context, double& startSeconds, double& lengthSeconds)
{
    const auto& path = section.samplePath;
    // A line break would split the FILE line and break the structure of the project text.
    if (path.find_first_of ("\r\n") != std::string::npos)
        return "Sample path contains a line break";
    const auto text = juce::String::fromUTF8 (path.c_str());
    // A relative path counts as missing and is not looked up, since it would depend on the working
    // directory; juce::File also expects an absolute path.
    const bool absolute = platform::isAbsolutePath (text, platform::currentPathStyle());
    const bool exists = absolute && juce::File (text).existsAsFile();
    // A missing file is reported as missing even if its type is unknown as well. Returning here
    // also keeps a null type away from the string_view below.
    if (type == nullptr || !exists)
        return exists ? "File type is not supported" : "Sample file is missing";
    if (std::string_view (type) == "MP3")
        return "MP3 offset has not been measured on this platform";
    // The length is the difference between two converted positions and not a converted length,
    // because the tempo may change inside the section.
    startSeconds = context.secondsAt (section.start);
    lengthSeconds = context.secondsAt (section.end) - startSeconds;
    // The finite checks matter because text for NaN or infinity would corrupt the number fields.
    // The sample range must have a positive length, although only its start is written.
    const bool usable = std::isfinite (startSeconds) && std::isfinite (lengthSeconds) &&
                        std::isfinite (section.sampleStart) && std::isfinite (section.sampleEnd) &&
                        startSeconds >= 0.0 && lengthSeconds > 0.0 && section.sampleStart >= 0.0 &&
                        section.sampleStart < section.sampleEnd;
    if (!usable)
        return "Audio section has invalid numbers";
    return std::nullopt;
}

void writeAudioItems (std::string& out, const ExportTrack& track, ReaperTrackContext& context)
{
    for (const auto& section : track.audioSections)
    {
        const auto* type = audioSourceType (section.samplePath);
        double start = 0.0, length = 0.0;
        // The check runs before anything is appended, so a refused section leaves no half-written
        // item. It also fills start and length, which are valid only when no refusal comes back.
        if (auto refusal = audioRefusal (section, type, context, start, length))
        {
            context.result.omissions.push_back ({section.samplePath, std::move (*refusal), {}});
            continue;
        }
        const juce::File file (juce::String::fromUTF8 (section.samplePath.c_str()));
        auto relative = file.getRelativePathFrom (context.projectFolder);
        // JUCE returns a full path when the two places share no root, such as different Windows
        // drives; the file is then written with its full path.
        if (platform::isAbsolutePath (relative, platform::currentPathStyle()))
            relative = file.getFullPathName();

        appendLine (out, "    <ITEM");
        appendNumberLine (out, "      POSITION ", start);
        appendNumberLine (out, "      LENGTH ", length);
        const auto safeName = reaperSafeName (section.name, context.result.notices, "Audio clip");
        if (! safeName.empty())
            appendLine (out, "      NAME " + quoteReaperText (safeName));
        if (const auto number = colourNumber (section.color); number >= 0)
        {
            out += "      COLOR ";
            // Bit 24 tells REAPER that a custom colour is in use, so "#ff8000" becomes 0x1ff8000.
            appendInteger (out, number | 0x1000000);
            appendLine (out, " B");
        }
        appendNumberLine (out, "      SOFFS ", section.sampleStart);
        // The item's volume, the take's pan on REAPER's -1 to 1, the take's volume.
        const double gain = section.gain && std::isfinite (*section.gain) ? *section.gain : 1.0;
        // Maps pan from 0 to 1 onto -1 to 1: 0.25 becomes -0.5 and 0.5 is the centre. An absent or
        // non-finite pan is written as the centre.
        const double pan = section.pan && std::isfinite (*section.pan) ? 2.0 * *section.pan - 1.0 : 0.0;
        appendLine (out, "      VOLPAN 1 " + formatReaperNumber (pan) + " " + formatReaperNumber (gain) + " -1");
        out += "      <SOURCE ";
        appendLine (out, type);
        appendLine (out, "        FILE " + quoteReaperText (relative.toStdString()));
        appendLine (out, "      >");
        if (section.disabled)
            appendLine (out, "      MUTE 1");
        appendLine (out, "    >");
        context.result.audioClipsWritten += 1;
    }
}

void writeMidiItems (std::string& out, const ExportTrack& track, ReaperTrackContext& context)
{
    auto& omissions = context.result.omissions;
    // Without sections, the track's notes go into one item that starts at beat 0 and ends with the
    // last note.
    if (track.midiSections.empty())
    {
        if (track.notes.empty())
            return;
        std::vector<const ExportNote*> all;
        all.reserve (track.notes.size());
        for (const auto& note : track.notes)
            all.push_back (&note);
        // LENGTH stands before the source in the item but is known only after the notes are laid
        // out, so the source is built in its own string first.
        std::string source;
        double end = 0.0;
        writeReaperMidiSource (source, all, context.result.notesWritten, &end, 0.0, false, track.name, omissions);
        appendLine (out, "    <ITEM");
        appendLine (out, "      POSITION 0");
        appendNumberLine (out, "      LENGTH ", context.secondsAt (end));
        out += source;
        appendLine (out, "    >");
        return;
    }

    const auto sections = track.midiSections.size();
    // One list per section, in the order of the sections. With two sections, notes marked 0 or 1
    // are placed, -1 goes to the unplaced notes, and 2 or -5 is reported as an omission.
    std::vector<std::vector<const ExportNote*>> bySection (sections);
    std::vector<const ExportNote*> unplaced;
    for (const auto& note : track.notes)
    {
        if (note.section >= 0 && static_cast<std::size_t> (note.section) < sections)
            bySection[static_cast<std::size_t> (note.section)].push_back (&note);
        else if (note.section == -1)
            unplaced.push_back (&note);
        else
            omissions.push_back (
                {track.name, isWritableReaperNote (note) ? reaperMissingSectionReason : reaperInvalidNoteReason, {}});
    }
    for (std::size_t i = 0; i < sections; ++i)
    {
        const auto& section = track.midiSections[i];
        writeReaperMidiItem (out, bySection[i], section.start, section.end, section.name, section.color,
                             section.disabled, track.name, context);
    }
    if (unplaced.empty())
        return;
    // Filtering first reports the bad notes and keeps them out of the search for the earliest
    // start.
    const auto kept = writableNotes (unplaced, track.name, omissions);
    if (kept.empty())
        return;
    double start = kept.front()->start;
    for (const auto* note : kept)
        start = std::min (start, note->start);
    // The item starts at its earliest note; the negative end asks writeReaperMidiItem to end it
    // with the last one.
    writeReaperMidiItem (out, kept, start, -1.0, track.name, {}, false, track.name, context);
}
} // namespace

bool isWritableReaperNote (const ExportNote& note)
{
    // The sum is tested too, since two finite numbers can overflow to infinity. Velocity 0 is
    // refused because MIDI reads a note-on with velocity 0 as a note-off, and the channel must fit
    // the low four bits of the status byte.
    return std::isfinite (note.start) && std::isfinite (note.length) && std::isfinite (note.start + note.length) &&
           note.start >= 0.0 && note.length > 0.0 && note.key >= 0 && note.key <= 127 && note.velocity >= 1 &&
           note.velocity <= 127 && note.channel >= 0 && note.channel <= 15;
}

void writeReaperMidiSource (std::string& out, const std::vector<const ExportNote*>& notes, std::int32_t& writtenNotes,
                            double* end, double itemStart, bool itemMuted, const std::string& trackName,
                            ExportOmissions& omissions)
{
    std::vector<MidiEvent> events;
    // Each note yields two events, a start and an end.
    events.reserve (notes.size() * 2);
    for (const auto* note : notes)
    {
        // Ticks are relative to the item: a note at beat 5 with length 0.5 in an item from beat 4
        // runs from tick 960 to 1440.
        const auto on = isWritableReaperNote (*note) ? ticksOf (note->start - itemStart) : std::nullopt;
        const auto off = on ? ticksOf (note->start + note->length - itemStart) : std::nullopt;
        // Refuses notes that begin before the item and notes so short that both ends round to the
        // same tick, such as 0.0005 beats from beat 0, which is 0.48 ticks. A zero-length note
        // would have its end sorted ahead of its start.
        if (!on || !off || *on < 0 || *off <= *on)
        {
            omissions.push_back ({trackName, reaperInvalidNoteReason, {}});
            continue;
        }
        // In a muted item the MUTE line of the item silences everything, so single notes are not
        // flagged as well.
        const bool muted = note->disabled && !itemMuted;
        const auto channel = static_cast<std::uint8_t> (note->channel);
        const auto key = static_cast<std::uint8_t> (note->key);
        // The upper half of the status byte is the message and the lower half the channel: channel
        // 3 gives 0x93 here and 0x83 for the end.
        events.push_back ({*on, static_cast<std::uint8_t> (0x90 | channel), key,
                           static_cast<std::uint8_t> (note->velocity), muted, false});
        events.push_back ({*off, static_cast<std::uint8_t> (0x80 | channel), key, 0, muted, true});
    }
    // A note that ends where the next begins lets go first.
    std::stable_sort (events.begin(), events.end(),
                      [] (const MidiEvent& a, const MidiEvent& b)
                      { return a.tick != b.tick ? a.tick < b.tick : (a.noteOff && !b.noteOff); });

    appendLine (out, "      <SOURCE MIDI");
    appendLine (out, "        HASDATA 1 960 QN");
    appendLine (out, "        IGNTEMPO 0");
    // Events carry the distance from the one before: ticks 0, 480 and 960 are written as 0, 480
    // and 480. This relies on the sorting above, as an unsorted list would give negative
    // distances.
    std::int64_t previous = 0;
    for (const auto& event : events)
    {
        out += event.muted ? "        Em " : "        E ";
        appendInteger (out, event.tick - previous);
        previous = event.tick;
        out += ' ';
        appendHexByte (out, event.status);
        out += ' ';
        appendHexByte (out, event.key);
        out += ' ';
        appendHexByte (out, event.velocity);
        out += reaperLineEnd;
        if (!event.noteOff)
            ++writtenNotes;
    }
    // The events are sorted, so the last one is the latest note-off.
    const std::int64_t endTick = events.empty() ? 0 : events.back().tick;
    // Closes the source with an all-notes-off message on the tick of the last event, so the
    // distance comes out as 0.
    out += "        E ";
    appendInteger (out, endTick - previous);
    out += " b0 7b 00";
    out += reaperLineEnd;
    appendLine (out, "      >");
    // Beats counted from the item's start, not from the project's; the caller that asks for this
    // value passes an item start of 0, where both agree.
    if (end != nullptr)
        *end = static_cast<double> (endTick) / ticksPerBeat;
}

void writeReaperMidiItem (std::string& out, const std::vector<const ExportNote*>& notes, double start, double end,
                          const std::string& name, const std::string& colour, bool muted, const std::string& trackName,
                          ReaperTrackContext& context)
{
    auto& omissions = context.result.omissions;
    // Bad notes are reported here, once. The source writer below gets the filtered list and
    // reports only notes that fail its tick checks.
    const auto kept = writableNotes (notes, trackName, omissions);
    // A negative end means that the item ends with its last writable note. With no such note the
    // end equals the start, and the length check below refuses the item.
    if (end < 0.0)
    {
        end = start;
        for (const auto* note : kept)
            end = std::max (end, note->start + note->length);
    }
    const double startSeconds = context.secondsAt (start);
    // Converts both ends and subtracts, so tempo changes inside the item count. At a steady 120
    // BPM, beats 4 to 8 give position 2 and length 2 seconds.
    const double lengthSeconds = context.secondsAt (end) - startSeconds;
    if (!std::isfinite (start) || start < 0.0 || !std::isfinite (startSeconds) || startSeconds < 0.0 ||
        !std::isfinite (lengthSeconds) || lengthSeconds <= 0.0)
    {
        const auto& item = name.empty() ? trackName : name;
        // Reports one omission per writable note that is lost with the item, or one for a section
        // that had no notes. If it had notes and all were invalid, the count is 0, because
        // writableNotes has already named them.
        for (std::size_t i = 0; i < std::max<std::size_t> (kept.size(), notes.empty() ? 1 : 0); ++i)
            omissions.push_back ({item, reaperInvalidSectionReason, {}});
        return;
    }

    appendLine (out, "    <ITEM");
    appendNumberLine (out, "      POSITION ", startSeconds);
    appendNumberLine (out, "      LENGTH ", lengthSeconds);
    const auto safeName = reaperSafeName (name, context.result.notices, "MIDI clip");
    if (!safeName.empty())
        appendLine (out, "      NAME " + quoteReaperText (safeName));
    if (const auto number = colourNumber (colour); number >= 0)
    {
        out += "      COLOR ";
        appendInteger (out, number | 0x1000000);
        appendLine (out, " B");
    }
    // The item's start is passed so that the ticks count from it.
    writeReaperMidiSource (out, kept, context.result.notesWritten, nullptr, start, muted, trackName, omissions);
    if (muted)
        appendLine (out, "      MUTE 1");
    appendLine (out, "    >");
}

ExportTrack exportChannelAsTrack (const ProjectChannel& channel)
{
    // Notes, sections and automation stay empty, so a channel's block gets no items or envelopes.
    // Its plugins are still found, because they are looked up by the id copied here.
    ExportTrack track;
    track.name = channel.name.value_or ("");
    track.id = channel.id;
    track.color = channel.color.value_or ("");
    track.muted = parseFlagText (channel.muted, false);
    track.volume = parseOptionalNumber (channel.volume);
    track.pan = parseOptionalNumber (channel.pan);
    track.destination = channel.destination.value_or ("");
    return track;
}

std::string reaperVolPanText (const ExportTrack& track)
{
    // An unreadable number would shift the line's fields, so it counts as absent.
    const double volume = track.volume && std::isfinite (*track.volume) ? *track.volume : 1.0;
    // Both fields are filled even when the track gives just one of them, as the line is read by
    // position. Pan 0.25 becomes -0.5, and an absent pan becomes 0.
    const double pan = track.pan && std::isfinite (*track.pan) ? 2.0 * *track.pan - 1.0 : 0.0;
    return formatReaperNumber (volume) + " " + formatReaperNumber (pan) + " -1 -1 1";
}

// The prefix goes in front of the envelope names, so another kind of track can use the same code;
// writeReaperTrack passes none.
void writeReaperEnvelopes (std::string& out, const ExportTrack& track, ReaperTrackContext& context,
                           std::string_view prefix)
{
    auto& result = context.result;
    for (const auto& automation : track.automation)
    {
        const bool volume = automation.parameter == "volume";
        const bool mute = automation.parameter == "mute";
        // Device lanes go with their plugin in the FX chain.
        if (automation.points.empty() || (! volume && ! mute && automation.parameter != "pan"))
            continue;
        const auto name = std::string (prefix) + (volume ? "VOLENV2" : mute ? "MUTEENV" : "PANENV2");
        const auto written = appendReaperEnvelope (
            out, "    ", name, automation, context.tempo,
            [volume, mute] (double value, bool& limited)
            {
                // REAPER's mute envelope sounds at 1; its volume envelope ends at +6 dB; its pan
                // envelope runs from left at 1 to right at -1.
                if (mute)
                    return value >= 0.5 ? 0.0 : 1.0;
                // The sign is opposite to the one in reaperVolPanText: pan 0.25, half left, is 0.5
                // here and -0.5 there.
                if (! volume)
                    return 1.0 - 2.0 * value;
                // The value is a linear gain, and 2.0 is about +6 dB. A negative value is raised
                // to 0 without setting the flag, so the message about the upper limit stays true.
                limited = limited || value > 2.0;
                return std::clamp (value, 0.0, 2.0);
            });
        if (written.points > 0)
            ++result.automationLanesWritten;
        // One omission per lane, however many of its points were limited.
        if (written.limited)
            result.omissions.push_back (
                {track.name, juce::translate ("Volume above +6 dB was limited to +6 dB").toStdString(), {}});
        if (written.invalid)
            result.omissions.push_back (
                {track.name, juce::translate ("Automation point has an invalid position or value").toStdString(), {}});
    }
}

// The folder line and the routing lines are inserted as they come, so the caller must supply their
// indent and line ends; either may be empty.
void writeReaperTrack (std::string& out, const ExportTrack& track, ReaperTrackContext& context,
                       const std::string& folderLine, const std::string& routingLines)
{
    appendLine (out, "  <TRACK");
    appendLine (out, "    NAME " + quoteReaperText (reaperSafeName (track.name, context.result.notices, "Track")));
    // A track keeps its colour with red in the low byte.
    if (const auto number = colourNumber (track.color); number >= 0)
    {
        // Swaps red and blue and sets the bit for a custom colour: "#ff8000" becomes 0x10080ff.
        out += "    PEAKCOL ";
        appendInteger (out, (((number & 0xFF) << 16) | (number & 0xFF00) | (number >> 16)) | 0x1000000);
        out += reaperLineEnd;
    }
    else
        appendLine (out, "    PEAKCOL 16576");
    out += folderLine;
    // With neither value given the line is left out, and REAPER applies its own defaults.
    if (track.volume || track.pan)
        appendLine (out, "    VOLPAN " + reaperVolPanText (track));
    if (track.muted)
        appendLine (out, "    MUTESOLO 1 0");
    out += routingLines;
    // Handles volume, pan and mute lanes; lanes of device parameters are left to
    // writeReaperTrackFx, which writes or reports them.
    writeReaperEnvelopes (out, track, context, {});
    writeMidiItems (out, track, context);
    // Hands over the context's tempo map, so plugin automation uses the same timing as the track's
    // envelopes.
    out += writeReaperTrackFx (track, context.timeline, context.result, "FXCHAIN", &context.tempo);
    writeAudioItems (out, track, context);
    appendLine (out, "  >");
}

} // namespace sarnik
