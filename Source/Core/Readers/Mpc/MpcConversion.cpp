/*
 * Turns a project's sequences, songs and programs into one document tree, with findings, file
 * references, samples and devices beside it. Sequence files are read and summarised first; their
 * tracks then share slots by key, and the slot index ties structure, scenes, arrangement and
 * programs together through mpcTrackId. Scenes and song layout feed the same audio context, so its
 * findings and references are taken only after both. The program converters run after that, and
 * the finished structure moves into the document at the end.
 */
#include "Core/Readers/Mpc/MpcConversion.h"

#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/Mpc/MpcPrograms.h"
#include "Core/Readers/Mpc/MpcSequenceFile.h"

#include <algorithm>
#include <map>
#include <set>

namespace sarnik
{
namespace
{
// One active sequence whose file was read. The beats stay empty when no length could be derived;
// its scene clips then lack a duration and a song that uses it is not laid out.
struct MpcSequence
{
    std::int32_t number = 0;
    std::string name;
    MpcSequenceSummary summary;
    std::optional<double> beats;
};

// A track of the whole project, shared by all sequences whose tracks have the same key. Its index
// in the slot list is its identity in every id written.
struct MpcTrackSlot
{
    std::string key;
    std::string name;
    bool isAudio = false;
};

std::string mpcTrackId (std::size_t slot)
{
    return "mpc_track_" + std::to_string (slot);
}

// An unknown tempo gives "?", which counts as a text of its own when tempos are compared, so one
// known and one unknown tempo are already two.
std::string tempoText (const MpcSequence& sequence)
{
    return sequence.summary.tempo ? formatPlainAttributeNumber (*sequence.summary.tempo) : std::string ("?");
}

std::string meterText (const MpcSequence& sequence)
{
    const auto& s = sequence.summary;
    // Both halves are needed; a metre with only one of them is unknown.
    if (!s.numerator || !s.denominator)
        return "?";
    return std::to_string (*s.numerator) + "/" + std::to_string (*s.denominator);
}

void addCountFinding (std::vector<ImportFinding>& findings, const char* code, std::int64_t count, const char* noun)
{
    // A count of zero leaves no finding, so callers can pass their counters untested.
    if (count > 0)
        findings.push_back ({code, std::to_string (count) + " " + noun, count});
}

// Note times are relative to the start of the clip that holds them, which lets the same notes
// serve a scene and each repetition in the song. Ticks are divided by the division: 480 at 960 is
// half a beat.
XmlNode buildMpcNotes (const MpcSequenceTrack& track, std::int32_t division)
{
    std::vector<XmlNode> notes;
    notes.reserve (track.notes.size());
    for (const auto& note : track.notes)
        notes.push_back (makeXmlNode ("Note",
                                      {{"time", formatPlainAttributeNumber ((double)note.time / division)},
                                       {"duration", formatPlainAttributeNumber ((double)note.length / division)},
                                       {"key", std::to_string (note.key)},
                                       {"vel", midiValueText (note.velocity).value_or ("")}},
                                      {}));
    return makeXmlNode ("Notes", {}, std::move (notes));
}

/** Counts what the arrangement adds against what the budget leaves. */
struct BudgetCount
{
    std::size_t notes = 0;
    std::size_t clips = 0;
    const ImportBudget& budget;

