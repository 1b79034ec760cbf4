// One REAPER item as at most one clip: the active take, the fixed lane, the
// position and length, and by the source type a MIDI clip with its notes and
// curves or an audio clip that the import completes later.

#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/Reaper/ReaperConversion.h"
#include "Core/Readers/Reaper/ReaperTakes.h"

#include <cmath>

namespace sarnik
{
namespace
{
// Amounts of 0 or less leave no entry, so callers can pass a plain difference or an empty tally
// without creating a finding.
void count (ReaperItemContext& context, const char* code, std::int64_t amount = 1)
{
    if (amount > 0)
        context.counts[code] += amount;
}

// SECTION counts as audio although it only wraps another source; sectionFileSource decides later
// whether a file can be taken from it.
bool isAudioType (std::string_view type)
{
    return type == "WAVE" || type == "VORBIS" || type == "MP3" || type == "FLAC" || type == "SECTION";
}

/** False when the item is dropped for its lane (counted) or the conversion stops. */
bool laneAllows (const ReaperNode& item, ReaperItemContext& context)
{
    const auto* position = item.child ("YPOS");
    const auto* solo = context.laneSolo;
    // REAPER leaves LANESOLO out while no lane is soloed: then every lane plays.
    if (solo == nullptr)
        return true;
    if (position == nullptr || position->tokens.size() < 2)
    {
        count (context, "reaper_lanes_unklar");
        return false;
    }
    // The position and the height of the item within its track; their quotient is the lane.
    const double y = position->number (0, context.error);
    const double h = position->number (1, context.error);
    if (!context.error.empty())
        return false;
    // The negated comparison also turns away a height that is not a number, and the division below
    // needs one above 0.
    if (!(h > 0.0))
    {
        count (context, "reaper_lanes_unklar");
        return false;
    }
    // Rounded because the saved fractions are inexact: 0.6667 / 0.3333 is 2.0003 and means lane 2.
    // A negative or non-finite quotient gives no lane and is counted as unclear.
    const auto lane = truncatedInRange (std::round (y / h), 0, INT64_MAX);
    if (!lane || (std::uint64_t) (*lane / 32) >= solo->tokens.size())
    {
        count (context, "reaper_lanes_unklar");
        return false;
    }
    // Each number of LANESOLO covers 32 lanes: lane 35 is bit 3 of the second number.
    const double maskValue = solo->number ((std::size_t) (*lane / 32), context.error);
    if (!context.error.empty())
        return false;
    // The mask is an unsigned 64-bit number; anything outside is no mask.
    const auto whole = std::trunc (maskValue);
    // Checked before the cast, because converting a double outside the target's range is
    // undefined. The negated form also catches a value that is not a number.
    if (!(whole >= 0.0 && whole < 18446744073709551616.0))
    {
        count (context, "reaper_lanes_unklar");
        return false;
    }
    const auto mask = (std::uint64_t)whole;
    // For lane 35 a mask of 8 has bit 3 set and the item plays; a mask of 5 has only bits 0 and 2
    // set and the item is dropped as silent.
    if (((mask >> (*lane % 32)) & 1u) == 0)
    {
        count (context, "reaper_lanes_stumm");
        return false;
    }
    return true;
}

/** name, enable and color, shared by both clip kinds; false when the colour stops the conversion. */
bool addCommonAttributes (const ReaperNode& item, const ReaperTake& take, XmlAttributes& attributes,
                          ReaperItemContext& context)
{
    if (!take.name.empty())
        attributes.emplace_back ("name", take.name);
    // A muted item stays in the document as a disabled clip, unlike one on a silent lane, which is
    // dropped.
    if (reaperFirstToken (item.child ("MUTE")) == "1")
        attributes.emplace_back ("enable", "false");
    auto colour = reaperColourText (item.child ("COLOR"), false, false, context.error);
    if (!context.error.empty())
        return false;
    if (!colour.empty())
        attributes.emplace_back ("color", std::move (colour));
    return true;
}

// Builds one curve as a Points node whose target comes first. Only the times are scaled by the
// factor, the same one midiClip uses for the notes, so curves and notes stay aligned; values and
// interpolation pass unchanged.
XmlNode curvePoints (const ReaperMidiCurve& curve, double factor)
{
    XmlAttributes target{{"expression", curve.expression}, {"channel", std::to_string (curve.channel)}};
    // The curve's controller field has two uses: the controller number for channelController, the
    // key for polyPressure. Other expressions leave it out.
    if (curve.expression == "channelController")
        target.emplace_back ("controller", std::to_string (curve.controller));
    else if (curve.expression == "polyPressure")
        target.emplace_back ("key", std::to_string (curve.controller));
    std::vector<XmlNode> children;
    children.reserve (curve.points.size() + 1);
    children.push_back (makeXmlNode ("Target", std::move (target), {}));
    for (const auto& point : curve.points)
        children.push_back (makeXmlNode ("RealPoint",
                                         {{"time", formatAttributeNumber (factor * point.time)},
                                          {"value", point.value},
                                          {"interpolation", point.interpolation}},
                                         {}));
    return makeXmlNode ("Points", {}, std::move (children));
}

// Picks the events (own or pooled), finds the factor from source time to clip time and the start
// offset, then writes notes and curves. No clip is returned in two cases: the item was dropped and
// counted, or context.error is set and the conversion stops.
std::optional<XmlNode> midiClip (const ReaperNode& item, const ReaperTake& take, double position, double length,
                                 ReaperItemContext& context)
{
    const auto& source = *take.source;
    const auto& tempo = context.project.tempo;
    // A further copy of a pool may be written without data of its own; it
    // plays the pool's events, while a source without data and pool is a file.
    const ReaperMidiSource* midi = nullptr;
    if (source.child ("HASDATA") == nullptr)
    {
        const auto poolId = reaperFirstToken (source.child ("POOLEDEVTS"));
        if (const auto pooled = context.pool.find (std::string (poolId));
            !poolId.empty() && pooled != context.pool.end())
            midi = &pooled->second;
        else
        {
            count (context, "reaper_quelle_nicht_gelesen");
            context.unreadTypes["MIDI-Datei"] += 1;
            return std::nullopt;
        }
    }
    // Without tempo points there is no position in quarter notes. Audio clips fall back to
    // seconds, MIDI clips are dropped.
    if (tempo.empty())
    {
        count (context, "reaper_midi_ohne_tempo");
        return std::nullopt;
    }

    // Declared out here because the midi pointer may refer to it until the end of the method.
    ReaperMidiSource read;
    if (midi == nullptr)
    {
        // A local error text, so unreadable MIDI data costs only this item and does not stop the
        // whole conversion through context.error.
        std::string midiError;
        if (!readReaperMidi (source, read, midiError))
        {
            count (context, "reaper_midi_nicht_lesbar");
            return std::nullopt;
        }
        midi = &read;
        // A source can also have HASDATA but no event lines. It then plays the pool's events if
        // the pool is known, otherwise its own empty data.
        if (!source.hasEventLines() && !read.poolId.empty())
            if (const auto pooled = context.pool.find (read.poolId); pooled != context.pool.end())
                midi = &pooled->second;
    }

    // Counted per item, so two clips that play the same pool count its muted notes twice, and even
    // when the clip is dropped below.
    count (context, "reaper_noten_stumm", midi->mutedNotes);
    count (context, "reaper_ereignisse_stumm", midi->mutedEvents);
    count (context, "reaper_noten_offen", midi->openNotes);
    count (context, "reaper_ereignisse_nicht_uebernommen", midi->skippedEvents);
    count (context, "reaper_kanalkurven_gebogen", midi->bentCurves);
    if (midi->notes.empty() && midi->curves.empty())
    {
        count (context, "reaper_clips_ohne_inhalt");
        return std::nullopt;
    }

    // Turns source positions into clip positions: at rate 2 the factor is 0.5, and a note at 4
    // sounds at 2.
    double factor = 1.0 / take.rate;
    if (const auto* ignore = source.child ("IGNTEMPO"); reaperFirstToken (ignore) == "1")
    {
        // The source runs at its own tempo here. A single factor can express that only while the
        // project tempo holds still over the whole item; another rate or an offset is not worked
        // out, and the item is dropped and counted.
        const auto tempoHere = reaperTempoAt (tempo, position);
        if (ignore->tokens.size() < 2 || take.rate != 1.0 || take.offset != 0.0 || !tempoHere.has_value() ||
            !reaperTempoConstant (tempo, position, position + length))
        {
            count (context, "reaper_clip_zeit_nicht_belegt");
            return std::nullopt;
        }
        const double ownTempo = ignore->number (1, context.error);
        if (!context.error.empty())
            return std::nullopt;
        // An own tempo of 0 or less would make the factor meaningless; it stops the conversion
        // with the line in the message instead of dropping the item.
        if (!(ownTempo > 0.0))
        {
            context.error = reaperLineText (ignore->line) + ": IGNTEMPO ungueltig";
            return std::nullopt;
        }
        // With the project at 120 and the source at 60 the factor is 2: one source beat lasts a
        // second, which is two project beats.
        factor = *tempoHere / ownTempo;
    }

    // Measured in quarter notes of the source, before the factor. The second number of the offset
    // line is taken as it stands; only without it is the offset in seconds converted.
    double startOffset = 0.0;
    if (take.hasOffset2)
        startOffset = take.offset2;
    else if (take.offset != 0.0)
    {
        // The conversion needs one tempo over the stretch that the offset covers before the item:
        // an offset of 2 s at rate 2 checks the 1 s before it.
        const auto tempoHere = reaperTempoAt (tempo, position);
        if (!tempoHere.has_value() || !reaperTempoConstant (tempo, position - take.offset / take.rate, position))
        {
            count (context, "reaper_clip_zeit_nicht_belegt");
            return std::nullopt;
        }
        // At 120 an offset of 2 s is 120 * 2 / 60 = 4 quarter notes.
        startOffset = *tempoHere * take.offset / 60.0;
    }

    // The duration is the difference of two beat positions, not length times tempo, so tempo
    // changes inside the item are included.
    const double start = reaperBeatsAt (tempo, position);
    XmlAttributes attributes{{"time", formatAttributeNumber (start)},
                             {"duration", formatAttributeNumber (reaperBeatsAt (tempo, position + length) - start)}};
    if (!addCommonAttributes (item, take, attributes, context))
        return std::nullopt;
    const bool loops = reaperFirstToken (item.child ("LOOP")) == "1";
    // The loop spans the whole source in clip time. With a loop end of 4 and a play start of 10,
    // the start below becomes 10 mod 4 = 2.
    const double loopEnd = factor * midi->length;
    auto playStart = startOffset * factor;
    // A looped source repeats from its start, so an offset past its end plays where that repeat
    // stands, as REAPER plays it (a pooled copy moved along its source).
    if (loops && loopEnd > 0.0 && playStart >= loopEnd)
        playStart = std::fmod (playStart, loopEnd);
    if (playStart != 0.0)
        attributes.emplace_back ("playStart", formatAttributeNumber (playStart));
    if (loops)
    {
        attributes.emplace_back ("loopStart", "0");
        attributes.emplace_back ("loopEnd", formatAttributeNumber (loopEnd));
    }

    std::vector<XmlNode> notes;
    notes.reserve (midi->notes.size());
    for (const auto& note : midi->notes)
    {
        // Start and duration share the factor, and the velocity is scaled from 0..127 to 0..1, so
        // 127 becomes 1.
        XmlAttributes noteAttributes{{"time", formatAttributeNumber (factor * note.start)},
                                     {"duration", formatAttributeNumber (factor * note.duration)},
                                     {"channel", std::to_string (note.channel)},
                                     {"key", std::to_string (note.key)},
                                     {"vel", formatAttributeNumber (note.velocity / 127.0)}};
        if (note.releaseVelocity)
            if (auto release = midiValueText (*note.releaseVelocity))
                noteAttributes.emplace_back ("rel", std::move (*release));
        notes.push_back (makeXmlNode ("Note", std::move (noteAttributes), {}));
    }
    auto notesNode = makeXmlNode ("Notes", {}, std::move (notes));

    // Without curves the notes stand directly in the clip; with curves, notes and curves become
    // siblings under one Lanes node.
    std::vector<XmlNode> children;
    if (midi->curves.empty())
        children.push_back (std::move (notesNode));
    else
    {
        std::vector<XmlNode> lanes;
        lanes.push_back (std::move (notesNode));
        for (const auto& curve : midi->curves)
            lanes.push_back (curvePoints (curve, factor));
        children.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    }
    return makeXmlNode ("Clip", std::move (attributes), std::move (children));
}

/** The inner source of a section that plays forward and whose piece the item
    stays inside, with the job's offset moved to the piece's start in the
    file; null for any other section (reversed, looping past its piece, nested
    or without a length). */
const ReaperNode* sectionFileSource (const ReaperNode& section, const ReaperTake& take, double length,
                                     ReaperAudioJob& job, std::string& error)
{
    const auto* inner = section.child ("SOURCE");
    const auto innerType = reaperFirstToken (inner);
    // LENGTH is required because without it nothing shows whether the item stays inside the piece.
    if (inner == nullptr || innerType == "SECTION" || !isAudioType (innerType) || section.child ("LENGTH") == nullptr)
        return nullptr;
    // Only the lines of a plain piece: any other (a MODE that reverses, for one) may change what plays.
    for (const auto& line : section.children)
    {
        const auto name = line.name;
        if (name != "LENGTH" && name != "STARTPOS" && name != "OVERLAP" && name != "SOURCE" &&
            (name != "MODE" || reaperFirstToken (&line) != "0"))
            return nullptr;
    }
    const double pieceLength = section.childNumber ("LENGTH", 0.0, error);
    const double pieceStart = section.childNumber ("STARTPOS", 0.0, error);
    // A negative offset would begin before the piece. Null with an empty error only means that the
    // section is not resolved; a number that cannot be read also sets the error, which the caller
    // tests first.
    if (!error.empty() || !(pieceLength > 0.0) || !(pieceStart >= 0.0) || take.offset < 0.0)
        return nullptr;
    // Rounding in the saved numbers may put the end a few nanoseconds past the piece.
    if (take.offset + length * take.rate > pieceLength + 1e-8)
        return nullptr;
    // A piece starting at 10 s with a take offset of 1 s plays the file from 11 s. An item of 1.5
    // s at rate 2 uses 3 s of source, so it just fits a piece of 4 s. The job is changed only
    // after all checks have passed.
    job.sourceOffset = pieceStart + take.offset;
    // The item never reaches the piece's end, so it never loops.
    job.loop = false;
    return inner;
}

// Writes the clip without content and leaves a job that tells the import which file belongs in it.
// An unusable source still gives a clip; the job then carries the reason instead of a path.
std::optional<XmlNode> audioClip (const ReaperNode& item, const ReaperTake& take, double position, double length,
                                  ReaperItemContext& context)
{
    const auto& tempo = context.project.tempo;
    const bool hasTempo = !tempo.empty();
    // Start and duration use the same unit, quarter notes with a tempo map and seconds without;
    // the content is always timed in seconds.
    const double start = reaperBeatsOrSeconds (hasTempo, tempo, position);
    XmlAttributes attributes{
        {"time", formatAttributeNumber (start)},
        {"duration", formatAttributeNumber (reaperBeatsOrSeconds (hasTempo, tempo, position + length) - start)},
        {"contentTimeUnit", "seconds"}};
    if (!addCommonAttributes (item, take, attributes, context))
        return std::nullopt;

    ReaperAudioJob job;
    // The place this clip will take in the document, given by the counts before it; the import
    // finds the clip again by these two numbers.
    job.laneIndex = context.lanesBefore;
    job.clipIndex = context.clipsBefore;
    job.length = length;
    job.sourceOffset = take.offset;
    job.playRate = take.rate;
    job.loop = reaperFirstToken (item.child ("LOOP")) == "1";
    const auto* fileSource = take.source;
    // The first token can be read directly, as convertReaperItem turns away sources without
    // tokens.
    if (take.source->tokens[0] == "SECTION")
    {
        fileSource = sectionFileSource (*take.source, take, length, job, context.error);
        if (!context.error.empty())
            return std::nullopt;
    }
    // The first obstacle that applies becomes the reason, and a job with a reason is never
    // searched for. Stretch markers and a pitch shift exclude even a file that exists.
    if (fileSource == nullptr)
        job.reason = "SECTION";
    else if (take.hasStretchMarkers)
        job.reason = "Dehnmarken";
    else if (take.pitchShifted)
        job.reason = "Tonhoehe verschoben";
    else if (const auto* file = fileSource->child ("FILE"))
    {
        job.fileText = std::string (reaperFirstToken (file));
        job.candidates = reaperAudioCandidates (job.fileText, context.folder);
        if (job.candidates.empty())
            job.reason = "keine Audio-Endung";
    }
    else
        job.reason = "Dateipfad fehlt";
    // Added only after the last early return, so no job is left behind for a clip that was not
    // written.
    context.jobs.push_back (std::move (job));
    return makeXmlNode ("Clip", std::move (attributes), {});
}
} // namespace

// Chooses the take, reads its numbers, checks lane and times, and hands over by source type. The
// cheap reasons for dropping come first, and each dropped item is counted once for the reason that
// stopped it.
std::optional<XmlNode> convertReaperItem (const ReaperNode& item, ReaperItemContext& context)
{
    auto takes = splitReaperTakes (item);
    // An item with three takes counts two, one with a single take counts nothing.
    count (context, "reaper_takes_nicht_aktiv", (std::int64_t)takes.size() - 1);
    // The first take plays when none is marked; of several marked ones the first wins.
    auto* take = &takes.front();
    for (auto& candidate : takes)
        if (candidate.selected)
        {
            take = &candidate;
            break;
        }

    // Offset and rate are read only for the chosen take, so a bad number in an inactive one does
    // not stop the conversion.
    if (take->offsetLine != nullptr)
    {
        take->offset = take->offsetLine->number (0, context.error);
        if (take->offsetLine->tokens.size() >= 2)
        {
            take->offset2 = take->offsetLine->number (1, context.error);
            take->hasOffset2 = true;
        }
    }
    if (take->rateLine != nullptr)
    {
        take->rate = take->rateLine->number (0, context.error);
        // The third number of the rate line is the pitch; audioClip refuses the file for any value
        // but 0.
        if (take->rateLine->tokens.size() >= 3)
            take->pitchShifted = take->rateLine->number (2, context.error) != 0.0;
    }
    if (!context.error.empty())
        return std::nullopt;

    if (context.fixedLanes && !laneAllows (item, context))
        return std::nullopt;

    const double position = item.childNumber ("POSITION", 0.0, context.error);
    const double length = item.childNumber ("LENGTH", 0.0, context.error);
    if (!context.error.empty())
        return std::nullopt;
    // The rate is a divisor later, so it must be above 0, and the negated form also rejects a
    // value that is not a number. A length of 0 passes.
    if (position < 0.0 || length < 0.0 || !(take->rate > 0.0))
    {
        count (context, "reaper_clip_zeit_nicht_belegt");
        return std::nullopt;
    }

    const auto* source = take->source;
    const auto type = reaperFirstToken (source);
    // An item without a usable source is counted as empty, before its type could be taken for an
    // unknown one.
    if (take->empty || source == nullptr || source->tokens.empty() || type == "EMPTY")
    {
        count (context, "reaper_clips_ohne_inhalt");
        return std::nullopt;
    }
    if (isAudioType (type))
        return audioClip (item, *take, position, length, context);
    if (type == "MIDI" || type == "MIDIPOOL")
        return midiClip (item, *take, position, length, context);

    // Any other type is counted in total and under its own name, so the findings can say which
    // sources were not read.
    count (context, "reaper_quelle_nicht_gelesen");
    context.unreadTypes[std::string (type)] += 1;
    return std::nullopt;
}

} // namespace sarnik
