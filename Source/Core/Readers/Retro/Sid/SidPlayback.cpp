/*
 * Plays the tunes of a SID file, gathers their notes and notices, and builds a project document
 * from them. SidPlaybackTranscriber runs each tune on one of two drivers, turns the recorded chip
 * writes into notes and keeps only tunes that have some. convertSidTranscription then declares the
 * tracks, puts the start song into the arrangement and the other tunes into scenes. Clips refer to
 * tracks by the text from sidTrackId, so both sides must build it through that function.
 */
#include "Core/Readers/Retro/Sid/SidPlayback.h"

#include "Core/Readers/Retro/Frame/RetroFrame.h"

#include <algorithm>
#include <map>

namespace sarnik
{
namespace
{
using Notices = std::map<std::string, std::int64_t>;

// Adds to the count of a sentence, so that the same notice from several tunes becomes one finding
// with a total. A count of 0 creates no entry and therefore no finding.
void notice (Notices& notices, const char* sentence, std::int64_t count)
{
    if (count > 0)
        notices[sentence] += count;
}

// The filter for notes that can be written: a key within the MIDI range, a start that is not
// negative and a length above zero. Other notes stay in the tune but appear in no clip.
bool clipNote (const SidNote& note, int voice, bool drums)
{
    return note.voice == voice && note.isDrum == drums && note.key <= 127 && note.start >= 0.0 && note.duration > 0.0;
}

// Two beats per second is a tempo of 120, so 1.5 seconds become 3 beats.
std::string beats (double seconds)
{
    return retroNumberText (seconds * 2.0);
}
} // namespace

SidTranscription SidPlaybackTranscriber (const SidFileHeader& header, std::uint64_t budget)
{
    SidTranscription transcription;
    Notices notices;
    // A play address of 0 leaves the PSID driver nothing to call each frame, so such tunes need
    // the machine with running interrupts, as RSID tunes do.
    const bool fullMachine = header.isRsid || header.playAddress == 0;
    notice (notices, "The notes were transcribed from playback and do not sound like the original", 1);
    notice (notices, "The project tempo is unknown", 1);
    if (fullMachine)
        notice (notices,
                "The file needs a full C64; Sarnik runs it on a simplified machine, so notes may be wrong or missing", 1);
    notice (notices, "An additional SID chip was not read", (std::int64_t) header.extraSidAddresses.size());

    const SidRunLimits limits;
    const int first = std::max (0, header.startSong - 1);
    // The budget is this function's own copy; the run functions take it by reference and lower it,
    // so each tune gets what the earlier ones left over.
    for (int i = 0; i < header.songs && budget != 0; ++i)
    {
        // Starts at the start song and wraps around: with 4 songs and start song 3 the zero-based
        // order is 2, 3, 0, 1. The tune that matters most thus meets the fullest budget.
        const int tune = (first + i) % header.songs;
        const auto run = fullMachine ? runFullMachineTune (header, tune, limits, budget)
                                     : runPsidTune (header, tune, limits, budget);
        auto notes = transcribeSidRun (run);
        // Has to come before the drum notice below, which counts the isDrum marks, and before the
        // notes are moved into the result.
        assignSidDrums (notes);

        if (run.unemulatedReads > 0)
            notice (notices, "The program reads chip values that Sarnik does not emulate", 1);
        if (run.romReads > 0)
            notice (notices, "The program reads values from ROM that Sarnik does not emulate", 1);
        notice (notices, "Noise-only notes were omitted", notes.noiseOnlyOmitted);
        notice (notices, "Drum hits were assigned by their sound on the chip; kick, snare and hi-hat may be swapped",
                std::count_if (notes.notes.begin(), notes.notes.end(), [] (const SidNote& n) { return n.isDrum; }));
        notice (notices, "Notes that were too short were omitted", notes.tooShortOmitted);
        notice (notices, "Arpeggios were transcribed as single notes", notes.arpeggios);
        if (run.stopReason == SidStopReason::played)
            notice (notices, "The song length was assumed; later notes may be missing", 1);
        // Set to 1 instead of added, since the loop ends after this tune and the sentence concerns
        // the whole file.
        if (run.stopReason == SidStopReason::budget)
            notices["The file reached its cycle limit"] = 1;
        if (run.stopReason == SidStopReason::recordingLimit)
            notice (notices, "The song reached its recording limit", 1);

        SidTune result;
        result.number = tune + 1;
        result.notes = std::move (notes.notes);
        // Drops the notes beyond the cap from the end of the list. The notice is skipped when the
        // run itself hit its recording limit, because it was already given above and would count
        // the same tune twice.
        if (result.notes.size() > sidTuneNoteCap)
        {
            result.notes.resize (sidTuneNoteCap);
            if (run.stopReason != SidStopReason::recordingLimit)
                notice (notices, "The song reached its recording limit", 1);
        }
        // Relies on the order of SidStopReason: played (0) and repeated (1) are the regular ends,
        // everything above them cut the tune short.
        if ((int) run.stopReason > 1)
            notice (notices, "The song stopped early", 1);
        if (! result.notes.empty())
        {
            // Measured after the cap, so the length fits the notes that were kept. The latest end
            // is searched for because a long early note can outlast the last one.
            for (const auto& note : result.notes)
                result.length = std::max (result.length, note.start + note.duration);
            transcription.tunes.push_back (std::move (result));
        }
        if (run.stopReason == SidStopReason::budget)
            break;
    }

    // The map is sorted by its key, so the findings come out in alphabetical order of their
    // sentences, whatever order they arose in.
    for (const auto& [sentence, count] : notices)
        transcription.findings.push_back ({ sentence, std::to_string (count), count });
    return transcription;
}

std::string sidTrackId (int voice, bool drums)
{
    return "sid_voice_" + std::to_string (voice + 1) + (drums ? "_drums" : "");
}

std::string sidTrackName (const SidTranscription& transcription, int voice, bool drums)
{
    auto name = "SID " + std::to_string (voice + 1);
    if (drums)
        return name + " Drums";
    if (transcription.tunes.empty())
        return name;
    std::vector<int> keys;
    // The front tune is the first one played that had notes, which is not the start song when that
    // one was silent.
    for (const auto& note : transcription.tunes.front().notes)
        if (note.voice == voice && ! note.isDrum)
            keys.push_back (note.key);
    if (keys.empty())
        return name;
    std::sort (keys.begin(), keys.end());
    // Judges by the middle key, so a few stray high or low notes do not change the name. With an
    // even count the upper middle is used: for 40, 43, 50, 52 it is index 2, key 50, and the voice
    // is not called Bass.
    return keys[keys.size() / 2] <= 44 ? name + " Bass" : name;
}

std::vector<XmlNode> sidVoiceClip (const SidTune& tune, int voice, bool drums)
{
    std::vector<XmlNode> notes;
    for (const auto& note : tune.notes)
        if (clipNote (note, voice, drums))
            notes.push_back (makeXmlNode ("Note",
                                          { { "time", beats (note.start) },
                                            { "duration", beats (note.duration) },
                                            { "key", std::to_string (note.key) },
                                            { "vel", "1" } },
                                          {}));
    // An empty vector tells the callers to leave out the slot or lane altogether.
    std::vector<XmlNode> clip;
    if (notes.empty())
        return clip;
    std::vector<XmlNode> notesElement;
    notesElement.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
    // The clip spans the whole tune and not just this voice's notes, so all clips of one tune have
    // the same duration.
    clip.push_back (makeXmlNode ("Clip", { { "time", "0" }, { "duration", beats (tune.length) } }, std::move (notesElement)));
    return clip;
}

XmlNode sidSceneElement (const SidTune& tune, std::size_t index)
{
    const auto name = "Song " + std::to_string (tune.number);
    std::vector<XmlNode> slots;
    for (int voice = 0; voice < 3; ++voice)
        for (const bool drums : { false, true })
        {
            auto clip = sidVoiceClip (tune, voice, drums);
            if (clip.empty())
                continue;
            slots.push_back (makeXmlNode (
                "ClipSlot",
                { { "id", "sid_scene_" + std::to_string (index) + "_" + std::to_string (voice) + (drums ? "_drums" : "") },
                  { "track", sidTrackId (voice, drums) },
                  { "name", name } },
                std::move (clip)));
        }
    std::vector<XmlNode> lanes;
    lanes.push_back (makeXmlNode ("Lanes", {}, std::move (slots)));
    return makeXmlNode ("Scene", { { "id", "sid_scene_" + std::to_string (tune.number) }, { "name", name } },
                        std::move (lanes));
}

SidConversion convertSidTranscription (const SidFileHeader& header, const SidTranscription& transcription)
{
    SidConversion result;
    // Copied before the early return, so a file without notes still reports its notices beside the
    // empty document.
    result.findings = transcription.findings;
    if (transcription.tunes.empty())
        return result;

    std::vector<XmlNode> tracks;
    for (int voice = 0; voice < 3; ++voice)
        for (const bool drums : { false, true })
        {
            // Looks through all tunes, since a voice may be used only in a scene. The test is
            // wider than clipNote, so every clip written later finds its track declared.
            const bool used = std::any_of (transcription.tunes.begin(), transcription.tunes.end(),
                                           [&] (const SidTune& tune)
                                           {
                                               return std::any_of (tune.notes.begin(), tune.notes.end(),
                                                                   [&] (const SidNote& n)
                                                                   { return n.voice == voice && n.isDrum == drums; });
                                           });
            if (used)
                tracks.push_back (makeXmlNode ("Track",
                                               { { "id", sidTrackId (voice, drums) },
                                                 { "name", sidTrackName (transcription, voice, drums) },
                                                 { "contentType", "notes" } },
                                               {}));
        }

    // Stays null when the start song yielded no notes; then the arrangement has no clips and every
    // tune becomes a scene.
    const SidTune* start = nullptr;
    for (const auto& tune : transcription.tunes)
        if (tune.number == header.startSong)
            start = &tune;
    std::vector<XmlNode> lanes;
    if (start != nullptr)
        for (int voice = 0; voice < 3; ++voice)
            for (const bool drums : { false, true })
            {
                auto clip = sidVoiceClip (*start, voice, drums);
                if (! clip.empty())
                    lanes.push_back (makeXmlNode ("Clips", { { "track", sidTrackId (voice, drums) } }, std::move (clip)));
            }

    std::vector<XmlNode> scenes;
    for (const auto& tune : transcription.tunes)
        if (&tune != start)
            scenes.push_back (sidSceneElement (tune, scenes.size()));

    std::vector<XmlNode> children;
    children.push_back (
        makeXmlNode ("Application", { { "name", "SID" }, { "version", "PSID " + std::to_string (header.version) } }, {}));
    children.push_back (makeXmlNode ("Transport", {}, {}));
    children.push_back (makeXmlNode ("Structure", {}, std::move (tracks)));
    std::vector<XmlNode> arrangement;
    arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    children.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    if (! scenes.empty())
        children.push_back (makeXmlNode ("Scenes", {}, std::move (scenes)));
    result.document = makeXmlNode ("Project", { { "version", "1.0" } }, std::move (children));
    return result;
}

} // namespace sarnik
