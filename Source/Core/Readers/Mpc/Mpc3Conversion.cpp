/*
 * Converts a parsed MPC project into an XML tree of tracks and scenes, with findings on what was
 * left out or is in doubt. Each clip of the sorted sequences, then of the matrix rows, goes
 * through convertMpc3Clip, which has selectMpc3Notes filter its notes and gathers them in one lane
 * per track and scene. Scenes wait as pending until all clips are read; then their slots are built
 * side by side. One track table and one set of counters run through the whole conversion, so
 * samples and effects, which need the finished track keys, come after the clips.
 */
#include "Core/Readers/Mpc/Mpc3Conversion.h"

#include "Core/Formats/NumberText.h"
#include "Core/Platform/WorkerPool.h"

#include <algorithm>
#include <set>
#include <utility>

namespace sarnik
{
namespace
{
// Pulse values are divided by this for the document: 1440 pulses become 1.5 beats.
constexpr std::int64_t pulsesPerBeat = 960;
// Above this limit a double no longer holds every whole number, and the pulses are turned into
// doubles for the division.
constexpr std::int64_t largestExactPulse = 9007199254740992; // 2^53

// One is kept for each sequence that has notes. An empty field means unknown or not valid;
// numerator and denominator are set together or not at all.
struct Mpc3SceneInfo
{
    std::optional<double> tempo;
    std::optional<std::int32_t> numerator;
    std::optional<std::int32_t> denominator;
};

// A count of 0 adds no finding, so callers need not test it.
void addCountFinding (std::vector<ImportFinding>& findings, const char* code, std::int64_t count, const char* noun)
{
    if (count > 0)
        findings.push_back ({code, std::to_string (count) + " " + noun, count});
}

// Keys ascending, sequences without a key last, ties in their given order: no key, 3, 1 becomes 1,
// 3, no key. The pointers refer to the vector passed in, which must outlive them.
std::vector<const Mpc3Sequence*> sortMpc3Sequences (const std::vector<Mpc3Sequence>& sequences)
{
    std::vector<const Mpc3Sequence*> sorted;
    for (const auto& sequence : sequences)
        sorted.push_back (&sequence);
    std::stable_sort (sorted.begin(), sorted.end(), [] (const Mpc3Sequence* a, const Mpc3Sequence* b)
                      {
                          // Two sequences without a key compare as equal here, which the sort
                          // needs for a consistent order.
                          if (!a->key.has_value() || !b->key.has_value())
                              return a->key.has_value() && !b->key.has_value();
                          return *a->key < *b->key;
                      });
    return sorted;
}

// endPulses must be set; the caller tests it first. A note that starts exactly on the end counts.
bool notesAtOrAfterEnd (const Mpc3Clip& clip)
{
    return std::any_of (clip.noteEvents.begin(), clip.noteEvents.end(), [&clip] (const Mpc3NoteEvent& event)
                        { return event.time.has_value() && *event.time >= *clip.endPulses; });
}

// A missing value is out of range, so callers need no test of their own before they read it.
bool inRange (std::optional<std::int64_t> value, std::int64_t low, std::int64_t high)
{
    return value.has_value() && *value >= low && *value <= high;
}

// Bars times beats times beat length: 2 bars of 4 beats of 960 pulses are 7680. No length comes
// back when a part is missing or not positive, or when the product is too large.
std::optional<std::int64_t> sequenceLength (const Mpc3Sequence& sequence, const Mpc3TimeSignature* signature)
{
    if (!sequence.lengthBars.has_value() || signature == nullptr || !signature->beatsPerBar.has_value() ||
        !signature->beatLength.has_value())
        return std::nullopt;
    const auto bars = *sequence.lengthBars;
    const auto beats = *signature->beatsPerBar;
    const auto beatLength = *signature->beatLength;
    // The product is tried as a double first, because an overflow in the whole-number
    // multiplication below would be undefined.
    if (bars <= 0 || beats <= 0 || beatLength <= 0 || (double)beats * (double)beatLength * (double)bars > 9.0e15)
        return std::nullopt;
    const auto length = beats * beatLength * bars;
    // When the stated length disagrees with the computed one, neither is used and the length
    // counts as unknown.
    if (sequence.hasLengthPulses && sequence.lengthPulses != length)
        return std::nullopt;
    return length;
}

std::string joined (const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}
} // namespace

// 3840 pulses are four beats of 960, a whole note: a beat length of 960 gives 4 and 480 gives 8.
// 320 would need 12, which is not in the list, so nothing comes back.
std::optional<std::int32_t> mpc3Denominator (std::optional<std::int64_t> beatLength)
{
    if (!inRange (beatLength, 1, 3840))
        return std::nullopt;
    for (const std::int32_t d : {1, 2, 4, 8, 16, 32})
        if (*beatLength * d == 3840)
            return d;
    return std::nullopt;
}

// The tests run in a fixed order and leave the loop at the first that fails, so an event dropped
// here is counted under one reason: unreadable, then muted, then outside the window.
std::vector<Mpc3Note> selectMpc3Notes (const Mpc3Clip& clip, const Mpc3Window& window, Mpc3ConversionCounters& counters)
{
    std::vector<Mpc3Note> notes;
    for (const auto& event : clip.noteEvents)
    {
        // Velocity runs from above 0 to 1, and a NaN fails the comparison. A length of 0 makes the
        // event unreadable too.
        const bool valid = inRange (event.time, 0, largestExactPulse) && inRange (event.note, 0, 127) &&
                           inRange (event.length, 1, largestExactPulse) && event.velocity.has_value() &&
                           *event.velocity > 0.0 && *event.velocity <= 1.0;
        if (!valid)
        {
            ++counters.unreadableNotes;
            continue;
        }
        // A missing mute flag counts as not muted.
        if (event.muted == std::optional<bool> (true))
        {
            ++counters.mutedNotes;
            continue;
        }
        // The end is exclusive: with a window of 3840 to 7680, a note at 3840 stays and one at
        // 7680 goes. Only the start of a note is tested, so it may ring past the end.
        if (window.present && (*event.time < window.start || *event.time >= window.end))
        {
            ++counters.notesOutsideWindow;
            continue;
        }
        // Probability and ratchets are not carried over: the note plays once.
        if ((event.probability.has_value() && *event.probability != 100) ||
            (event.ratchet.has_value() && *event.ratchet != 1))
            ++counters.notePlayNotRead;
        notes.push_back ({*event.time, *event.length, *event.note, *event.velocity});
    }
    return notes;
}

// Adds one clip's notes to the lanes of the current scene. Automation, audio and unknown events
// are counted before the first return, so they are reported even when the clip itself cannot be
// placed.
void convertMpc3Clip (const Mpc3Clip& clip, Mpc3ClipKind kind, Mpc3TrackTable& tracks, std::vector<Mpc3Lane>& lanes,
                      Mpc3ConversionCounters& counters)
{
    counters.automationPoints += clip.automationEvents;
    counters.audioEventsNotRead += clip.audioEvents;
    counters.unreadEvents += clip.unclassifiedEvents;
    // When the clip is refused as a whole, all its note events are counted, muted or invalid ones
    // included.
    const auto n = (std::int64_t)clip.noteEvents.size();
    const auto matches = tracks.trackNames == nullptr
                             ? 0
                             : std::count (tracks.trackNames->begin(), tracks.trackNames->end(), clip.key);
    // A clip is placed only on a track that its key names without doubt.
    if (matches != 1)
    {
        counters.unreadableNotes += n;
        return;
    }
    Mpc3Window window;
    if (kind == Mpc3ClipKind::matrix)
    {
        // A looping matrix clip plays its loop range, another one its start to end. If the loop
        // flag or a bound is missing, the range is unknown and the notes count as unreadable.
        const auto start = clip.loop == std::optional<bool> (true) ? clip.loopStartPulses : clip.startPulses;
        const auto end = clip.loop == std::optional<bool> (true) ? clip.loopEndPulses : clip.endPulses;
        if (!clip.loop.has_value() || !start.has_value() || !end.has_value())
        {
            counters.unreadableNotes += n;
            return;
        }
        // The range is known but holds nothing, so the notes count as outside it, not as
        // unreadable.
        if (*end <= *start)
        {
            counters.notesOutsideWindow += n;
            return;
        }
        window = {*start, *end, true};
    }
    auto notes = selectMpc3Notes (clip, window, counters);
    // Returns before the track table is touched, so a track enters it only with its first note and
    // no empty tracks arise.
    if (notes.empty())
        return;
    // The index is the key's place in trackKeys, in order of first use over all sequences and
    // rows: "Drums" first gets 0, "Bass" after it 1. It is worked out before push_back, which may
    // invalidate found.
    auto found = std::find (tracks.trackKeys.begin(), tracks.trackKeys.end(), clip.key);
    const auto index = (std::int64_t)(found - tracks.trackKeys.begin());
    if (found == tracks.trackKeys.end())
        tracks.trackKeys.push_back (clip.key);
    // Several clips of one track share a lane within a scene. Their notes are appended clip by
    // clip, not sorted by time.
    const auto lane = std::find_if (lanes.begin(), lanes.end(), [index] (const Mpc3Lane& l) { return l.trackIndex == index; });
    if (lane != lanes.end())
        lane->notes.insert (lane->notes.end(), notes.begin(), notes.end());
    else
        lanes.push_back ({index, std::move (notes)});
}

XmlNode buildMpc3Notes (const std::vector<Mpc3Note>& notes)
{
    // Made at full size at once, so nodes are filled where they stay and the list does not grow.
    std::vector<XmlNode> children (notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        // Filled in place: a list of attributes written out in braces is copied, not moved.
        const auto& note = notes[i];
        auto& node = children[i];
        node.name = "Note";
        node.attributes.reserve (4);
        node.attributes.emplace_back ("time", formatPlainAttributeNumber ((double)note.time / pulsesPerBeat));
        node.attributes.emplace_back ("duration", formatPlainAttributeNumber ((double)note.length / pulsesPerBeat));
        node.attributes.emplace_back ("key", std::to_string (note.key));
        node.attributes.emplace_back ("vel", formatPlainAttributeNumber (note.velocity));
    }
    return makeXmlNode ("Notes", {}, std::move (children));
}

namespace
{
// The slot id joins scene and track: "mpc3_scene_2" with track 1 gives "mpc3_scene_2_1". An
// unknown length leaves the duration attribute out instead of writing a made-up value.
XmlNode buildMpc3Slot (const std::string& sceneId, const Mpc3Lane& lane, std::optional<double> durationBeats)
{
    XmlAttributes clipAttributes {{"time", "0"}};
    if (durationBeats.has_value())
        clipAttributes.push_back ({"duration", formatPlainAttributeNumber (*durationBeats)});
    // Children pushed, not listed in braces: a list's elements are copied, every note with them.
    std::vector<XmlNode> notes;
    notes.push_back (buildMpc3Notes (lane.notes));
    std::vector<XmlNode> clip;
    clip.push_back (makeXmlNode ("Clip", std::move (clipAttributes), std::move (notes)));
    return makeXmlNode ("ClipSlot",
                        {{"id", sceneId + "_" + std::to_string (lane.trackIndex)},
                         {"track", makeMpc3TrackId (lane.trackIndex)}},
                        std::move (clip));
}

XmlNode makeMpc3Scene (const std::string& sceneId, const std::string& sceneName, std::vector<XmlNode> slots)
{
    return makeXmlNode ("Scene", {{"id", sceneId}, {"name", sceneName}},
                        {makeXmlNode ("Lanes", {}, std::move (slots))});
}

/** A scene whose slots are still to be written out. */
struct PendingScene
{
    std::string id;
    std::string name;
    std::vector<Mpc3Lane> lanes;
    std::optional<double> durationBeats;
};

/** The scenes in order, the slots of all of them written out side by side in one pass. */
std::vector<XmlNode> buildMpc3Scenes (const std::vector<PendingScene>& pending)
{
    // Scenes and lanes are flattened into one list of pairs, so that one scene with many lanes is
    // shared out as well as many scenes with few.
    std::vector<std::pair<std::size_t, std::size_t>> work;
    std::vector<std::vector<XmlNode>> slots (pending.size());
    for (std::size_t s = 0; s < pending.size(); ++s)
    {
        // Sized before the pass: each pair then writes to a slot of its own and no vector grows,
        // so the shares need no lock.
        slots[s].resize (pending[s].lanes.size());
        for (std::size_t l = 0; l < pending[s].lanes.size(); ++l)
            work.emplace_back (s, l);
    }
    WorkerPool::forEachShare (work.size(), ShareSize::midiTracks,
                              [&] (std::size_t first, std::size_t end)
                              {
                                  for (auto i = first; i < end; ++i)
                                  {
                                      const auto [s, l] = work[i];
                                      slots[s][l] = buildMpc3Slot (pending[s].id, pending[s].lanes[l],
                                                                   pending[s].durationBeats);
                                  }
                              });
    std::vector<XmlNode> scenes;
    scenes.reserve (pending.size());
    // Runs over pending, so the order of the scenes does not depend on which share was done first.
    for (std::size_t s = 0; s < pending.size(); ++s)
        scenes.push_back (makeMpc3Scene (pending[s].id, pending[s].name, std::move (slots[s])));
    return scenes;
}
} // namespace

// Builds a single scene in a plain loop, through the same slot function as the pass over all
// scenes.
XmlNode buildMpc3Scene (const std::string& sceneId, const std::string& sceneName, const std::vector<Mpc3Lane>& lanes,
                        std::optional<double> durationBeats)
{
    std::vector<XmlNode> slots;
    for (const auto& lane : lanes)
        slots.push_back (buildMpc3Slot (sceneId, lane, durationBeats));
    return makeMpc3Scene (sceneId, sceneName, std::move (slots));
}

// Returns a document in every case. What could not be read or carried over shows up in the
// findings, and a project without playable notes simply gets no "Scenes" node.
MpcConversion convertMpc3Project (const Mpc3ProjectData& project, const std::string& dataFolder,
                                  const MpcSampleLookup& lookup)
{
    MpcConversion output;
    Mpc3TrackTable tracks;
    tracks.trackNames = &project.trackNames;
    Mpc3ConversionCounters counters;
    counters.matrixUnknownParts = project.unreadableParts;
    std::vector<Mpc3SceneInfo> infos;
    std::set<std::string> usedIds, tempoTexts, signatureTexts, matrixTempoTexts;
    std::vector<PendingScene> pending;

    for (const auto* sequence : sortMpc3Sequences (project.sequences))
    {
        std::vector<Mpc3Lane> lanes;
        // Further clip maps are reported as unknown, yet their clips are converted like those of
        // the first.
        if (sequence->trackClipMaps.size() > 1)
            ++counters.matrixUnknownParts;
        for (const auto& list : sequence->trackClipMaps)
            for (const auto& clip : list)
            {
                // A start other than 0, or notes at or behind the end, counts the clip once as
                // unknown. It is still converted, and without a window.
                if ((clip.startPulses.has_value() && *clip.startPulses != 0) ||
                    (clip.endPulses.has_value() && notesAtOrAfterEnd (clip)))
                    ++counters.matrixUnknownClips;
                convertMpc3Clip (clip, Mpc3ClipKind::sequence, tracks, lanes, counters);
            }
        // Left out before infos grows, so an empty sequence has no say in tempo, time signature or
        // scene ids.
        if (lanes.empty())
        {
            ++counters.sequencesWithoutContent;
            continue;
        }
        const Mpc3TimeSignature* atBarZero = nullptr;
        std::set<std::pair<std::int64_t, std::int64_t>> pairs;
        for (const auto& signature : sequence->timeSignatures)
        {
            // The first signature at bar 0 is the one that counts; later ones for the same bar are
            // passed over.
            if (atBarZero == nullptr && signature.barStart == std::optional<std::int64_t> (0))
                atBarZero = &signature;
            // -1 stands for a missing value. The set holds distinct pairs, so 4 beats of 960
            // stated again at a later bar is no change, while 3 beats of 960 there makes two pairs
            // and is counted.
            pairs.insert ({signature.beatsPerBar.value_or (-1), signature.beatLength.value_or (-1)});
        }
        if (pairs.size() > 1)
            ++counters.timeSignatureChanges;

        Mpc3SceneInfo info;
        if (sequence->tempoEnable == std::optional<bool> (true) && sequence->bpm.has_value() && *sequence->bpm > 0.0)
            info.tempo = sequence->bpm;
        if (atBarZero != nullptr && inRange (atBarZero->beatsPerBar, 1, 999))
            if (const auto denominator = mpc3Denominator (atBarZero->beatLength))
            {
                info.numerator = (std::int32_t)*atBarZero->beatsPerBar;
                info.denominator = denominator;
            }
        infos.push_back (info);

        const auto length = sequenceLength (*sequence, atBarZero);
        if (!length.has_value())
            ++counters.sequenceLengthUnknown;

        // infos already holds this sequence, so its size is a running number from 1. If key 3
        // appears again in the second sequence, that one becomes "x2"; the "x" keeps such ids
        // apart from real keys.
        auto idPart = sequence->key.has_value() ? std::to_string (*sequence->key) : "x" + std::to_string (infos.size());
        if (usedIds.count (idPart) > 0)
            idPart = "x" + std::to_string (infos.size());
        usedIds.insert (idPart);
        pending.push_back ({"mpc3_scene_" + idPart, sequence->name, std::move (lanes),
                            length.has_value() ? std::optional<double> ((double)*length / pulsesPerBeat)
                                               : std::nullopt});
    }

    // i counts rows without notes too, so an id shows the row's place in the project: an unnamed
    // third row becomes "mpc3_row_2" with the name "Matrix 3".
    for (std::size_t i = 0; i < project.matrixRows.size(); ++i)
    {
        const auto& row = project.matrixRows[i];
        std::vector<Mpc3Lane> lanes;
        for (const auto& clip : row.clips)
            convertMpc3Clip (clip, Mpc3ClipKind::matrix, tracks, lanes, counters);
        // Collected also for rows that yield no scene. 0.0 is taken as no tempo.
        if (row.optionalTempo.has_value() && *row.optionalTempo != 0.0)
            matrixTempoTexts.insert (formatPlainAttributeNumber (*row.optionalTempo));
        if (!lanes.empty())
            pending.push_back ({"mpc3_row_" + std::to_string (i),
                                "Matrix " + (row.name.empty() ? std::to_string (i + 1) : row.name), std::move (lanes),
                                std::nullopt});
    }

    auto scenes = buildMpc3Scenes (pending);

    // With the master switch on, the master tempo counts if it is above 0. With it off, the first
    // sequence with notes decides. Without a switch no tempo is written, and a finding reports it.
    std::optional<double> tempo;
    if (project.masterTempoEnabled == std::optional<bool> (true))
    {
        if (project.masterTempo.has_value() && *project.masterTempo > 0.0)
            tempo = project.masterTempo;
    }
    else if (project.masterTempoEnabled.has_value() && !infos.empty())
        tempo = infos.front().tempo;
    std::vector<XmlNode> transport;
    if (tempo.has_value())
        transport.push_back (makeXmlNode ("Tempo", {{"unit", "bpm"}, {"value", formatPlainAttributeNumber (*tempo)}}, {}));
    if (!infos.empty() && infos.front().numerator.has_value() && infos.front().denominator.has_value())
        transport.push_back (makeXmlNode ("TimeSignature",
                                          {{"numerator", std::to_string (*infos.front().numerator)},
                                           {"denominator", std::to_string (*infos.front().denominator)}},
                                          {}));

    // Sets of texts, so equal values fall together and unknown ones share "?". Sequences at 120
    // and at no valid tempo give two entries and are reported as differing.
    for (const auto& info : infos)
    {
        tempoTexts.insert (info.tempo.has_value() ? formatPlainAttributeNumber (*info.tempo) : std::string ("?"));
        signatureTexts.insert (info.numerator.has_value() && info.denominator.has_value()
                                   ? std::to_string (*info.numerator) + "/" + std::to_string (*info.denominator)
                                   : std::string ("?"));
    }
    bool reportTempos = false;
    // With the master tempo on, the sequences' own tempos do not matter and are not reported.
    // Otherwise a single matrix tempo is enough for a report, because matrix scenes are written
    // without one.
    if (project.masterTempoEnabled != std::optional<bool> (true))
    {
        tempoTexts.insert (matrixTempoTexts.begin(), matrixTempoTexts.end());
        reportTempos = tempoTexts.size() > 1 || !matrixTempoTexts.empty();
    }

    // The ids come from the same indices that the lanes carry, so each slot's "track" refers to a
    // node made here.
    std::vector<XmlNode> structure;
    for (std::size_t i = 0; i < tracks.trackKeys.size(); ++i)
        structure.push_back (makeXmlNode (
            "Track", {{"id", makeMpc3TrackId ((std::int64_t)i)}, {"name", tracks.trackKeys[i]}, {"contentType", "notes"}}, {}));

    auto& findings = output.findings;
    const auto version = project.version;
    // Another version does not stop the conversion; it only adds a finding.
    if (!version.has_value() || (*version != 12 && *version != 20 && *version != 28))
        findings.push_back ({"mpc_version_unbekannt", version.has_value() ? std::to_string (*version) : "?", 1});
    addCountFinding (findings, "mpc3_matrix_unbekannt", counters.matrixUnknownParts + counters.matrixUnknownClips, "Teile");
    addCountFinding (findings, "mpc_taktartwechsel_nicht_gelesen", counters.timeSignatureChanges, "Sequenzen");
    // Two cases share a code: the switch is missing, or it is on while the master tempo is absent
    // or not above 0. The second shows the value found.
    if (!project.masterTempoEnabled.has_value())
        findings.push_back ({"mpc_mastertempo_unbekannt", "Schalter fehlt", 1});
    else if (*project.masterTempoEnabled && !tempo.has_value())
        findings.push_back ({"mpc_mastertempo_unbekannt",
                             "Wert " + (project.masterTempo.has_value() ? formatPlainAttributeNumber (*project.masterTempo)
                                                                        : std::string ("fehlt")),
                             1});
    if (reportTempos || signatureTexts.size() > 1)
    {
        std::vector<std::string> items;
        if (reportTempos)
            for (const auto& text : tempoTexts)
                items.push_back (text + " BPM");
        if (signatureTexts.size() > 1)
            items.insert (items.end(), signatureTexts.begin(), signatureTexts.end());
        // The count is the number of sequences with notes, not of the texts listed. The texts
        // stand in text order, so "100" comes before "90".
        findings.push_back ({"mpc_tempo_je_sequenz", joined (items), (std::int64_t)infos.size()});
    }
    addCountFinding (findings, "mpc_noten_unlesbar", counters.unreadableNotes, "Noten");
    addCountFinding (findings, "mpc_ereignisse_nicht_gelesen", counters.unreadEvents, "Ereignisse");
    addCountFinding (findings, "mpc3_noten_stumm", counters.mutedNotes, "Noten");
    addCountFinding (findings, "mpc3_notenspiel_nicht_gelesen", counters.notePlayNotRead, "Noten");
    addCountFinding (findings, "mpc3_clip_ausschnitt_nicht_gelesen", counters.notesOutsideWindow,
                     "Noten ausserhalb des Fensters");
    addCountFinding (findings, "mpc3_automation_nicht_gelesen", counters.automationPoints, "Automationspunkte");
    addCountFinding (findings, "mpc3_audio_nicht_gelesen", counters.audioEventsNotRead, "Audio-Ereignisse");
    addCountFinding (findings, "mpc_sequenzlaenge_unbekannt", counters.sequenceLengthUnknown, "Sequenzen");
    addCountFinding (findings, "mpc_sequenzen_ohne_inhalt", counters.sequencesWithoutContent, "Sequenzen");
    addCountFinding (findings, "mpc3_songs_nicht_gelesen", project.songsWithItems, "Songs");
    addCountFinding (findings, "mpc3_liste_zu_lang", project.listsTooLong, "Listen");
    addCountFinding (findings, "mpc3_arrangement_nicht_gelesen", project.tracksWithArrangement, "Spuren");

    // Both need the complete list of track keys and therefore run after the last clip; they
    // receive output as well.
    convertMpc3ProgramSamples (project, tracks.trackKeys, dataFolder, lookup, output);
    convertMpc3ProgramEffects (project, tracks.trackKeys, output);

    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Application", {{"name", "MPC"}, {"version", project.applicationVersion}}, {}));
    children.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    children.push_back (makeXmlNode ("Structure", {}, std::move (structure)));
    // Left out when empty, unlike "Transport" and "Structure", which are written even without
    // children.
    if (!scenes.empty())
        children.push_back (makeXmlNode ("Scenes", {}, std::move (scenes)));
    output.document = makeXmlNode ("Project", {{"version", "1.0"}}, std::move (children));
    return output;
}

} // namespace sarnik
