// The project's note clips as the detail read lists them (one entry per
// distinct note fingerprint, counting its copies), and the raw notes of one
// clip read for playing.

#include "Core/Database/Queries/ProjectDetail/DetailReads.h"

#include "Core/Packets/NotesPacket.h"
#include "Core/Model/CalcVersions.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace sarnik
{
// Chooses between two statements that differ only in their placement test. The test is used twice,
// for the start of the recursion and for the clips listed. The recursion pairs each outer clip
// with itself and its nested clips, so notes held only by an inner clip still bring in the outer
// one.
const char* clipFactsSql (bool sceneClipsOnly)
{
    // A content is a notes content exactly when it is no audio content, and the
    // project's audio contents are found through its samples. Asking that of the
    // content's id lets the (clip_id, position) index answer alone, without
    // reading the content rows, which carry the notes packets.
    const auto sqlFor = [] (const std::string& outerClips)
    {
        // readClipFactRow reads these columns by number, 0 to 19, so a column added or moved here
        // must be changed there too.
        return "WITH RECURSIVE below (outer_id, id) AS (SELECT c.id, c.id FROM clips c WHERE c.project_id = ?1 AND "
               + outerClips
               + " UNION ALL SELECT b.outer_id, ic.id FROM clips ic JOIN below b ON ic.parent_clip_id = b.id) SELECT "
                 "c.id, c.name, t.name, t.daw_id, c.time, c.time_unit, ca.used_ticks, ca.used_reason, ca.note_count, "
                 "ca.note_count_reason, ca.key, ca.key_reason, ca.used_notes, ca.used_notes_reason, "
                 "ca.used_expressions, ca.used_expressions_reason, ca.fingerprint, ca.fingerprint_reason, t.id, "
                 "t.position FROM clips c JOIN tracks t ON t.id = c.track_id LEFT JOIN clip_analysis ca ON ca.clip_id "
                 "= c.id WHERE c.project_id = ?1 AND "
               + outerClips
               + " AND c.id IN (SELECT b.outer_id FROM below b CROSS JOIN contents ct ON ct.clip_id = b.id WHERE ct.id "
                 "NOT IN (SELECT a.id FROM samples s CROSS JOIN contents a ON a.sample_id = s.id WHERE s.project_id = "
                 "?1)) AND (ca.note_count IS NULL OR ca.note_count > 0) ORDER BY c.id";
    };
    // Static, so the strings are built once and the returned pointer stays valid after the
    // function ends.
    static const std::string outerClips = sqlFor ("c.placement <> 'inner'");
    static const std::string sceneClips = sqlFor ("c.placement = 'scene'");
    return (sceneClipsOnly ? sceneClips : outerClips).c_str();
}

const char* clipPlaybackNotesSql()
{
    // The fixed order by clip id and position decides which packet comes first, and
    // readClipNotesForPlayback decodes only that one.
    return "WITH RECURSIVE below (id) AS (SELECT ?1 UNION ALL SELECT ic.id FROM clips ic JOIN below b ON "
           "ic.parent_clip_id = b.id) SELECT ct.notes_pack FROM below b CROSS JOIN contents ct ON b.id = ct.clip_id "
           "WHERE ct.kind = 'notes' ORDER BY ct.clip_id, ct.position";
}

// Turns the stored notes into an outcome: a NULL value goes through its reason column, too many
// notes or an unreadable packet give a failure, and notes handed in as `decoded` are shared
// instead of decoded again.
NotesOutcome readUsedNotesPair (const QueryRows& row, int value, int reason, std::int64_t maxPlayNotes,
                                const SharedNotes& decoded)
{
    if (row.isNull (value))
        return readListOutcomePair (row, value, reason, {});

    const auto* bytes = row.blob (value);
    const auto size = row.blobSize (value);
    // The count is taken from the packet before decoding, so an oversized clip costs no decoding.
    // The limit itself is allowed: with 1000, a clip of 1000 notes passes and 1001 fails. The test
    // also comes before `decoded` is used, so shared notes obey the same limit.
    if (const auto count = notesPacketCount (bytes, size); count.has_value() && (std::int64_t) *count > maxPlayNotes)
        return NotesOutcome::failed ("zu viele Noten fuer ein Bild dieser Groesse");
    if (decoded != nullptr)
        return NotesOutcome::of (decoded, 1);

    std::vector<SoundingNote> notes;
    if (! decodeSoundingNotes (bytes, size, notes).empty())
        return NotesOutcome::failed ("klingende Noten nicht lesbar");
    return NotesOutcome::of (std::move (notes), 1);
}

ClipFact readClipFactRow (const QueryRows& row, std::int64_t maxPlayNotes, const SharedNotes& decoded)
{
    ClipFact fact;
    fact.id = row.int64 (0);
    fact.name = row.optionalText (1);
    fact.trackName = row.optionalText (2);
    fact.trackDawId = row.text (3);
    fact.time = row.optionalText (4);
    fact.timeUnit = row.optionalText (5);
    fact.usedTicks = readKnownCountPair (row, 6, 7, row.int64 (6));
    fact.noteCount = readKnownCountPair (row, 8, 9, row.int64 (8));
    fact.key = readKnownTextPair (row, 10, 11, row.text (10));
    fact.usedNotes = readUsedNotesPair (row, 12, 13, maxPlayNotes, decoded);
    // Needs the used notes outcome, so it must come after the line that reads it.
    fact.usedExpressions = readUsedExpressions (row, 14, 15, fact.usedNotes);
    fact.fingerprint = readKnownTextPair (row, 16, 17, row.text (16));
    fact.trackId = row.int64 (18);
    fact.trackPosition = row.int64 (19);
    return fact;
}

// Reads the clip facts, joins them with the arrangement facts if given, folds copies by
// fingerprint and then fills the shown notes. `data.calcs` must be loaded before the call, and the
// tab counts too when arrangement facts are passed. A failed read returns before the clip list or
// the arrangement facts are changed.
juce::String readClipFacts (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data,
                            std::int64_t maxPlayNotes, std::vector<ClipFact>* arrangementFacts)
{
    const bool fingerprintRecorded = calcRecorded (data.calcs, fingerprintCalc);

    std::vector<ClipFact> facts;
    // With the arrangement's facts given, the tab counts read before tell whether any scene clip is left to read.
    if (arrangementFacts == nullptr || data.tabCounts.sceneClipCount > 0)
    {
        // With the arrangement facts given, only scene clips are read, so no arrangement clip is
        // listed twice.
        QueryRows rows (db, clipFactsSql (arrangementFacts != nullptr));
        rows.bind (projectId);
        while (rows.next())
            facts.push_back (readClipFactRow (rows, maxPlayNotes));
        if (rows.failed())
            return rows.error();
    }

    // Both reads give each clip once; together in the order of their ids, as one
    // read would. The arrangement's facts mostly arrive in id order already, and
    // a project without scene clips takes them as they are.
    if (arrangementFacts != nullptr)
    {
        const auto byId = [] (const ClipFact& a, const ClipFact& b) { return a.id < b.id; };
        if (! std::is_sorted (arrangementFacts->begin(), arrangementFacts->end(), byId))
            std::sort (arrangementFacts->begin(), arrangementFacts->end(), byId);
        if (facts.empty())
        {
            facts.swap (*arrangementFacts);
        }
        else
        {
            // Kept as an offset because appending can reallocate and invalidate iterators. Scene
            // ids 2, 7 and arrangement ids 3, 5 stand as 2, 7, 3, 5 and are merged into 2, 3, 5,
            // 7; both halves must already be sorted.
            const auto scenesEnd = (std::ptrdiff_t) facts.size();
            std::move (arrangementFacts->begin(), arrangementFacts->end(), std::back_inserter (facts));
            std::inplace_merge (facts.begin(), facts.begin() + scenesEnd, facts.end(), byId);
        }
        // The facts were swapped or moved out, so the caller gets back an empty list and not
        // moved-from entries.
        arrangementFacts->clear();
    }

    std::unordered_map<std::string, std::size_t> byFingerprint;
    byFingerprint.reserve (facts.size());
    data.clipFacts.reserve (data.clipFacts.size() + facts.size());
    for (auto& fact : facts)
    {
        // Fingerprints of a calculation that is not recorded are not used, so no clips are folded
        // and each keeps its own entry.
        if (! fingerprintRecorded)
            fact.fingerprint = KnownText::unknown (notRecordedReason (fingerprintCalc));

        if (fact.fingerprint.known)
        {
            // The size before the append is the index the new entry will get. Fingerprints A, B, A
            // give two entries, and the third clip only raises the duplicate count of entry 0. As
            // the facts are in id order, the copy with the lowest id is the one kept.
            const auto [entry, added] = byFingerprint.emplace (fact.fingerprint.value, data.clipFacts.size());
            if (! added)
            {
                ++data.clipFacts[entry->second].duplicateCount;
                continue;
            }
        }
        data.clipFacts.push_back (std::move (fact));
    }

    for (auto& fact : data.clipFacts)
    {
        // Leaves either notes with an empty reason or no notes with the reason of the failure.
        if (fact.usedNotes.ok)
        {
            fact.shownNotes = fact.usedNotes.notes;
            fact.shownNotesReason.clear();
        }
        else
        {
            fact.shownNotes.reset();
            fact.shownNotesReason = fact.usedNotes.reason;
        }
    }
    return {};
}

// Decodes the first notes packet of the clip and its nested clips but counts them all, so the
// caller can tell from `packetCount` whether the notes are the whole clip.
juce::String readClipNotesForPlayback (SarnikDatabase& db, std::int64_t clipId, std::vector<ProjectNote>& notes,
                                       std::int32_t& packetCount, std::int64_t maxNotes)
{
    notes.clear();
    packetCount = 0;
    juce::String error;

    QueryRows rows (db, clipPlaybackNotesSql());
    rows.bind (clipId);
    while (rows.next())
    {
        if (++packetCount > 1)
            continue;
        if (const auto message = decodeNotesPacket (rows.blob (0), rows.blobSize (0), notes); ! message.empty())
        {
            notes.clear();
            // The loop goes on after a decoding error so that the packet count is still complete;
            // the error is returned at the end, unless a later step fails and its text takes
            // precedence.
            error = "Notenpaket nicht lesbar: " + utf8Text (message);
        }
    }
    if (rows.failed())
        return rows.error();
    // Tested after decoding, on the real number of notes; exactly `maxNotes` is still accepted.
    if (error.isEmpty() && (std::int64_t) notes.size() > maxNotes)
    {
        notes.clear();
        error = "zu viele Noten zum Abspielen";
    }
    return error;
}

ListOutcome<ProjectNote> clipSoundingNotes (SarnikDatabase& db, std::int64_t clipId,
                                            const NotesOutcome& usedNotes, std::int64_t maxPlayNotes)
{
    // The raw notes are read only when the used notes failed for lack of a duration. In any other
    // case, also when they are present, the outcome is the "not loaded" reason and the database is
    // not asked.
    if (usedNotes.ok || usedNotes.reason != withoutDurationReason)
        return ListOutcome<ProjectNote>::failed (notLoadedReason);

    std::vector<ProjectNote> notes;
    std::int32_t packets = 0;
    if (const auto error = readClipNotesForPlayback (db, clipId, notes, packets, maxPlayNotes); error.isNotEmpty())
        return ListOutcome<ProjectNote>::failed (error.toStdString());
    // Only a single packet stands for the whole clip. None gives "0 Notenteile" and three give "3
    // Notenteile" as the reason, even though the first packet was decoded.
    if (packets == 1)
        return ListOutcome<ProjectNote>::of (std::move (notes), 0);
    return ListOutcome<ProjectNote>::failed (std::to_string (packets) + " Notenteile");
}

} // namespace sarnik
