// The MIDI tab's rows: one per note clip with its note picture, name, track,
// key, length and how often the same notes occur, each explained.

#include "App/ProjectDetail/ProjectDetails.h"

#include "App/ProjectDetail/CalcTexts.h"
#include "App/ProjectDetail/DetailTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/KeyDisplay.h"
#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Model/CalcVersions.h"

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// Each line starts with its own line break, so the result can be appended straight to a tooltip.
// It is empty when both counts are zero, which the caller uses to leave the tooltip as it is.
juce::String notReadableLines (const ProjectDetails::NotesLayout& layout)
{
    juce::String lines;
    if (layout.unreadableNotes > 0)
        lines << "\n"
              << countText (layout.unreadableNotes, "COUNT note is not readable", "COUNT notes are not readable");
    if (layout.silentNotes > 0)
        lines << "\n"
              << countText (layout.silentNotes, "COUNT note has no length and does not sound",
                            "COUNT notes have no length and do not sound");
    return lines;
}

juce::String playTextOf (const ProjectDetailData& data)
{
    // A stored tempo that positiveNumber does not accept is treated like a missing one, so the
    // text then names the 120 beats per minute used instead.
    const bool tempoKnown = data.tempo.has_value() && positiveNumber (*data.tempo).known;
    if (data.tempoAutomated)
        return juce::translate (tempoKnown ? "The project tempo varies. Playing at the starting tempo"
                                           : "The project tempo varies and the starting tempo is unknown. Playing at "
                                             "120 beats per minute");
    return juce::translate (tempoKnown ? "Play this clip" : "The project tempo is unknown. Playing at 120 beats per minute");
}
} // namespace

