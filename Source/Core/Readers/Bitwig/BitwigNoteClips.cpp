/*
 * Converts the arrangement clips of each track, and single note clips for other callers, into XML
 * elements. For a note clip the start time is checked first, then its notes are counted against
 * the budget in the shared context, and only then are loop, notes and expression curves built.
 * Losses do not stop the conversion: they raise counters in a tally that the caller turns into
 * findings once its clips are done. Clips dropped for the budget are counted in the context
 * instead and reported by a separate call.
 */
#include "Core/Readers/Bitwig/BitwigNoteClips.h"

#include "Core/Readers/Bitwig/BitwigCurves.h"
#include "Core/Readers/Bitwig/BitwigHelpers.h"
#include "Core/Readers/Common/ConversionFindings.h"

#include <cmath>

namespace sarnik
{
namespace
{
// The note count, the loop fallback, the notes and the expression curves all start from this
// lookup, so they agree on which object holds a clip's content.
const BwObject* noteContentOf (const BwObjectTable& table, const BwObject* clip)
{
    return bwFindChildOfClassVia (table, clip, 191, { 3776 });
}

/** The notes a clip would write, without converting them. */
std::int64_t countNotes (const BwObjectTable& table, const BwObject* clip)
{
    std::int64_t count = 0;
    const auto* collection = bwFindChildOfClass (table, noteContentOf (table, clip), 1740);
    // Adds up the stored list sizes without visiting the notes. Notes that the conversion later
    // drops as incomplete are therefore included, and the result can be higher than the number
    // written.
    for (const auto* row : bwListedObjectsOfClass (table, collection, 6347, 66))
        if (const auto* notes = bwFieldValue (table, row, 543); notes != nullptr && notes->kind == BwValueKind::objectList)
            count += notes->count;
    return count;
}
} // namespace

void BwNoteClipTally::report (std::vector<ImportFinding>& findings, const std::string& contextName) const
{
    // A counter at 0 adds nothing. The texts begin with a space because the number goes in front:
    // 3 muted notes in the context "Arrangement" start with "Arrangement: 3 stumme Note(n)".
    const auto add = [&] (std::int32_t count, const char* code, const char* text, bool named)
    {
        if (count > 0)
            findings.push_back (makeImportFinding (
                code, (named ? contextName + ": " : std::string()) + std::to_string (count) + text, count));
    };
    add (mutedNotes, "note_stumm_nicht_abbildbar",
         " stumme Note(n) uebernommen, DAWproject kennt an der Note keinen Schalter dafuer", true);
    add (incompleteNotes, "note_ohne_pflichtangabe", " Note(n) ohne Zeit, Dauer, Kanal oder Tonhoehe ausgelassen", true);
    add (clipsWithoutTime, "clip_ohne_zeit", " clip(s) without a start time were omitted", true);
    add (curvesNotTaken, "bitwig_kanalkurven_nicht_uebernommen", " Bitwig-Kurve(n) nicht uebernommen", false);
    add (trackCurvesNotTaken, "bitwig_kanalkurven_spur_nicht_uebernommen",
         " Kanal-Kurven auf der Spur nicht uebernommen (Arrangement-Automation)", false);
    add (loopedCurves, "bitwig_kanalkurven_eigene_schleife", " Bitwig-Kurve(n) mit eigener Schleife ausgelassen", false);
    add (noteVolumes, "bitwig_notenlautstaerke_nicht_uebernommen", " Lautstaerke je Note nicht uebernommen", false);
    add (releaseOutOfRange, "bitwig_loslassstaerke_ungueltig", " Loslass-Staerke(n) ausserhalb 0..1 ausgelassen", false);
    add (invalidClipLoops, "bitwig_schleife_ungueltig",
         " Bitwig clip loop(s) omitted: invalid or unreadable loop region", false);
}

// Adds "loopStart" and "loopEnd" together or not at all. A missing or disabled loop leaves the
// element as it is and is not counted; an enabled loop with an unusable region raises the counter.
void addBitwigNoteClipLoop (const BwObjectTable& table, const BwObject* clip, XmlNode& element,
                            std::int32_t& invalidClipLoops)
{
    const auto* loop = bwFindChildOfClass (table, clip, 615);
    // A loop on the clip itself takes precedence over one on its content.
    if (loop == nullptr)
        loop = bwFindChildOfClass (table, noteContentOf (table, clip), 615);
    if (loop == nullptr)
        return;
    const auto enabled = bwIntegerField (table, loop, 2449);
    if (! enabled || *enabled == 0)
        return;
    const auto* region = bwFindChildOfClass (table, loop, 88);
    const auto start = bwNumberField (table, region, 687);
    const auto length = bwNumberField (table, region, 38);
    // The 0.0 is a placeholder for a missing start or length and is never written, since the next
    // check refuses those cases. The sum needs its own finite check because two finite numbers can
    // overflow when added.
    const double end = start && length ? *start + *length : 0.0;
    if (! start || ! length || ! std::isfinite (*start) || ! std::isfinite (*length) || ! (*length > 0.0)
        || ! std::isfinite (end) || numberTextOrEmpty (*start).empty() || numberTextOrEmpty (end).empty())
    {
        ++invalidClipLoops;
        return;
    }
    // A loop that reaches the clip's end or goes past it is not written and is no error. With
    // start 0 and length 4, a clip of length 4 gets no loop attributes, while a clip of length 16
    // gets loopStart 0 and loopEnd 4.
    if (const auto clipLength = bwNumberField (table, clip, 38); clipLength && std::isfinite (*clipLength) && end >= *clipLength)
        return;
    addNumberAttribute (element, "loopStart", start);
    addNumberAttribute (element, "loopEnd", end);
}

std::vector<XmlNode> convertBitwigNotes (const BwObjectTable& table, const BwObject* clip, BwNoteClipTally& tally)
{
    std::vector<XmlNode> notes;
    const auto* collection = bwFindChildOfClass (table, noteContentOf (table, clip), 1740);
    for (const auto* row : bwListedObjectsOfClass (table, collection, 6347, 66))
    {
        // Key and channel belong to the row and hold for each note in it, so an unusable one drops
        // the row's notes one by one, and each is counted.
        const auto key = bwIntegerField (table, row, 238);
        const auto channel = bwIntegerField (table, row, 9857);
        for (const auto* note : bwListedObjectsOfClass (table, row, 543, 102))
        {
            const auto time = bwNumberField (table, note, 687);
            const auto duration = bwNumberField (table, note, 38);
            auto timeText = time ? numberTextOrEmpty (*time) : std::string();
            auto durationText = duration ? numberTextOrEmpty (*duration) : std::string();
            // A key outside 0..127 or a channel above 15 names no MIDI note:
            // left out and counted like a note without its key.
            const bool keyUsable = key && *key >= 0 && *key <= 127;
            const bool channelUsable = channel && *channel >= 0 && *channel <= 15;
            if (! keyUsable || ! channelUsable || timeText.empty() || durationText.empty())
            {
                ++tally.incompleteNotes;
                continue;
            }
            // A muted note is still written like the others; the tally only records that its mute
            // state is lost.
            if (const auto muted = bwIntegerField (table, note, 4344); muted && *muted != 0)
                ++tally.mutedNotes;
            auto element = makeXmlNode ("Note",
                                        { { "time", std::move (timeText) },
                                          { "duration", std::move (durationText) },
                                          { "channel", std::to_string (*channel) },
                                          { "key", std::to_string (*key) } },
                                        {});
            addNumberAttribute (element, "vel", bwNumberField (table, note, 239));
            if (const auto release = bwNumberField (table, note, 240))
            {
                // The note itself stays when its release value is out of range; only the attribute
                // is dropped. NaN fails both comparisons and so ends up in the counter too.
                if (*release >= 0.0 && *release <= 1.0)
                    addNumberAttribute (element, "rel", release);
                else
                    ++tally.releaseOutOfRange;
            }
            // A note's fields lie side by side in the table's shared field array. The whole range
            // is searched by the class of the referenced object, whatever field number the
            // reference sits under.
            const auto end = (std::size_t) note->firstField + note->fieldCount;
            for (auto i = (std::size_t) note->firstField; i < end; ++i)
            {
                const auto& value = table.fields[i].value;
                if (value.kind == BwValueKind::object)
                    if (const auto* named = bwObjectAt (table, value.integer); named != nullptr && named->classId == 683)
                        ++tally.noteVolumes;
            }
            notes.push_back (std::move (element));
        }
    }
    return notes;
}

std::vector<XmlNode> convertBitwigClipExpressions (const BwObjectTable& table, const BwObject* clip,
                                                   BwNoteClipTally& tally)
{
    std::vector<XmlNode> result;
    const auto* content = noteContentOf (table, clip);
    for (const auto* lane : bwListedObjectsOfClass (table, content, 1181, 60))
    {
        // A lane with its own enabled loop is skipped and counted apart from the other curves, so
        // it does not raise curvesNotTaken as well.
        if (const auto* loop = bwFieldValue (table, lane, 2441); loop != nullptr && loop->kind == BwValueKind::object)
            if (const auto* looped = bwObjectAt (table, loop->integer))
                if (const auto own = bwIntegerField (table, looped, 2449); own && *own != 0)
                {
                    ++tally.loopedCurves;
                    continue;
                }
        auto target = makeBitwigExpressionTarget (table, lane);
        const auto* curve = bwFindChildOfClass (table, lane, 110);
        const auto* expression = target ? findAttribute (*target, "expression") : nullptr;
        // Settled before the target is moved into the points node further down; afterwards its
        // attributes could no longer be relied on.
        const bool bipolar = expression != nullptr && *expression == "pitchBend";
        std::optional<XmlNode> element;
        // A curve is taken only with a known target, a curve object and at least one readable
        // point. If one of these is missing, the lane is counted as not taken.
        if (target && curve != nullptr)
            if (const auto points = readBitwigCurvePoints (table, curve, bipolar); points && ! points->empty())
                element = makeBitwigPointsNode (std::move (*target), *points);
        if (element)
            result.push_back (std::move (*element));
        else
            ++tally.curvesNotTaken;
    }
    return result;
}

// Builds one clip in a fixed order: start time, budget, then content. A clip refused by either of
// the first two checks costs no note conversion and leaves the note counters alone.
std::optional<XmlNode> convertBitwigNoteClip (const BwObjectTable& table, const BwObject* clip, BwNoteClipTally& tally,
                                              BitwigAudioContext& context)
{
    auto element = makeBitwigClipElement (table, clip);
    if (! element)
    {
        ++tally.clipsWithoutTime;
        return std::nullopt;
    }
    const auto notes = countNotes (table, clip);
    // Once a clip does not fit, the budget drops to 0, so smaller clips after it are refused as
    // well. With 100 notes left, a clip of 40 leaves 60; a following clip of 70 is refused, and so
    // is one of 10 after that. Clips without notes still pass, because 0 is not above 0.
    if (notes > context.noteBudget)
    {
        ++context.clipsOverBudget;
        context.noteBudget = 0;
        return std::nullopt;
    }
    // Charges the counted notes, including those the conversion may drop as incomplete.
    context.noteBudget -= notes;
    addBitwigNoteClipLoop (table, clip, *element, tally.invalidClipLoops);
    auto notesElement = makeXmlNode ("Notes", {}, convertBitwigNotes (table, clip, tally));
    auto curves = convertBitwigClipExpressions (table, clip, tally);
    if (curves.empty())
        element->children.push_back (std::move (notesElement));
    else
    {
        // The notes go in front of the curves, so they are the first child of "Lanes".
        curves.insert (curves.begin(), std::move (notesElement));
        element->children.push_back (makeXmlNode ("Lanes", {}, std::move (curves)));
    }
    return element;
}

// Walks the tracks in order and writes at most one element per track. The tally spans all tracks,
// so each kind of loss yields one finding for the whole arrangement.
std::vector<XmlNode> convertBitwigNoteClips (const BwObjectTable& table, const std::vector<BitwigTrackEntry>& tracks,
                                             BitwigAudioContext& context, std::vector<ImportFinding>& findings)
{
    std::vector<XmlNode> result;
    BwNoteClipTally tally;
    std::int64_t noteClips = 0;
    for (const auto& entry : tracks)
    {
        if (entry.channel == nullptr)
            continue;
        const auto* lane = bwFindChildOfClassVia (table, entry.channel, 82, { 225, 3831 });
        if (lane == nullptr)
            continue;
        std::vector<XmlNode> clips;
        // The class decides the converter: 238 goes to the audio conversion and 71 to the note
        // conversion. Entries of other classes are passed over.
        for (const auto* clip : bwObjectListField (table, lane, 543))
        {
            if (clip == nullptr)
                continue;
            if (clip->classId == 238)
            {
                // The slot id stays empty here; the clip launcher passes a real one through the
                // same parameter.
                if (auto element = convertBitwigAudioClip (table, clip, entry.id, {}, context))
                    clips.push_back (std::move (*element));
            }
            else if (clip->classId == 71)
            {
                if (auto element = convertBitwigNoteClip (table, clip, tally, context))
                {
                    clips.push_back (std::move (*element));
                    ++noteClips;
                }
            }
        }
        // Curves of the track's channel are separate from those inside its clips, and their losses
        // go into a counter of their own.
        auto curves = convertBitwigNoteExpressions (table, entry.channel, tally.trackCurvesNotTaken);
        if (curves.empty())
        {
            if (! clips.empty())
                result.push_back (makeXmlNode ("Clips", { { "track", entry.id } }, std::move (clips)));
            continue;
        }
        // With curves present, the "Clips" element is written even when it is empty, and the track
        // id moves from it to the enclosing "Lanes".
        curves.insert (curves.begin(), makeXmlNode ("Clips", {}, std::move (clips)));
        result.push_back (makeXmlNode ("Lanes", { { "track", entry.id } }, std::move (curves)));
    }
    tally.report (findings, "Arrangement");
    // Unlike the tally's findings, this one is added even when the number is 0. It counts only
    // note clips that were written, not audio clips or refused ones.
    findings.push_back (makeImportFinding (
        "clipgrenzen_noch_nicht_uebernommen",
        std::to_string (noteClips) + " Bitwig note clip(s) checked; enabled loop regions are included when present",
        noteClips));
    return result;
}

// Reads the count that the conversions left in the context, so it has to run after each conversion
// that shares this context; clips refused later would be missing from the number.
void reportBitwigNoteBudget (const BitwigAudioContext& context, std::vector<ImportFinding>& findings)
{
    if (context.clipsOverBudget > 0)
        findings.push_back (makeImportFinding (
            "bitwig_notenbudget_erschoepft",
            std::to_string (context.clipsOverBudget) + " Notenclip(s) ausgelassen: das Projekt nennt mehr als "
                + std::to_string (importNoteBudget) + " Noten, auch wenn derselbe Clip an vielen Stellen steht",
            context.clipsOverBudget));
}

} // namespace sarnik
