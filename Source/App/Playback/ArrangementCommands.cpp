/*
 * Prepares an open project for arrangement playback and words what the user reads about it. The
 * detail data is turned into the engine's request, with the library's audio clips attached as a
 * function to be called later. Positions are converted between ticks, 960 to a beat, and seconds:
 * through the tempo map when it is valid, else at one fixed tempo that falls back to 120. The
 * status text brings together the refusal reason or the problem counts with a line about the
 * tempo.
 */
#include "App/Playback/ArrangementCommands.h"

#include "App/Shell/InterfaceNumbers.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Database/Queries/ArrangementAudioClips.h"

#include <cmath>

namespace sarnik
{

sarnik::ArrangementRequest completeArrangementRequest (ArrangementPlayerInput input, const std::string& databasePath,
                                                            std::int64_t projectId,
                                                            const std::vector<std::int64_t>& trackIds)
{
    sarnik::ArrangementRequest request;
    // The lanes are taken by plain reference because their texts and lists are moved out, not
    // copied; the input is this function's own.
    for (auto& lane : input.lanes)
    {
        sarnik::ArrangementTrack track;
        track.name = std::move (lane.name);
        track.instrument = { lane.instrument.kind, lane.instrument.program, lane.instrument.guessedKind,
                             lane.instrument.guessedProgram };
        // A lane that is switched off is still passed on, only marked as not included, so the
        // tracks keep the number and order of the lanes.
        track.included = lane.active;
        for (auto& c : lane.clips)
        {
            sarnik::ArrangementClip clip;
            clip.clipId = c.clipId;
            // A clip without a name gets an empty one.
            clip.name = c.name.value_or (std::string());
            clip.time = std::move (c.time);
            clip.timeUnit = std::move (c.timeUnit);
            clip.enable = std::move (c.enable);
            clip.notes = std::move (c.notes);
            clip.curves = std::move (c.curves);
            track.clips.push_back (std::move (clip));
        }
        request.tracks.push_back (std::move (track));
    }
    request.tempoText = std::move (input.tempo);
    request.tempoVaries = input.tempoAutomated;
    request.tempoChanges = std::move (input.tempoChanges);
    request.tempoMapValid = input.tempoMap;
    // Nothing is read from the library here; scene 0 selects the arrangement itself.
    request.audioClips = libraryAudioClips (databasePath, projectId, 0);
    request.trackIds = trackIds;
    return request;
}

std::function<juce::String (std::vector<ArrangementAudioRow>&)> libraryAudioClips (const std::string& databasePath,
                                                                                 std::int64_t projectId,
                                                                                 std::int64_t sceneId)
{
    // The result is then an empty function, which must be tested before use, since calling it
    // would throw.
    if (projectId == 0)
        return {};
    // Path and numbers are captured by value, so the function can be called after this call's
    // arguments are gone.
    return [databasePath, projectId, sceneId] (std::vector<ArrangementAudioRow>& rows)
    { return queryArrangementAudioClips (databasePath, projectId, rows, sceneId); };
}

juce::String arrangementReasonText (const juce::String& reason)
{
    if (reason == "memory_budget")
        return juce::translate ("This arrangement is too large to play");
    if (reason == "audio_device_required")
        return juce::translate ("An audio device is needed to play the arrangement");
    if (reason == "midi_output_unavailable")
        return juce::translate ("The MIDI output cannot be opened");
    if (reason == "nothing_to_play")
        return juce::translate ("Nothing to play in this arrangement");
    // Also catches reason codes not listed above, so a raw code is not shown to the user.
    return juce::translate ("Arrangement cannot play");
}

juce::String formatPlayTime (double seconds)
{
    // The finite test comes first because turning NaN or infinity into an integer is undefined.
    // Fractions are cut off, not rounded: 59.9 shows as 0:59, and 3725 as 1:02:05.
    const auto s = std::isfinite (seconds) && seconds > 0 ? (std::int64_t) seconds : (std::int64_t) 0;
    if (s < 3600)
        return juce::String (s / 60) + ":" + juce::String (s % 60).paddedLeft ('0', 2);
    return juce::String (s / 3600) + ":" + juce::String ((s / 60) % 60).paddedLeft ('0', 2) + ":"
           + juce::String (s % 60).paddedLeft ('0', 2);
}

std::string projectTempoOrDefault (const std::string& tempoText)
{
    // A usable text is handed on unchanged, not as a parsed number; the callers below parse it
    // themselves through the conversion functions.
    return positiveNumber (tempoText).known ? tempoText : std::string ("120");
}

double arrangementSecondsAt (std::int64_t ticks, const std::string& tempoText, const TempoMap& map)
{
    // The map counts in beats, so 1920 ticks are looked up as beat 2. Converting to double before
    // dividing keeps parts of a beat: 480 ticks are 0.5, not 0.
    if (map.isValid())
        return map.secondsAt ((double) ticks / 960.0);
    const auto s = ticksToSeconds (ticks, projectTempoOrDefault (tempoText));
    return s.known ? s.value : 0.0;
}

std::optional<std::int64_t> arrangementTicksAt (double seconds, const std::string& tempoText, const TempoMap& map)
{
    double ticks;
    if (map.isValid())
        ticks = map.beatsAt (seconds) * 960.0;
    else
    {
        const auto t = secondsToTicks (seconds, projectTempoOrDefault (tempoText));
        // Unlike arrangementSecondsAt, a failure here is reported as no value, so it cannot be
        // mistaken for the start at tick 0.
        if (! t.known)
            return std::nullopt;
        ticks = t.value;
    }
    // Beat 1.5 gives 1440 ticks. Rounding keeps a result such as 1439.9999 on 1440, where a plain
    // cast would fall back to 1439.
    const auto rounded = roundHalfAway (ticks);
    if (! rounded)
        return std::nullopt;
    return (std::int64_t) *rounded;
}

juce::String arrangementTempoLine (bool tempoDefaulted, const ProjectTempoFacts& tempo)
{
    // A varying tempo needs a line only when no valid map can follow it. This case is tested
    // first, because its texts also cover the unknown starting tempo; the shorter line is left for
    // projects without this problem.
    if (tempo.tempoVaries && ! tempo.tempoMapValid)
        return tempoDefaulted ? juce::translate ("The project tempo varies and the starting tempo is unknown. Playing "
                                                 "at 120 beats per minute")
                              : juce::translate ("The project tempo varies. Playing at the starting tempo");
    return tempoDefaulted ? juce::translate ("Tempo unknown. Playing at 120 BPM") : juce::String();
}

juce::String arrangementStatusText (const sarnik::ArrangementPlayback& playback, const ProjectTempoFacts& tempo)
{
    // A refused playback shows just its reason; the counts and the tempo are not looked at.
    if (playback.reason().isNotEmpty())
    {
        return juce::translate ("Arrangement cannot play") + "\n" + arrangementReasonText (playback.reason());
    }
    const auto counts = playback.programmeCounts();
    juce::StringArray lines;
    // Counts of zero give no line. The number is put in after translating, so a translation can
    // place COUNT where its grammar needs it.
    auto add = [&] (const char* text, std::int32_t count)
    {
        if (count > 0)
            lines.add (juce::translate (text).replace ("COUNT", interfaceCountText (count)));
    };
    add ("Position not readable: COUNT", counts.positionUnreadable);
    add ("Notes unknown: COUNT", counts.notesUnknown);
    add ("Audio during tempo changes: COUNT", counts.audioDuringTempoChanges);
    add ("Audio stretched too far: COUNT", counts.audioStretchedTooFar);
    add ("Too many stretched clips at once: COUNT", playback.stretchLimitCount());
    add ("Audio with a guessed position: COUNT", counts.audioGuessedPosition);
    // Two separate counts share this line, as both mean that the timing is unknown.
    add ("Audio with unknown timing: COUNT", counts.audioSegmentsUnknown + counts.audioTimingUnknown);
    add ("Audio file missing or unreadable: COUNT", playback.unreadableAudioCount());
    const auto programme = playback.programme();
    // Without a programme the tempo counts as not defaulted.
    const auto tempoLine = arrangementTempoLine (programme != nullptr && programme->tempoDefaulted, tempo);
    if (tempoLine.isNotEmpty())
        lines.add (tempoLine);
    // Each silent clip counts once, however many of its notes or segments could not be used.
    const auto silent = counts.silentClips + playback.stretchLimitCount() + playback.unreadableAudioCount();
    // Worked out last but placed on top, as the sum of the lines below. With 2 silent clips, 1
    // over the stretch limit and 1 unreadable file it reports 4; a single clip has its own
    // wording.
    if (silent > 0)
        lines.insert (0, silent == 1 ? juce::translate ("1 clip silent")
                                     : interfaceCountedText (juce::translate ("COUNT clips silent"), silent));
    // With nothing to report the list is empty, and so is the text.
    return lines.joinIntoString ("\n");
}

} // namespace sarnik