// Builds the rows from scratch, one per clip fact and in the same order. Texts and calculation
// states shared by all rows are prepared before the loop, and each row is then filled from top to
// bottom. The order inside the loop matters: the generated name needs the track text and the
// length, and the picture and the drag state need the length too.
void ProjectDetails::buildClipRows (const ProjectDetailData& data, std::optional<std::int64_t> barLength,
                                    const KnownText& songKey)
{
    clipRows.clear();
    clipRows.reserve (data.clipFacts.size());

    const auto fromFile = juce::translate ("from the project file");
    const auto fromNotes = juce::translate ("computed from the notes");
    // The texts every row shows, translated once for all rows.
    const auto asItSounds = juce::translate ("as it sounds in the song, with loops");
    const auto countedTogether = juce::translate ("clips with the same fingerprint are counted together");
    const auto notCompared = juce::translate ("no fingerprint, this clip is not compared to others");
    const auto dragClip = juce::translate ("Drag MIDI clip");
    const auto noNotesToDrag = juce::translate ("No sounding notes are stored for this clip");
    const auto timesUsed = juce::translate ("COUNTx");
    const auto unknown = juce::translate ("unknown");
    const auto noClipName = juce::translate ("no clip name in the project file");
    const auto noTrackName = juce::translate ("no track name in the project file");
    const bool usedRecorded = calcRecorded (data.calcs, usedTicksCalc);
    const bool keyRecorded = calcRecorded (data.calcs, clipKeyCalc);
    const auto usedCalcText = calcVersionText (currentCalc (usedTicksCalc));
    const auto keyCalcText = calcVersionText (currentCalc (clipKeyCalc));
    const auto playText = playTextOf (data);
    ClipTextMemo memo;
    // Stands in for the layout of a clip whose used notes or length are not available. Its ok flag
    // must stay false, as that sends the row to the stored notes, and its reason ends up in the
    // tooltip when those are missing too.
    NotesLayout failedLayout;
    failedLayout.reason = "keine klingenden Noten gespeichert";
    // The key of each of these helpers has to name everything its text varies with. The use count,
    // for example, is paired with whether the fingerprint is known, because the tooltip differs
    // between the two.
    LastText<std::pair<OptionalText, std::int64_t>, std::pair<juce::String, juce::String>> trackTexts;
    LastText<std::string, DetailFact> keyFacts;
    LastText<juce::String> lengthTips;
    LastText<std::pair<std::int64_t, bool>, std::pair<juce::String, juce::String>> usedTexts;

    for (const auto& fact : data.clipFacts)
    {
        ClipRow row;
        // Length and key are combined with whether the project lists their calculation. From here
        // on the row goes by known, value and reason, not by the raw columns.
        const auto length = knownFromCalc (fact.usedTicks, usedRecorded, usedCalcText);
        const auto key = knownFromCalc (fact.key, keyRecorded, keyCalcText);

        const bool trackNamed = fact.trackName.has_value() && ! fact.trackName->empty();
        const auto& [track, trackTip] = trackTexts.of ({fact.trackName, fact.trackPosition}, [&]
        {
            auto shown = trackDisplayName (fact.trackName, fact.trackPosition);
            return std::pair (shown, shown + "\n" + (trackNamed ? fromFile : noTrackName));
        });
        // An empty name counts as no name, just as for the track above.
        const bool named = fact.name.has_value() && ! fact.name->empty();
        // A clip without a name gets one made from its track, start and length. A missing bar
        // offset counts as 0.
        row.name = named ? utf8 (*fact.name)
                         : generatedClipName (track, clipStartTicks (fact.time, fact.timeUnit), length, barLength,
                                              data.barOffset.value_or (0));

        // The picture: the used notes against the clip's length, else the notes as stored.
        const auto& layout =
            fact.usedNotes.ok && length.known ? layoutOf (fact.usedNotes.notes, length.value) : failedLayout;

        if (layout.ok)
        {
            row.picture.boxes = layout.bars;
            row.picture.rows = layout.rows;
            // Widths are fractions of the whole picture. A clip of 16 beats in bars of 4 beats
            // gets a bar width of 0.25 and a beat width of 0.0625. A length of 0 is skipped to
            // avoid dividing by it, and the beat width does not need a known bar length.
            if (barLength.has_value() && length.value > 0)
                row.picture.barWidth = (double) *barLength / (double) length.value;
            if (length.value > 0)
                row.picture.beatWidth = (double) ticksPerBeat / (double) length.value;
            const auto lines = notReadableLines (layout);
            row.pictureFact.tooltip = lines.isEmpty() ? asItSounds : asItSounds + lines;
        }
        else
        {
            // Second choice when there is no layout: the playback notes drawn as stored, without
            // regard to loops. Bar and beat widths are not set from the clip length here.
            const auto stored = fact.playbackNotes.ok ? makeNotePicture (fact.playbackNotes.items) : NotePicture();
            if (! stored.empty())
            {
                row.picture = stored;
                row.pictureFact.tooltip = juce::translate ("Notes as stored in the pattern. The pattern length is "
                                                           "unknown, so the picture ends at the last note");
            }
            else
            {
                row.pictureFact.value = juce::translate ("unknown");
                // Both reasons are handed over, the one stored with the clip and the one from the
                // layout attempt.
                row.pictureFact.tooltip =
                    row.pictureFact.value + "\n" + notePictureReasonText (fact.shownNotesReason, layout.reason);
            }
        }

        row.nameFact.value = row.name;
        row.nameFact.tooltip =
            row.name + "\n" + (named ? fromFile : noClipName);
        // A generated name is shown like a real one but stays marked as not known.
        row.nameFact.known = named;

        row.trackFact.value = track;
        row.trackFact.tooltip = trackTip;
        row.trackFact.known = trackNamed;

        if (key.known)
        {
            row.keyFact = keyFacts.of (key.value, [&]
            {
                auto made = makeFact (memo.keyText (key.value), fromNotes);
                // Sorting uses the stored key rather than the display text, so it does not depend
                // on how keys are shown.
                made.sortText = utf8 (key.value);
                return made;
            });
        }
        else
        {
            // The plain "unknown" with its reason is written first and stays unless the song key
            // can take its place below.
            row.keyFact.value = unknown;
            row.keyFact.tooltip = row.keyFact.value + "\n" + utf8 (key.reason);
            row.keyFact.known = false;
            // The song key is only offered when this clip's own notes could be read and fit it.
            // The fact keeps known as false even then, because the key belongs to the song and not
            // to the clip, and the tooltip still gives the clip's own reason.
            if (songKey.known && fact.usedNotes.ok && notesFitKey (fact.usedNotes.items(), songKey.value))
            {
                const auto keyText = keyDisplayText (utf8 (songKey.value));
                row.keyFact.value = translatedWith ("Song: KEY", "KEY", keyText);
                row.keyFact.sortText = translatedWith ("Song: KEY", "KEY", utf8 (songKey.value));
                row.keyFact.tooltip =
                    translatedWith ("The song is in KEY, and this clip's notes fit its scale.", "KEY", keyText) + "\n"
                    + translatedWith ("The clip itself has no key: REASON", "REASON", utf8 (key.reason));
            }
        }

        if (length.known)
        {
            row.lengthFact.value = memo.lengthText (length, barLength);
            row.lengthFact.tooltip = lengthTips.of (row.lengthFact.value, [&] { return row.lengthFact.value + "\n" + fromNotes; });
            // A length of 0 is a valid value. A negative one is marked as not known and gets no
            // sort value, although its calculation was recorded.
            row.lengthFact.known = length.value >= 0;
            if (length.value >= 0)
                row.lengthFact.sortValue = (double) length.value;
        }
        else
        {
            row.lengthFact.value = unknown;
            row.lengthFact.tooltip = row.lengthFact.value + "\n" + utf8 (length.reason);
            row.lengthFact.known = false;
        }

        // The clip itself and the later clips folded into it.
        const auto uses = fact.duplicateCount + 1;
        const auto& [usedValue, usedTip] = usedTexts.of ({uses, fact.fingerprint.known}, [&]
        {
            // A duplicate count of 2 makes three uses and shows as 3x. A clip without duplicates
            // shows 1x.
            auto value = timesUsed.replace ("COUNT", interfaceCountText (uses));
            return std::pair (value, value + "\n" + (fact.fingerprint.known ? countedTogether : notCompared));
        });
        row.usedFact.value = usedValue;
        row.usedFact.tooltip = usedTip;
        row.usedFact.sortValue = (double) uses;

        row.clipId = fact.id;
        row.trackId = fact.trackId;
        row.canPlay = true;
        row.playText = playText;
        // Dragging needs readable notes, at least one of them, and a known length. Playing is
        // switched on for every row at this point without such a test.
        row.canDrag = fact.usedNotes.ok && ! fact.usedNotes.items().empty() && length.known;
        row.dragText = row.canDrag ? dragClip : noNotesToDrag;
        clipRows.push_back (std::move (row));
    }

    // Runs once after the loop because it takes the complete list of rows.
    listeningStatus (plugins.devices, nullptr, data.sourceFormat, clipRows);
}

// Gives the name as the row shows it, so it may be a generated one. It depends on buildClipRows
// having run, and an id without a row gives the plain word "clip", which is not translated.
juce::String ProjectDetails::clipName (std::int64_t clipId) const
{
    for (const auto& row : clipRows)
        if (row.clipId == clipId)
            return row.name;
    return "clip";
}

// Changes only the label, not whether the clip can be dragged. An empty text brings back the
// standard label, an unknown id changes nothing, and the next buildClipRows overwrites whatever
// was set here.
void ProjectDetails::setClipDragLabel (std::int64_t clipId, const juce::String& text)
{
    for (auto& row : clipRows)
        if (row.clipId == clipId)
            row.dragText = text.isNotEmpty() ? text : juce::translate ("Drag MIDI clip");
}

} // namespace sarnik
