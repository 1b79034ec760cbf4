/*
 * Derives a length for a clip that was refused for lacking one, taking it from the ends of the
 * clip's own notes. retryClipWithoutDuration passes the clip through a chain of checks and
 * converts its notes into a local list. It writes to the project only after the last step that can
 * fail, so a refusal on the way leaves the clip and its analysis as they were. Both are found by
 * the same index in two lists of the project.
 */
#include "Core/Analysis/Music/RetryWithoutDuration.h"

#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

namespace
{

// Must equal the reason stored by the import; if either text changes alone, no clip is retried any
// more.
constexpr const char* missingLengthVerdict = "nicht_unterstuetzt: Clip ohne duration und ohne playStop";

// Both bounds are allowed values. A fraction is refused, not rounded: "60.5" gives none. The range
// is tested before the cast, so the value fits 32 bits for the bounds used here.
std::optional<std::int32_t> wholeNumberIn (const std::string& text, double low, double high)
{
    const auto value = parseNumberText (text);

    if (! value.has_value() || *value != std::floor (*value) || *value < low || *value > high)
        return std::nullopt;

    return (std::int32_t) *value;
}

/** A clip names a file through an audio content, or a content with a file path. */
bool hasFileReference (const Clip& clip)
{
    return std::any_of (clip.contents.begin(), clip.contents.end(),
                        [] (const ClipContent& content) { return content.kind == ContentKind::audio || ! content.filePath.empty(); });
}

} // namespace

bool isPlainBeatsClip (const Clip& clip)
{
    if (clip.duration || clip.playStart || clip.playStop || clip.loopStart || clip.loopEnd)
        return false;

    // Inner clips would add notes at their own places, which a plain copy of
    // the content's notes leaves out.
    if (hasFileReference (clip) || ! clip.innerClips.empty())
        return false;

    return clip.timeUnit == std::string ("beats") && (! clip.contentTimeUnit || *clip.contentTimeUnit == "beats");
}

std::optional<SoundingNote> soundingNoteFromProjectNote (const ProjectNote& note)
{
    const auto time = beatsToTicks (note.time);
    const auto duration = beatsToTicks (note.duration);

    if (! time.known || ! duration.known || time.value < 0 || duration.value < 0)
        return std::nullopt;

    if (! note.expressions.empty())
        return std::nullopt;

    const auto key = wholeNumberIn (note.key, 0, 127);

    if (! key.has_value())
        return std::nullopt;

    SoundingNote sounding;

    // A missing channel stays empty and is accepted, while one that is present but does not
    // convert refuses the whole note.
    if (note.channel.has_value())
    {
        sounding.channel = wholeNumberIn (*note.channel, 0, 15);

        if (! sounding.channel.has_value())
            return std::nullopt;
    }

    sounding.time = time.value;
    sounding.key = *key;
    sounding.duration = duration.value;
    sounding.vel = note.vel;
    sounding.rel = note.rel;
    return sounding;
}

bool retryClipWithoutDuration (Project& project, std::size_t clipIndex, double barBeats)
{
    if (clipIndex >= project.clips.size() || clipIndex >= project.clipAnalyses.size())
        return false;

    auto& clip = project.clips[clipIndex];
    auto& analysis = project.clipAnalyses[clipIndex];

    if (! isPlainBeatsClip (clip))
        return false;

    if (analysis.usedNotes.ok || analysis.usedNotes.reason != missingLengthVerdict)
        return false;

    if (clip.contents.size() != 1 || clip.contents.front().kind != ContentKind::notes)
        return false;

    const auto& projectNotes = clip.contents.front().notes;

    if (projectNotes.empty())
        return false;

    std::vector<SoundingNote> notes;
    notes.reserve (projectNotes.size());
    std::int64_t end = 0;

    for (const auto& projectNote : projectNotes)
    {
        auto note = soundingNoteFromProjectNote (projectNote);

        // One note that does not convert refuses the clip, so it never sounds with only part of
        // its notes.
        if (! note.has_value())
            return false;

        // Both at most 2^53 - 1, so the sum fits.
        end = std::max (end, note->time + note->duration);
        notes.push_back (std::move (*note));
    }

    if (end <= 0)
        return false;

    const auto bar = barBeats > 0.0 ? barBeats : 4.0;
    // With 4 beats to the bar, an end at 5 beats is 1.25 bars, rounded up to 2, so 8 beats. The
    // small subtraction keeps a quotient that rounding has pushed just above a whole number from
    // adding an empty bar.
    const auto beats = std::ceil ((double) end / (double) ticksPerBeat / bar - 1e-9) * bar;
    const auto text = formatNumberPlain (beats);

    if (! text.has_value())
        return false;

    clip.duration = *text;
    analysis.usedNotes = ListOutcome<SoundingNote>::of (std::move (notes), ValueOrigin::computed);
    return true;
}

} // namespace sarnik
