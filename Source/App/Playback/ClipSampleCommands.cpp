/*
 * Connects play presses on clips and samples to the two players and keeps them from sounding
 * together: starting a clip stops the sample player and starting a sample stops the clip player. A
 * clip's notes come from the loaded project details or else from the database, are built into a
 * programme and then handed to the clip player. Samples are found by key in sampleSources and
 * opened through a callback. The range of the last sample start is remembered, so a later click
 * can tell a seek from a new start.
 */
#include "App/Playback/ClipSampleCommands.h"

#include "App/ProjectDetail/SampleTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Audio/ClipProgrammeBuilder.h"
#include "Core/Analysis/Music/InstrumentGuess.h"
#include "Core/Database/Queries/ProjectDetail/DetailReads.h"
#include "Core/Media/ProjectMedia.h"

namespace sarnik
{

ClipSampleCommands::ClipSampleCommands (sarnik::ClipPlayer& c, sarnik::SamplePlayer& s)
    : clips (c), samples (s)
{
}

// Pressing the clip that is already playing stops it, and another clip starts from its beginning.
// The plugin preview is stopped before the id is looked at, so even id 0 silences it.
void ClipSampleCommands::toggleClipPlayback (std::int64_t clipId, const PlayFailureReporter& pressed)
{
    if (stopClipPluginPreview)
        stopClipPluginPreview();
    if (clipId == 0)
        return;
    if (clips.playingItem() == clipId)
        clips.stop();
    else
        playClip (clipId, 0.0, pressed);
}

// The reporter of the pressed control takes precedence. The general one is called only when none
// was given, so a reason is not shown twice.
void ClipSampleCommands::reportFailure (const PlayFailureReporter& pressed, const juce::String& reason) const
{
    if (pressed)
        pressed (reason);
    else if (reportPlayFailure)
        reportPlayFailure (reason);
}

sarnik::TrackInstrument ClipSampleCommands::clipInstrumentChoice (const juce::String& clipName,
                                                                      const juce::String& trackName) const
{
    sarnik::TrackInstrument voicing;
    if (pickerMode == ClipPickerMode::drums)
        voicing.kind = 1;
    else if (pickerMode == ClipPickerMode::chosen)
    {
        voicing.kind = 2;
        voicing.program = pickerProgram;
    }
    else
    {
        // In automatic mode kind and program keep their defaults and the guess goes into the auto
        // fields, which keeps a guess apart from a choice made in the picker.
        const auto guess = guessTrackRoleFromNames (clipName.toStdString(), trackName.toStdString());
        voicing.autoKind = guess.kind;
        voicing.autoProgram = guess.program;
    }
    return voicing;
}

void ClipSampleCommands::playClip (std::int64_t clipId, double startFraction, const PlayFailureReporter& pressed)
{
    if (clipId == 0)
        return;
    // Both players stop before the output is checked, so the previous sound ends even when the new
    // clip cannot start.
    samples.stop();
    clips.stop();
    if (const auto error = clips.outputError(); error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Playback | not possible | " + error);
        reportFailure (pressed, error);
        return;
    }
    std::pair<juce::String, juce::String> labels;
    if (details != nullptr)
        labels = details->clipLabels (clipId);
    const auto voicing = clipInstrumentChoice (labels.first, labels.second);

    sarnik::ClipProgramme programme;
    // Stays 1 when the notes come from the details, since only the database read below can raise
    // it.
    std::int32_t noteParts = 1;
    std::vector<SoundingNote> sounding;
    std::int64_t length = 0;
    if (details != nullptr && details->findClipNotes (clipId, sounding, length))
    {
        // The notes with their expressions and the clip's curves, when the details hold them.
        std::optional<UsedExpressions> used;
        // Held outside the build call because the builder receives a pointer to it. It stays empty
        // when the details have no expressions for this clip, and the builder then gets null.
        if (const auto expressions = details->soundingNotesOf (clipId))
            used = UsedExpressions { expressions->items(), expressions->curves };
        programme = sarnik::buildClipProgramme (sounding, length, tempoText, voicing, nullptr,
                                                     used ? &*used : nullptr);
    }
    else
    {
        std::vector<ProjectNote> notes;
        const auto error = database == nullptr ? juce::String ("no library")
                                               : readClipNotesForPlayback (*database, clipId, notes, noteParts,
                                                                           maxPlayNotes);
        if (error.isNotEmpty())
        {
            juce::Logger::writeToLog ("Clip | notes not readable | " + error);
            return;
        }
        programme = sarnik::buildClipProgrammeFromTextNotes (notes, tempoText, voicing, nullptr);
    }
    auto shared = std::make_shared<const sarnik::ClipProgramme> (std::move (programme));
    // The notice is set before the message is checked, so the view also learns about a programme
    // that turns out not to be playable.
    if (setPlaybackNotice)
        setPlaybackNotice (clipId, *shared, noteParts);
    if (! shared->message.empty())
    {
        juce::Logger::writeToLog ("Clip | not playable | " + juce::String (shared->message));
        return;
    }
    // A positive loopLength takes the place of length as the base for the fraction. With a
    // loopLength of 8 and a length of 10, a startFraction of 0.5 starts at 4, not at 5.
    const double playLength = shared->loopLength > 0.0 ? shared->loopLength : shared->length;
    clips.play (shared, clipId, startFraction * playLength, true);
}

// Starts the playing clip again from the beginning, so that changed settings such as the picker's
// voicing are built into a new programme. Nothing happens when no clip plays.
void ClipSampleCommands::restartClipPlayback()
{
    const auto playing = clips.playingItem();
    if (playing == 0)
        return;
    if (studioHoldsClip && playStudioClip && studioHoldsClip (playing))
    {
        // playClip does its own stopping, but this branch bypasses it, so the clip is stopped here
        // before the studio takes over.
        clips.stop();
        playStudioClip();
        return;
    }
    playClip (playing, 0.0);
}

juce::String clipPlaybackNotes (const sarnik::ClipProgramme& programme, std::int32_t noteParts)
{
    juce::StringArray lines;
    // The fixed text is translated first and COUNT replaced afterwards, so one translation entry
    // serves every number. A count of 1 picks the first text, a higher one the second, and zero or
    // less adds no line.
    const auto add = [&] (std::int32_t count, const char* one, const char* more)
    {
        if (count <= 0)
            return;
        const auto text = juce::translate (count == 1 ? one : more);
        if (text.isNotEmpty())
            lines.add (text.replace ("COUNT", interfaceCountText (count)));
    };
    add (programme.unreadableNotes, "COUNT note is not readable and does not sound",
         "COUNT notes are not readable and do not sound");
    add (programme.notesWithoutVelocity, "COUNT note has no velocity and sounds at medium volume",
         "COUNT notes have no velocity and sound at medium volume");
    add (programme.joinedNotes, "COUNT overlapping note of the same pitch was joined into one",
         "COUNT overlapping notes of the same pitch were joined into one");
    add (programme.silentCurveValues, "Curve values that do not sound: COUNT", "Curve values that do not sound: COUNT");
    add (programme.notesWithUnplayedExpressions, "Notes that sound without their per-note expressions: COUNT",
         "Notes that sound without their per-note expressions: COUNT");
    // One part is the normal case, so this line needs at least two, where the counts above are
    // reported from one.
    if (noteParts > 1)
        add (noteParts, "only the first of COUNT note parts", "only the first of COUNT note parts");
    return lines.joinIntoString ("\n");
}

void ClipSampleCommands::playSample (const juce::String& key, const SampleSource& source, double startFraction,
                                     bool loop, SampleRange range, const PlayFailureReporter& pressed)
{
    clips.stop();
    // Kept because the sample player's key names only the sample, and playSampleRange must also
    // know which part of it was started.
    playingRange = range;
    // The source is captured by value, so opening it does not depend on the entry in sampleSources
    // still being there.
    samples.play (key, [source] { return openProjectMedia (source.projectFile, source.entryPath, source.plainFile); },
                  startFraction, loop, range.start, range.end);
    // Without an output the player fails at once; the reason goes to where Play was pressed.
    if (samples.failedKey() == key)
        reportFailure (pressed, samples.errorText());
}

// Plays once from the start of the range, or of the whole sample when no range is given. Whether
// the key is already playing is not asked here: a second press reaches samples.play just like the
// first. An unknown key does nothing beyond stopping the plugin preview.
void ClipSampleCommands::toggleSamplePlayback (const juce::String& key, std::optional<SampleRange> range,
                                               const PlayFailureReporter& pressed)
{
    if (stopClipPluginPreview)
        stopClipPluginPreview();
    const auto source = sampleSources.find (key);
    if (source == sampleSources.end())
        return;
    const auto r = range.value_or (SampleRange {});
    playSample (key, source->second, r.start, false, r, pressed);
}

// Plays in a loop from the clicked position. While the sample is loading, further clicks are
// ignored. When it is loaded with the same range, the click only seeks.
void ClipSampleCommands::playSampleRange (const juce::String& key, double position, std::optional<SampleRange> range,
                                          const PlayFailureReporter& pressed)
{
    if (stopClipPluginPreview)
        stopClipPluginPreview();
    if (samples.loadingKey() == key)
        return;
    const auto r = range.value_or (SampleRange {});
    // Exact comparison works because playingRange is a copy of the range passed at the start. With
    // 0.25 to 0.5 loaded, a click with that range seeks, while 0.25 to 0.75 starts the sample
    // anew.
    if (samples.loadedKey() == key && playingRange.start == r.start && playingRange.end == r.end)
    {
        samples.seek (position);
        return;
    }
    const auto source = sampleSources.find (key);
    if (source == sampleSources.end())
        return;
    playSample (key, source->second, position, true, r, pressed);
}

// Collects the sample player's state for the views. A loading key takes precedence over the loaded
// one, and a failure is reported in its own fields, so it can stand beside a current sample.
SamplePreviewState ClipSampleCommands::updateSamplePreview()
{
    SamplePreviewState state;
    state.loading = samples.loadingKey().isNotEmpty();
    state.currentKey = state.loading ? samples.loadingKey() : samples.loadedKey();
    if (state.currentKey.isNotEmpty())
    {
        if (stopPreviews)
            stopPreviews();
        state.currentStatus = fileNameReasonTextOf (samples.noteText());
    }
    if (samples.failedKey().isNotEmpty())
    {
        juce::Logger::writeToLog ("Sample | not played | " + samples.errorText());
        state.failedKey = samples.failedKey();
        state.failedStatus = fileNameReasonTextOf (samples.errorText());
    }
    state.progress = samples.progress();
    state.duration = samples.duration();
    // Only keys made of digits are item ids: "4711" gives 4711, while a master's key such as
    // "master:abc" gives 0.
    state.playingItem = state.currentKey.containsOnly ("0123456789") ? state.currentKey.getLargeIntValue() : 0;
    if (showSamplePreview)
        showSamplePreview (state);
    return state;
}

} // namespace sarnik
