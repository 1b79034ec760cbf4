/*
 * Turns a parsed song into a "Project" XML tree together with counted findings about what was left
 * out or could not be settled. The first arrangement's parts become clips on the timeline; each
 * part that converts from a later arrangement becomes a scene of its own, tied to its track by id.
 * Tempo and meter are settled first from the first arrangement's master entries, the tempo record
 * and the header. The tracks are then walked, and one Converter turns their parts into clips, so
 * its note budget and finding counts span the whole document. The pieces are assembled at the end.
 */
#include "Core/Readers/CubaseSong/CubaseSongConversion.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Common/AttributeHelpers.h"

#include <algorithm>

namespace sarnik
{
namespace
{
// Takes the first match in list order. The pointer leads into the given vector, and the tempo
// summary later compares its address to tell this entry from the others.
const CubaseMasterEntry* firstAtZero (const std::vector<CubaseMasterEntry>& entries, std::uint8_t kind)
{
    for (const auto& entry : entries)
        if (entry.kind == kind && entry.position == 0)
            return &entry;
    return nullptr;
}

// Looks at values at every position, so an entry that repeats the same value later is no change.
bool anyOther (const std::vector<CubaseMasterEntry>& entries, std::uint8_t kind, std::uint32_t value)
{
    return std::any_of (entries.begin(), entries.end(),
                        [&] (const CubaseMasterEntry& e) { return e.kind == kind && e.value != value; });
}

/** multiplier and shift of each velocity compression 1 to 7. */
constexpr int compression[8][2] = { { 1, 0 }, { 1, 2 }, { 1, 1 }, { 2, 2 }, { 9, 3 }, { 3, 1 }, { 7, 2 }, { 2, 0 } };

// State shared by the conversion of every part in one document. It holds the song by reference, so
// the song must outlive it.
struct Converter
{
    const CubaseSong& song;
    FindingCounts counts;
    /** Notes the document may still take: a ghost writes its source's notes again. */
    std::int64_t notesLeft = importNoteBudget;
    std::int64_t partsOverBudget = 0;