    bool take (std::size_t moreNotes, std::size_t moreClips)
    {
        // The amounts are added even when they no longer fit. As the totals only grow, a refusal
        // holds for all later calls.
        notes += moreNotes;
        clips += moreClips;
        return notes <= budget.notes && clips <= budget.clips && notes + clips <= budget.elements;
    }
};
} // namespace

// Always returns a document; what could not be read shows up in the findings or is left out of the
// tree. The numbered steps depend on the results of those before them.
MpcConversion convertMpcProject (const MpcProjectInput& input, const MpcSampleLookup& lookup,
                                 const ImportBudget& budget)
{
    MpcConversion output;
    std::int64_t missing = 0, unreadable = 0, withoutContent = 0;
    std::int64_t unreadNotes = 0, otherEvents = 0, unreadAudio = 0, otherNoPressure = 0;
    std::int64_t tempoChanged = 0, meterChanged = 0, lengthUnknown = 0;

    // 1, 2: the active sequences whose files read.
    std::vector<MpcSequence> readable;
    for (const auto& entry : input.sequences)
    {
        if (!entry.active)
            continue;
        const auto file = input.sequenceFiles.find (entry.number);
        // A file that was there but did not unpack has its number in the unreadable set; any other
        // absence counts as missing. The set matters only here, so a number with a stored file is
        // read whatever the set says.
        if (file == input.sequenceFiles.end())
        {
            (input.unreadableSequenceNumbers.count (entry.number) != 0 ? unreadable : missing) += 1;
            continue;
        }
        auto read = readStandardMidiFile (file->second.data(), file->second.size());
        if (!read.contents.has_value())
        {
            ++unreadable;
            continue;
        }
        MpcSequence sequence{entry.number, entry.name, summariseMpcSequence (*read.contents), std::nullopt};
        sequence.beats = mpcSequenceLengthBeats (sequence.summary);
        const auto& s = sequence.summary;
        unreadNotes += s.unreadNoteCount;
        otherEvents += s.otherEventCount;
        unreadAudio += s.unreadAudioCount;
        otherNoPressure += s.otherEventNoPressureCount;
        // A sequence without tracks is kept in the readable list, because it can still supply
        // tempo and metre as the reference. Its tempo, metre and length problems are not counted,
        // since no scene is made from it.
        if (s.tracks.empty())
            ++withoutContent;
        else
        {
            tempoChanged += s.tempoChanges ? 1 : 0;
            meterChanged += s.meterChanges ? 1 : 0;
            lengthUnknown += s.lengthUnknown ? 1 : 0;
        }
        readable.push_back (std::move (sequence));
    }
    // Puts the scenes in order of number; sequences with the same number keep their order in the
    // list.
    std::stable_sort (readable.begin(), readable.end(),
                      [] (const MpcSequence& a, const MpcSequence& b) { return a.number < b.number; });
    // Holds pointers into the readable list, which must not grow or be reordered from here on.
    std::vector<const MpcSequence*> withContent;
    for (const auto& sequence : readable)
        if (!sequence.summary.tracks.empty())
            withContent.push_back (&sequence);

    // 3: one slot per distinct track key; the first occurrence names it.
    std::vector<MpcTrackSlot> slots;
    // The emplace succeeds only for a key not seen yet, so the slot list and the map grow
    // together. With keys A, B in the first sequence and B, C in the second, the slots are A 0, B
    // 1 and C 2.
    std::map<std::string, std::size_t> slotOfKey;
    for (const auto* sequence : withContent)
        for (const auto& track : sequence->summary.tracks)
            if (slotOfKey.emplace (track.id, slots.size()).second)
                slots.push_back ({track.id, track.name, track.isAudio});

    // 4: the master tempo.
    const auto& enabled = input.file.masterTempoEnabled;
    // Three states are kept apart: "1" is on, "0" is off, and anything else or nothing is unknown.
    // An unknown switch counts as not on, but it also keeps the reference sequence's tempo out of
    // the transport.
    const bool masterOn = enabled.has_value() && *enabled == "1";
    const bool switchKnown = enabled.has_value() && (*enabled == "0" || *enabled == "1");
    std::optional<double> masterTempo;
    if (masterOn && input.file.masterTempoValue.has_value())
        // A tempo the document cannot write without an exponent counts as unreadable.
        if (const auto value = parseNumberText (*input.file.masterTempoValue);
            value.has_value() && *value > 0.0 && !formatPlainAttributeNumber (*value).empty())
            masterTempo = *value;

    // 5: the first song with steps.
    const MpcSong* song = nullptr;
    std::int64_t furtherSongs = 0;
    // The first song with steps is taken and the others with steps are only counted; songs without
    // steps are ignored.
    for (const auto& candidate : input.songs)
        if (!candidate.steps.empty())
            (song == nullptr ? (void)(song = &candidate) : (void)++furtherSongs);
    // A step's index starts at 0 and sequence numbers at 1, so index 2 means sequence 3. Gives
    // null for a negative index and for a sequence that is not readable or has no tracks.
    const auto contentSequence = [&withContent] (std::int32_t index) -> const MpcSequence*
    {
        if (index < 0)
            return nullptr;
        for (const auto* sequence : withContent)
            if (sequence->number == index + 1)
                return sequence;
        return nullptr;
    };
    // One unusable step makes the whole song unreadable: without that step's length, the position
    // of everything after it would be unknown. Passing this test is also what allows the layout
    // below to dereference sequence and beats unchecked.
    bool songReadable = song != nullptr;
    if (song != nullptr)
        for (const auto& step : song->steps)
        {
            const auto* sequence = contentSequence (step.sequenceIndex);
            if (step.repeat < 1 || sequence == nullptr || !sequence->beats.has_value())
                songReadable = false;
        }

    // 6: the reference sequence.
    const MpcSequence* reference = nullptr;
    // With a song, the sequence of its first step is the reference, even one without tracks, and
    // nothing replaces it if it was not read. Without a song, the first sequence with content is
    // used, else the first readable one.
    if (song != nullptr)
    {
        const auto index = song->steps.front().sequenceIndex;
        for (const auto& sequence : readable)
            if (index >= 0 && sequence.number == index + 1)
            {
                reference = &sequence;
                break;
            }
    }
    else if (!withContent.empty())
        reference = withContent.front();
    else if (!readable.empty())
        reference = &readable.front();

    // 7: the transport.
    std::vector<XmlNode> transport;
    // While the master switch is on only the master tempo counts. If its value is unreadable the
    // transport has no tempo, and the reference sequence's tempo does not stand in for it.
    std::optional<double> projectTempo;
    if (masterOn)
        projectTempo = masterTempo;
    else if (switchKnown && reference != nullptr)
        projectTempo = reference->summary.tempo;
    if (projectTempo.has_value())
        transport.push_back (makeXmlNode ("Tempo", {{"unit", "bpm"}, {"value", formatPlainAttributeNumber (*projectTempo)}}, {}));
    if (reference != nullptr && reference->summary.numerator && reference->summary.denominator)
        transport.push_back (makeXmlNode ("TimeSignature",
                                          {{"numerator", std::to_string (*reference->summary.numerator)},
                                           {"denominator", std::to_string (*reference->summary.denominator)}},
                                          {}));

    // 8: variety of tempo and metre.
    std::set<std::string> tempoTexts, meterTexts;
    // Sets leave one entry per distinct text: sequences at 120, 120 and 90 give two tempo texts,
    // so the tempo counts as varying unless a master tempo overrides them.
    for (const auto* sequence : withContent)
    {
        tempoTexts.insert (tempoText (*sequence));
        meterTexts.insert (meterText (*sequence));
    }
    const bool tempoPerSequence = !masterOn && tempoTexts.size() >= 2;

    // 9, 10: the audio clips' context and the tracks.
    MpcAudioClipContext audio (input.file.fileList, input.projectFolder, lookup);
    std::vector<XmlNode> structure;
    // Written in slot order, so that position n holds the track with the id of slot n.
    for (std::size_t n = 0; n < slots.size(); ++n)
        structure.push_back (makeXmlNode ("Track",
                                          {{"id", mpcTrackId (n)},
                                           {"name", slots[n].name},
                                           {"contentType", slots[n].isAudio ? "audio" : "notes"}},
                                          {}));

    // The tempo against which an audio region's length is checked. It is empty when the master
    // tempo is on but unreadable, and no region's length is then trusted.
    const auto clipTempo = [&] (const MpcSequence& sequence)
    { return masterOn ? masterTempo : sequence.summary.tempo; };

    // 11: one scene per sequence with content.
    std::vector<XmlNode> scenes;
    for (const auto* sequence : withContent)
    {
        const auto sceneId = "mpc_scene_" + std::to_string (sequence->number);
        std::vector<XmlNode> clipSlots;
        for (const auto& track : sequence->summary.tracks)
        {
            const auto n = slotOfKey.at (track.id);
            const auto slotId = sceneId + "_" + std::to_string (n);
            // A scene's clip starts at 0 and has a duration only if the sequence length is known.
            XmlAttributes attributes{{"time", "0"}};
            if (sequence->beats.has_value())
                attributes.push_back ({"duration", formatPlainAttributeNumber (*sequence->beats)});
            std::vector<XmlNode> content;
            if (track.isAudio)
            {
                std::vector<XmlNode> clips;
                // The track id is empty and the slot id given, so a missing sample is referenced
                // by its slot and not by track and time.
                for (const auto& event : track.audioEvents)
                    clips.push_back (makeMpcAudioClip (audio, event, 0.0, sequence->summary.division,
                                                       clipTempo (*sequence), "", slotId));
                content.push_back (makeXmlNode ("Clips", {}, std::move (clips)));
            }
            else
                content.push_back (buildMpcNotes (track, sequence->summary.division));
            std::vector<XmlNode> clip;
            clip.push_back (makeXmlNode ("Clip", std::move (attributes), std::move (content)));
            clipSlots.push_back (makeXmlNode ("ClipSlot", {{"id", slotId}, {"track", mpcTrackId (n)}}, std::move (clip)));
        }
        std::vector<XmlNode> lanes;
        lanes.push_back (makeXmlNode ("Lanes", {}, std::move (clipSlots)));
        scenes.push_back (makeXmlNode ("Scene", {{"id", sceneId}, {"name", sequence->name}}, std::move (lanes)));
    }

    // 12: the song laid out, counted against the budget as it grows.
    std::vector<XmlNode> arrangement;
    bool songOverBudget = false;
    std::vector<ImportFinding> songFindings;
    if (song != nullptr && songReadable)
    {
        // The scenes hold one clip per slot and one per audio region.
        BudgetCount count{0, 0, budget};
        // The scenes are already built, so the results are ignored here; the totals count as the
        // song's starting amount. If scenes hold 6 clips of a budget of 10 and each repetition
        // adds 3, the first reaches 9 and the second, at 12, stops the song.
        for (const auto* sequence : withContent)
            for (const auto& track : sequence->summary.tracks)
                count.take (track.notes.size(), 1 + track.audioEvents.size());

        std::vector<std::vector<XmlNode>> slotClips (slots.size());
        double position = 0.0;
        for (const auto& step : song->steps)
        {
            const auto& sequence = *contentSequence (step.sequenceIndex);
            const double length = *sequence.beats;
            // Position moves on by the sequence length after each repetition: a step of 4 beats
            // played twice, then another step, puts clips at 0, 4 and 8. The budget flag is tested
            // here as well, since the inner break leaves only the loop over tracks.
            for (std::int32_t r = 0; r < step.repeat && !songOverBudget; ++r, position += length)
                for (const auto& track : sequence.summary.tracks)
                {
                    const auto n = slotOfKey.at (track.id);
                    // Asked before any node is made, so a huge repeat count stops at the budget
                    // instead of filling memory. An audio track costs one clip per region; a note
                    // track costs its notes and one clip.
                    if (!count.take (track.isAudio ? 0 : track.notes.size(),
                                     track.isAudio ? track.audioEvents.size() : 1))
                    {
                        songOverBudget = true;
                        break;
                    }
                    if (track.isAudio)
                        for (const auto& event : track.audioEvents)
                            slotClips[n].push_back (makeMpcAudioClip (audio, event, position, sequence.summary.division,
                                                                      clipTempo (sequence), mpcTrackId (n), ""));
                    else
                    {
                        // The notes are built anew for each repetition, as every clip owns its
                        // child nodes.
                        std::vector<XmlNode> notes;
                        notes.push_back (buildMpcNotes (track, sequence.summary.division));
                        slotClips[n].push_back (makeXmlNode ("Clip",
                                                             {{"time", formatPlainAttributeNumber (position)},
                                                              {"duration", formatPlainAttributeNumber (length)},
                                                              {"name", sequence.name}},
                                                             std::move (notes)));
                    }
                }
            if (songOverBudget)
                break;
        }
        // An arrangement over the budget is dropped whole, not cut at the point where it ran out.
        if (!songOverBudget)
        {
            std::vector<XmlNode> lanes;
            // A slot that no step of the song plays has no lane here, though its track stays in
            // the structure.
            for (std::size_t n = 0; n < slots.size(); ++n)
                if (!slotClips[n].empty())
                    lanes.push_back (makeXmlNode ("Clips", {{"track", mpcTrackId (n)}}, std::move (slotClips[n])));
            arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));

            // Covers only the sequences that the song's steps name, whereas the earlier set covers
            // all with content. A project with several tempos can therefore have a song with just
            // one.
            std::set<std::string> songTempi;
            for (const auto& step : song->steps)
                songTempi.insert (tempoText (*contentSequence (step.sequenceIndex)));
            if (song->tempoIgnore == "True")
                songFindings.push_back ({"mpc_song_tempoignore_ungeprueft", "Song " + song->name, 1});
            else if (!masterOn && songTempi.size() >= 2)
                arrangement.push_back (makeXmlNode ("TempoAutomation", {}, {}));
        }
    }
    const bool withArrangement = song != nullptr && songReadable && !songOverBudget;

    // 13: the findings.
    auto& findings = output.findings;
    findings = std::move (songFindings);
    std::vector<ImportFinding> list;
    // The findings are collected in a separate list so that their order is fixed here, independent
    // of the order in which the counters were filled.
    if (input.file.fileVersion != "2.1")
        list.push_back ({"mpc_version_unbekannt", input.file.fileVersion.empty() ? "?" : input.file.fileVersion, 1});
    addCountFinding (list, "mpc_sequenzdatei_fehlt", missing, "aktive Sequenzen");
    addCountFinding (list, "mpc_sequenzdatei_unlesbar", unreadable, "aktive Sequenzen");
    addCountFinding (list, "mpc_tempowechsel_nicht_gelesen", tempoChanged, "Sequenzen");
    addCountFinding (list, "mpc_taktartwechsel_nicht_gelesen", meterChanged, "Sequenzen");
    const auto& value = input.file.masterTempoValue;
    // An unknown switch is reported first, with its text. The value is reported only when the
    // switch is on, as it has no effect otherwise.
    if (!switchKnown)
        list.push_back ({"mpc_mastertempo_unbekannt", "Schalter " + enabled.value_or ("fehlt"), 1});
    else if (masterOn && !masterTempo.has_value())
        list.push_back ({"mpc_mastertempo_unbekannt", "Wert " + value.value_or ("fehlt"), 1});
    if (tempoPerSequence || meterTexts.size() >= 2)
    {
        // The sets sort as text, not by number, so tempos 90 and 120 with metres 4/4 and 3/4 read
        // "120 BPM, 90 BPM, 3/4, 4/4". A tempo or metre that does not vary is left out of the
        // detail.
        std::string detail;
        const auto add = [&detail] (const std::string& text)
        { detail += (detail.empty() ? "" : ", ") + text; };
        if (tempoPerSequence)
            for (const auto& text : tempoTexts)
                add (text + " BPM");
        if (meterTexts.size() >= 2)
            for (const auto& text : meterTexts)
                add (text);
        list.push_back ({"mpc_tempo_je_sequenz", detail, (std::int64_t)withContent.size()});
    }
    addCountFinding (list, "mpc_noten_unlesbar", unreadNotes, "Noten");
    addCountFinding (list, "mpc_ereignisse_nicht_gelesen", otherEvents, "Ereignisse");
    // Has to follow the scenes and the song, which fill the context's counts.
    reportMpcAudioFindings (audio, list);
    addCountFinding (list, "mpc_audioclips_unlesbar", unreadAudio, "Audio-Clips");
    addCountFinding (list, "mpc_sequenzlaenge_unbekannt", lengthUnknown, "Sequenzen");
    addCountFinding (list, "mpc_sequenzen_ohne_inhalt", withoutContent, "Sequenzen");
    addCountFinding (list, "mpc_weitere_songs", furtherSongs, "Songs");
    // Covers both reasons for a missing arrangement, an unusable step and an exceeded budget.
    if (song != nullptr && !withArrangement)
        list.push_back ({"mpc_song_nicht_lesbar", "Song " + song->name, 1});
    // The song's own finding stands where the song is laid out, before the others.
    findings.insert (findings.end(), std::make_move_iterator (list.begin()), std::make_move_iterator (list.end()));

    // 14: what the lookup did not find.
    output.fileReferences = std::move (audio.references);

    // 15: a program reaches the tracks whose key plays only it.
    std::map<std::string, std::set<std::string>> programsOfKey;
    // A track without a program name enters the set as an empty text. A key that plays "Kit" in
    // one sequence and nothing named in another thus has two entries and gets no program.
    for (const auto* sequence : withContent)
        for (const auto& track : sequence->summary.tracks)
            if (!track.isAudio)
                programsOfKey[track.id].insert (track.displayName.value_or (""));
    MpcProgramTracks programTracks;
    for (std::size_t n = 0; n < slots.size(); ++n)
    {
        const auto found = programsOfKey.find (slots[n].key);
        // One program can reach several tracks, but a track gets at most one: a key with "Kit" in
        // every sequence is listed under "Kit", a key with "Kit" and "Bass" under neither.
        if (!slots[n].isAudio && found != programsOfKey.end() && found->second.size() == 1 &&
            !found->second.begin()->empty())
            programTracks[*found->second.begin()].push_back (mpcTrackId (n));
    }
    const auto programs = readMpcProgramFiles (input);
    convertMpcProgramSamples (input, programs, programTracks, lookup, output.instrumentSamples, output.fileReferences,
                              output.findings);
    // Routing is left out as soon as one sequence counted an event of this kind. The call works
    // with the structure nodes, so it has to come before they move into the document.
    if (otherNoPressure == 0)
        convertMpcProgramRouting (input, programs, programTracks, structure);
    convertMpcProgramEffects (input, programs, programTracks, output.devices, output.findings);

    // 16: the document.
    std::vector<XmlNode> root;
    // The children are moved in, so transport, structure, arrangement and scenes must not be used
    // after this. Arrangement and scenes appear only when there is something in them to show, the
    // first three always.
    root.push_back (makeXmlNode ("Application", {{"name", "MPC"}, {"version", input.file.applicationVersion}}, {}));
    root.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    root.push_back (makeXmlNode ("Structure", {}, std::move (structure)));
    if (withArrangement)
        root.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    if (!scenes.empty())
        root.push_back (makeXmlNode ("Scenes", {}, std::move (scenes)));
    output.document = makeXmlNode ("Project", {{"version", "1.0"}}, std::move (root));
    return output;
}

} // namespace sarnik