    // Gives no clip when the part exceeds the note budget or when every note is dropped. The
    // caller sorts out parts without notes beforehand, so they are not counted here.
    std::optional<XmlNode> convertPart (const CubaseSongPart& part, const CubaseSongTrack& track, bool sceneClip)
    {
        const double q = song.ticksPerQuarter;
        const bool parameters = song.hasPartParameters;
        const auto clipStart = (std::int64_t) part.start + (parameters ? part.delay : 0);
        // A timeline clip carries the delay in its own time, so its notes move only if that time
        // would fall below 0. Start 96 with delay -144 gives clipStart -48: the clip sits at 0 and
        // its notes move by -48. A scene clip always starts at 0, so its notes take the whole
        // delay.
        const std::int64_t noteOffset = ! parameters ? 0 : sceneClip ? part.delay : std::min<std::int64_t> (clipStart, 0);
        const bool outputApplies = (song.form == 96 || song.form == 70) && track.outputChannel != 255;
        // A part is written whole or not at all. Setting the rest to 0 also shuts out every later
        // part that has notes, even one small enough to have fitted.
        if ((std::int64_t) part.notes->size() > notesLeft)
        {
            ++partsOverBudget;
            notesLeft = 0;
            return std::nullopt;
        }
        // Charged before notes are filtered, so notes dropped below still use up budget.
        notesLeft -= (std::int64_t) part.notes->size();

        std::vector<XmlNode> notes;
        for (const auto& note : *part.notes)
        {
            int key = note.key;
            int velocity = note.velocity;
            std::int64_t time = note.position;
            // Without part parameters the notes go out as stored and none is dropped here. With
            // them, the first failing test ends the note, so it is counted once.
            if (parameters)
            {
                key += part.transpose;
                if (key < 0 || key > 127)
                {
                    ++findingCount (counts, "cubase_song_ton_ausserhalb");
                    continue;
                }
                if (part.velocityCompression >= 1 && part.velocityCompression <= 7)
                {
                    // Index 0 of the table is never used, since the range check admits 1 to 7.
                    // Velocity 100 with compression 4 gives 900 >> 3 = 112, then 113. The inner
                    // limit comes before the + 1 and the outer one after it, so the result stays
                    // within 1 to 127.
                    const auto& [multiplier, shift] = compression[part.velocityCompression];
                    velocity = std::min (std::min ((velocity * multiplier) >> shift, 127) + 1, 127);
                }
                // The shift works on the compressed velocity. A sum of exactly 0 drops the note,
                // while a negative sum is raised to 1: 20 with shift -20 is left out, with shift
                // -21 it becomes 1.
                velocity += part.velocityShift;
                if (velocity > 127)
                    velocity = 127;
                else if (velocity == 0)
                {
                    ++findingCount (counts, "cubase_song_note_ungeprueft");
                    continue;
                }
                else if (velocity < 0)
                    velocity = 1;
                // A note pushed before the clip's start is left out, not shortened. With an offset
                // of -48, a note at 30 goes and one at 60 lands on 12.
                time += noteOffset;
                if (time < 0)
                {
                    ++findingCount (counts, "cubase_song_note_vor_anfang");
                    continue;
                }
            }
            // An output channel above 15 is no MIDI channel: the note keeps its own.
            const int channel = outputApplies && track.outputChannel <= 15 ? track.outputChannel : note.channel;
            XmlAttributes attributes;
            // Ticks become quarter notes: at 192 ticks per quarter, 96 is written as 0.5.
            addAttribute (attributes, "time", formatAttributeNumber ((double) time / q));
            addAttribute (attributes, "duration", formatAttributeNumber ((double) note.length / q));
            addAttribute (attributes, "key", std::to_string (key));
            addAttribute (attributes, "vel", formatNumberText (velocity / 127.0, true).value_or (""));
            addAttribute (attributes, "channel", std::to_string (channel));
            notes.push_back (makeXmlNode ("Note", std::move (attributes), {}));
        }
        if (notes.empty())
            return std::nullopt;
        XmlAttributes attributes;
        if (sceneClip)
            addAttribute (attributes, "time", "0");
        else if (parameters)
            addAttribute (attributes, "time", formatAttributeNumber ((double) std::max<std::int64_t> (clipStart, 0) / q));
        else
            addAttribute (attributes, "time", formatAttributeNumber ((double) part.start / q));
        // The end moves with the notes. Length 768 with offset -48 gives 720 / 192 = 3.75
        // quarters, and an offset larger than the length gives 0.
        addAttribute (attributes, "duration",
                      formatNumberText ((double) std::max<std::int64_t> ((std::int64_t) part.length + noteOffset, 0) / q, true)
                          .value_or (""));
        if (part.name)
            addAttribute (attributes, "name", *part.name);
        if (parameters && part.muted)
            addAttribute (attributes, "enable", "false");
        std::vector<XmlNode> children;
        children.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
        return makeXmlNode ("Clip", std::move (attributes), std::move (children));
    }
};
} // namespace

// There are two ways to a tempo. The Atari form, and any song with a tempo record, follow that
// record; other songs need the master entry at 0 to agree with the header. Whatever cannot be
// settled stays unset, and the caller reports it.
TempoSummary summariseCubaseSongTempo (const CubaseSong& song)
{
    TempoSummary summary;
    const std::vector<CubaseMasterEntry> none;
    const auto& entries = song.arrangements.empty() ? none : song.arrangements.front().masterEntries;
    const auto meterAtZero = [&]
    {
        if (const auto* meter = firstAtZero (entries, 2))
        {
            // The low 8 bits hold the denominator and the bits above them the numerator: 772 = 3 *
            // 256 + 4 is 3/4.
            summary.numerator = (std::int32_t) (meter->value >> 8);
            summary.denominator = (std::int32_t) (meter->value & 255);
            summary.meterChanges = anyOther (entries, 2, meter->value);
        }
    };
    if (song.form == 70 || song.tempoRecordMasterOn)
    {
        // Only the Atari form can get here without a record, and then neither tempo nor meter is
        // given.
        if (! song.tempoRecordMasterOn)
            return summary;
        if (*song.tempoRecordMasterOn)
        {
            if (const auto* tempo = firstAtZero (entries, 1))
            {
                // Tempo values are thousandths of a beat per minute: 120000 is 120.
                summary.tempo = tempo->value / 1000.0;
                summary.hasTempo = true;
                summary.tempoChanges = anyOther (entries, 1, tempo->value);
            }
            meterAtZero();
        }
        else if (song.tempoRecordValue)
        {
            // With the master track off, its entries are ignored, so no meter is set and no
            // changes are reported.
            summary.tempo = *song.tempoRecordValue / 1000.0;
            summary.hasTempo = true;
        }
        return summary;
    }
    const auto* tempo = firstAtZero (entries, 1);
    // Compares addresses, not values, so a second tempo entry counts as varying even if it repeats
    // the same tempo.
    const bool varying = std::any_of (entries.begin(), entries.end(),
                                      [tempo] (const CubaseMasterEntry& e) { return e.kind == 1 && &e != tempo; });
    // With header and first entry both 120000 and a later entry of 140000, mode 1 gives 120 with
    // changes, while any other mode leaves the tempo unset.
    if (tempo != nullptr && tempo->value == song.headerTempo && (! varying || song.masterTrackMode == 1))
    {
        summary.tempo = tempo->value / 1000.0;
        summary.hasTempo = true;
        summary.tempoChanges = anyOther (entries, 1, tempo->value);
    }
    if (song.masterTrackMode == 1)
        meterAtZero();
    return summary;
}

ConversionResult convertCubaseSong (const CubaseSong& song)
{
    Converter converter { song, {} };
    // The same counts that convertPart adds to, so both sets of findings come out together at the
    // end.
    auto& counts = converter.counts;
    addFindingCount (counts, "cubase_song_spurart_unbekannt", song.unlistedKindParts);
    addFindingCount (counts, "cubase_song_teil_unlesbar", song.unreadableParts);
    addFindingCount (counts, "cubase_song_gruppen_nicht_ausgeklappt", song.groupParts);
    addFindingCount (counts, "cubase_song_audio_nicht_gelesen", song.audioParts);
    addFindingCount (counts, "cubase_song_note_ungeprueft", song.rejectedNotes);
    addFindingCount (counts, "cubase_ereignisse_nicht_uebernommen", song.otherEvents);

    const auto summary = summariseCubaseSongTempo (song);
    std::vector<XmlNode> transport;
    std::vector<XmlNode> automation;
    if (summary.hasTempo)
    {
        transport.push_back (makeXmlNode (
            "Tempo", { attributePair ("unit", "bpm"), attributePair ("value", formatNumberText (summary.tempo, true).value_or ("")) }, {}));
        // The element is empty: it marks that the tempo changes, without giving the points.
        if (summary.tempoChanges)
            automation.push_back (makeXmlNode ("TempoAutomation", {}, {}));
    }
    else if (song.form == 70 && ! song.tempoRecordMasterOn)
        addFindingCount (counts, "atari_cubase_tempo_unbekannt", 1);
    else
        addFindingCount (counts, "cubase_song_tempo_unbekannt", 1);
    if (summary.numerator && summary.denominator)
    {
        transport.push_back (makeXmlNode ("TimeSignature",
                                          { attributePair ("numerator", std::to_string (*summary.numerator)),
                                            attributePair ("denominator", std::to_string (*summary.denominator)) },
                                          {}));
        if (summary.meterChanges)
            automation.push_back (makeXmlNode ("TimeSignatureAutomation", {}, {}));
    }
    else
        addFindingCount (counts, "cubase_song_taktart_unbekannt", 1);

    std::vector<XmlNode> structure;
    std::vector<XmlNode> lanes;
    std::vector<XmlNode> scenes;
    for (std::size_t a = 0; a < song.arrangements.size(); ++a)
    {
        const auto& arrangement = song.arrangements[a];
        // The parts of each track number, in part order.
        std::map<std::uint16_t, std::vector<const CubaseSongPart*>> partsOf;
        // Keeps pointers into the song's own parts, which stay valid because the song is not
        // changed here.
        for (const auto& part : arrangement.parts)
            if (part.eventsRead)
                partsOf[part.trackNumber].push_back (&part);
        for (std::size_t t = 0; t < arrangement.tracks.size(); ++t)
        {
            const auto& track = arrangement.tracks[t];
            if (track.kind != 1 && track.kind != 2)
                continue;
            // Built from positions, not from the track number, so it stays unique if numbers
            // repeat. The clip lanes and scene slots refer to the track by this id.
            const auto id = "cubase_song_track_" + std::to_string (a) + "_" + std::to_string (t);
            std::vector<XmlNode> clips;
            bool gaveScene = false;
            for (const auto* part : partsOf[track.number])
            {
                if (part->notes->empty())
                {
                    ++findingCount (counts, "cubase_teile_ohne_noten");
                    continue;
                }
                auto clip = converter.convertPart (*part, track, a > 0);
                if (! clip)
                    continue;
                if (a == 0)
                {
                    clips.push_back (std::move (*clip));
                    continue;
                }
                // The number runs on across arrangements, which keeps scene and slot ids unique in
                // the document.
                const auto sceneId = "cubase_song_scene_" + std::to_string (scenes.size());
                std::vector<XmlNode> slot;
                slot.push_back (std::move (*clip));
                std::vector<XmlNode> slots;
                slots.push_back (makeXmlNode ("ClipSlot", { attributePair ("id", sceneId + "_slot"), attributePair ("track", id) },
                                              std::move (slot)));
                std::vector<XmlNode> lanesOfScene;
                lanesOfScene.push_back (makeXmlNode ("Lanes", {}, std::move (slots)));
                XmlAttributes attributes;
                addAttribute (attributes, "id", sceneId);
                if (part->name)
                    addAttribute (attributes, "name", *part->name);
                scenes.push_back (makeXmlNode ("Scene", std::move (attributes), std::move (lanesOfScene)));
                ++findingCount (counts, "cubase_song_teil_als_szene");
                gaveScene = true;
            }
            // A track that gave only scenes must still be written, because their slots name its
            // id.
            if (clips.empty() && ! gaveScene)
                continue;
            XmlAttributes attributes;
            addAttribute (attributes, "id", id);
            addAttribute (attributes, "contentType", "notes");
            if (track.name)
                addAttribute (attributes, "name", *track.name);
            std::vector<XmlNode> children;
            if (song.hasPartParameters && track.muted)
            {
                std::vector<XmlNode> mute;
                mute.push_back (makeXmlNode ("Mute", { attributePair ("value", "true") }, {}));
                children.push_back (makeXmlNode ("Channel", {}, std::move (mute)));
            }
            structure.push_back (makeXmlNode ("Track", std::move (attributes), std::move (children)));
            if (! clips.empty())
                lanes.push_back (makeXmlNode ("Clips", { attributePair ("track", id) }, std::move (clips)));
        }
    }

    // Holds the lanes first, then the tempo and meter markers, and the element is left out when
    // there are neither.
    std::vector<XmlNode> arrangementChildren;
    if (! lanes.empty())
        arrangementChildren.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    for (auto& element : automation)
        arrangementChildren.push_back (std::move (element));

    std::vector<XmlNode> project;
    project.push_back (makeXmlNode ("Application", { attributePair ("name", "Cubase"), attributePair ("version", "") }, {}));
    project.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    project.push_back (makeXmlNode ("Structure", {}, std::move (structure)));
    if (! arrangementChildren.empty())
        project.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangementChildren)));
    if (! scenes.empty())
        project.push_back (makeXmlNode ("Scenes", {}, std::move (scenes)));

    ConversionResult result;
    result.document = makeXmlNode ("Project", { attributePair ("version", "1.0") }, std::move (project));
    appendFindingCounts (result.findings, counts);
    // Kept apart from the counts because this finding carries its own text.
    if (converter.partsOverBudget > 0)
        result.findings.push_back (makeImportFinding (
            "cubase_song_notenbudget_erschoepft",
            std::to_string (converter.partsOverBudget) + " Teile ausgelassen: der Song nennt mehr Noten, als ein Import schreibt "
                "(Geisterteile zaehlen an jeder Stelle)",
            converter.partsOverBudget));
    return result;
}

} // namespace sarnik
