// The clip side of the studio snapshot: the outer clips with their analysis
// values, contents kinds, samples and labels, the projects' calculations, and
// the stored similarity features.
//
// The clips are read table by table, each in the order of its key, and joined
// here: a lookup per clip in four other tables would cost more than all the
// reads together. Texts and lists that rows hold alike are shared.

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Database/Queries/StudioQueries.h"

#include "Core/Analysis/Music/SimilarityFeatures.h"

#include <algorithm>
#include <tuple>

namespace sarnik::SarnikStudioQueries
{
namespace
{
// The view points into SQLite's memory for the current row and ends with the next step, so callers
// hand it to the pool or compare it at once. NULL and an empty text both give an empty view.
std::string_view viewOf (const QueryRows& rows, int column)
{
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (rows.row(), column));
    return text == nullptr ? std::string_view() : std::string_view (text, (std::size_t) sqlite3_column_bytes (rows.row(), column));
}

// Keeps NULL apart from an empty text, which viewOf alone cannot do.
std::optional<SharedText> optionalShared (const QueryRows& rows, int column, SharedTextPool& pool)
{
    if (rows.isNull (column))
        return std::nullopt;
    return pool.get (viewOf (rows, column));
}

/** The facts a clip takes over from its project, as indices into the read's pool. */
struct ProjectFacts
{
    std::uint32_t applicationName = SharedTextPool::none, timeSigNum = SharedTextPool::none,
                  timeSigDen = SharedTextPool::none, tempo = SharedTextPool::none;
    bool timeSigAutomated = false, tempoAutomated = false;
};

/** Finds a clip by id in the clips, which are in id order; rows that come in
    that order too are found at the hint. */
class ClipPositions
{
public:
    explicit ClipPositions (const std::vector<StudioClipRow>& list) : clips (list) {}

    // Tries the last hit, then the clip after it, then a binary search over the whole list. With
    // clips 3, 5, 9 and the hint on 3, the ids 3 and 5 need no search, while going from 3 straight
    // to 9 does. A miss leaves the hint where it was, so rows of clips that are not in the list do
    // not lose the place.
    std::optional<std::size_t> find (std::int64_t id)
    {
        // The bound also covers an empty list, where a hint of 0 already lies past the end.
        if (hint < clips.size() && clips[hint].id == id)
            return hint;
        if (hint + 1 < clips.size() && clips[hint + 1].id == id)
            return ++hint;
        const auto at = std::lower_bound (clips.begin(), clips.end(), id,
                                          [] (const StudioClipRow& clip, std::int64_t wanted) { return clip.id < wanted; });
        if (at == clips.end() || at->id != id)
            return std::nullopt;
        hint = (std::size_t) (at - clips.begin());
        return hint;
    }

private:
    // Held by reference: the vector has to outlive this object and stay sorted by id while it is
    // in use.
    const std::vector<StudioClipRow>& clips;
    std::size_t hint = 0;
};

/** One shared list per distinct list of labels. */
class LabelLists
{
public:
    // The tags' order is part of the key, so the same labels in another order would make a second
    // list; flush in queryStudioClips sorts them before it calls this.
    Shared<std::vector<StudioTypeTag>> get (const std::vector<StudioTypeTag>& tags)
    {
        // A member rather than a local, so that its memory is used again from call to call. The
        // zero byte after each part keeps ("ab", "c") and ("a", "bc") from giving the same key.
        key.clear();
        for (const auto& tag : tags)
        {
            key += tag.key;
            key += '\0';
            key += tag.source;
            key += '\0';
        }
        auto found = lists.find (key);
        // The tags are made into a shared list just for a key not seen before; a known key gets a
        // handle to the stored list.
        if (found == lists.end())
            found = lists.emplace (key, SharedSource (Shared<std::vector<StudioTypeTag>> (tags))).first;
        return found->second.handle();
    }

private:
    std::string key;
    std::unordered_map<std::string, SharedSource<std::vector<StudioTypeTag>>> lists;
};

// The LEFT JOIN keeps projects that have no user_project_data row: their removed_at reads as NULL,
// which counts as present. Texts are kept as pool indices and become handles when a clip takes
// them over.
juce::String readPresentProjects (SarnikDatabase& db, SharedTextPool& texts,
                                  std::unordered_map<std::int64_t, ProjectFacts>& projects)
{
    QueryRows rows (db, "SELECT p.id,p.application_name,p.time_sig_num,p.time_sig_den,p.time_sig_automated,p.tempo,"
                        "p.tempo_automated FROM projects p LEFT JOIN user_project_data u ON u.project_uid=p.uid "
                        "WHERE u.removed_at IS NULL");
    while (rows.next())
    {
        ProjectFacts facts;
        facts.applicationName = texts.indexOf (viewOf (rows, 1));
        facts.timeSigNum = texts.indexOf (viewOf (rows, 2));
        facts.timeSigDen = texts.indexOf (viewOf (rows, 3));
        facts.timeSigAutomated = rows.flag (4);
        facts.tempo = texts.indexOf (viewOf (rows, 5));
        facts.tempoAutomated = rows.flag (6);
        projects.emplace (rows.int64 (0), std::move (facts));
    }
    return rows.error();
}

// Takes in the tracks of removed projects as well; their clips drop out in readOuterClips through
// the project map.
juce::String readTrackNames (SarnikDatabase& db, SharedTextPool& texts,
                             std::unordered_map<std::int64_t, std::uint32_t>& tracks)
{
    QueryRows rows (db, "SELECT id,name FROM tracks");
    while (rows.next())
        tracks.emplace (rows.int64 (0), texts.indexOf (viewOf (rows, 1)));
    return rows.error();
}

/** The outer clips of present projects that have their track, in id order. */
juce::String readOuterClips (SarnikDatabase& db, SharedTextPool& texts, std::vector<StudioClipRow>& clips)
{
    std::unordered_map<std::int64_t, ProjectFacts> projects;
    // Both maps must be complete before the walk over the clips, since a clip whose project or
    // track is not in them is left out.
    if (auto error = readPresentProjects (db, texts, projects); error.isNotEmpty())
        return error;
    std::unordered_map<std::int64_t, std::uint32_t> tracks;
    if (auto error = readTrackNames (db, texts, tracks); error.isNotEmpty())
        return error;

    {
        // Room for every clip at once: growing a vector of a million rows moves them all several times.
        QueryRows count (db, "SELECT COUNT(*) FROM clips");
        // The count includes inner clips and clips of removed projects, so it is more than the
        // rows kept. It sets the room and nothing else.
        if (count.next())
            clips.reserve ((std::size_t) std::max<std::int64_t> (0, count.int64 (0)));
        if (count.failed())
            return count.error();
    }
    // The id order is what ClipPositions relies on in the later passes. A NULL placement fails the
    // comparison too, so such a clip is not read.
    QueryRows rows (db, "SELECT id,project_id,track_id,name,enable FROM clips WHERE placement<>'inner' ORDER BY id");
    while (rows.next())
    {
        const auto project = projects.find (rows.int64 (1));
        const auto track = tracks.find (rows.int64 (2));
        // Decided before emplace_back, so that a clip left out leaves no blank row behind.
        if (project == projects.end() || track == tracks.end())
            continue;
        // Filled in place: a row moved in would move eleven handles and drop eleven more.
        auto& clip = clips.emplace_back();
        clip.id = rows.int64 (0);
        clip.projectId = project->first;
        clip.name = texts.get (viewOf (rows, 3));
        clip.trackName = texts.at (track->second);
        const auto& facts = project->second;
        clip.applicationName = texts.at (facts.applicationName);
        clip.timeSigNum = texts.at (facts.timeSigNum);
        clip.timeSigDen = texts.at (facts.timeSigDen);
        clip.timeSigAutomated = facts.timeSigAutomated;
        clip.tempo = texts.at (facts.tempo);
        clip.tempoAutomated = facts.tempoAutomated;
        // The match is exact: "false" and "0" disable the clip, any other text does not, and NULL
        // leaves the field's default.
        if (!rows.isNull (4))
        {
            const auto enable = viewOf (rows, 4);
            clip.disabled = enable == "false" || enable == "0";
        }
    }
    return rows.error();
}

// Adds to rows that readOuterClips has made and creates none. A clip without an analysis row keeps
// its defaults, and analysis rows of clips not in the list are skipped.
juce::String readClipAnalysis (SarnikDatabase& db, SharedTextPool& texts, std::vector<StudioClipRow>& clips)
{
    ClipPositions positions (clips);
    QueryRows rows (db, "SELECT clip_id,used_ticks,pitch_low,pitch_high,key,fingerprint,key_reason,key_fits,"
                        "note_count FROM clip_analysis ORDER BY clip_id");
    while (rows.next())
    {
        const auto at = positions.find (rows.int64 (0));
        if (!at.has_value())
            continue;
        auto& clip = clips[*at];
        clip.usedTicks = rows.optionalInt64 (1);
        clip.pitchLow = rows.optionalInt32 (2);
        clip.pitchHigh = rows.optionalInt32 (3);
        clip.key = optionalShared (rows, 4, texts);
        clip.fingerprint = optionalShared (rows, 5, texts);
        // Unlike key and fingerprint, a NULL reason is not told apart from an empty one.
        clip.keyReason = texts.get (viewOf (rows, 6));
        clip.keyFits = rows.optionalInt64 (7);
        clip.noteCount = rows.optionalInt64 (8);
    }
    return rows.error();
}
} // namespace

// Works in passes over one vector: the outer clips, their analysis, contents, labels and content
// kind, then the projects' calculations. The passes after the first address clips by index or by
// id order, so nothing may reorder or remove clips between them. An error ends the read at once
// and may leave both vectors partly filled.
juce::String queryStudioClips (SarnikDatabase& db, std::vector<StudioClipRow>& clips,
                               std::vector<ProjectCalcList>& projectCalcs)
{
    clips.clear();
    projectCalcs.clear();

    // One pool for the whole read, because an index such as those in ProjectFacts has a meaning
    // just in the pool that gave it.
    SharedTextPool texts;
    if (auto error = readOuterClips (db, texts, clips); error.isNotEmpty())
        return error;
    if (auto error = readClipAnalysis (db, texts, clips); error.isNotEmpty())
        return error;
    // Inner clips and clips of removed projects leave room; a little is cheaper kept than moved.
    if (clips.capacity() - clips.size() > clips.size() / 16)
        clips.shrink_to_fit();

    // One walk of the contents gives both their count and their samples per clip.
    std::vector<std::uint32_t> contentCounts (clips.size(), 0);
    {
        // Pairs of clip index and sample id. Sorting them groups by clip first: (1,9), (0,4),
        // (1,2) becomes (0,4), (1,2), (1,9), which gives clip 0 the list 4 and clip 1 the list 2,
        // 9.
        std::vector<std::pair<std::size_t, std::int64_t>> samples;
        ClipPositions positions (clips);
        QueryRows rows (db, "SELECT clip_id,sample_id FROM contents");
        while (rows.next())
            if (const auto at = positions.find (rows.int64 (0)))
            {
                // Counted before the NULL test, so a contents row without a sample raises this
                // count and not the number of samples. The content kind below rests on that
                // difference.
                ++contentCounts[*at];
                if (!rows.isNull (1))
                    samples.emplace_back (*at, rows.int64 (1));
            }
        if (rows.failed())
            return rows.error();
        // A clip's samples in id order; rows of a library come mostly so already.
        if (!std::is_sorted (samples.begin(), samples.end()))
            std::sort (samples.begin(), samples.end());
        // The inner loop moves i on. It takes at least one step, as the first pair belongs to its
        // own clip, so the outer loop ends.
        for (std::size_t i = 0; i < samples.size();)
        {
            // A sample used twice in a clip stays in twice. Removing repeats would make the list
            // shorter than the contents count and turn an audio clip into one of notes.
            std::vector<std::int64_t> ids;
            const auto clip = samples[i].first;
            for (; i < samples.size() && samples[i].first == clip; ++i)
                ids.push_back (samples[i].second);
            clips[clip].sampleIds = std::move (ids);
        }
    }
    {
        // Each stored label set once, then the sets each clip names: a clip of one set
        // shares its list; a clip of more gets their labels sorted as they were stored.
        std::unordered_map<std::int64_t, std::vector<StudioTypeTag>> sets;
        {
            // Sorted within each set, so that a clip with a single set can pass the order check in
            // flush without a sort.
            QueryRows entries (db, "SELECT set_id,label,source FROM label_set_entries ORDER BY set_id,label,source");
            while (entries.next())
                sets[entries.int64 (0)].push_back ({entries.text (1), entries.text (2)});
            if (entries.failed())
                return entries.error();
        }
        LabelLists lists;
        ClipPositions positions (clips);
        std::vector<StudioTypeTag> tags;
        std::optional<std::size_t> current;
        const auto byLabel = [] (const StudioTypeTag& a, const StudioTypeTag& b)
        { return std::tie (a.key, a.source) < std::tie (b.key, b.source); };
        // Closes the clip whose labels were being gathered. The query below names no order, so a
        // clip's rows may come in separate stretches: for clips 1, 2, 1 the second flush of clip 1
        // puts its earlier labels in front of the new ones and sorts both together. A label that
        // two sets hold stays in twice.
        const auto flush = [&]
        {
            if (!current.has_value())
                return;
            auto& labels = clips[*current].labels;
            tags.insert (tags.begin(), labels.begin(), labels.end());
            if (!std::is_sorted (tags.begin(), tags.end(), byLabel))
                std::sort (tags.begin(), tags.end(), byLabel);
            // Looked up after the sort, so clips that name the same sets in different orders still
            // share one list.
            labels = lists.get (tags);
            tags.clear();
        };
        QueryRows rows (db, "SELECT clip_id,set_id FROM clip_label_sets");
        while (rows.next())
        {
            const auto at = positions.find (rows.int64 (0));
            if (!at.has_value())
                continue;
            // Before the first clip current is empty, which differs from any position found; the
            // flush then returns without doing anything.
            if (at != current)
            {
                flush();
                current = at;
            }
            // A set id without entries adds no labels.
            if (const auto set = sets.find (rows.int64 (1)); set != sets.end())
                tags.insert (tags.end(), set->second.begin(), set->second.end());
        }
        // The last clip has no following row to set off its flush.
        flush();
        if (rows.failed())
            return rows.error();
    }

    // Put into the pool once, so that the loop below handles indices and compares no text.
    const auto notes = texts.indexOf ("notes"), audio = texts.indexOf ("audio");
    for (std::size_t i = 0; i < clips.size(); ++i)
    {
        // With 3 contents and 2 samples the clip is "notes", with 2 and 2 it is "audio", and with
        // no contents it gets the pool's none. A clip that mixes both therefore counts as notes.
        const auto contents = (std::int64_t) contentCounts[i];
        const auto samples = (std::int64_t) clips[i].sampleIds.size();
        // By the schema a contents row without a sample holds notes.
        clips[i].contentKind = texts.at (contents > samples ? notes : contents > 0 ? audio : SharedTextPool::none);
    }

    // The order by project lets the loop compare with the last list alone; unordered rows would
    // split a project over several lists. A project without calculations gets no list.
    QueryRows rows (db, "SELECT pc.project_id,pc.calc_name,pc.calc_version FROM project_calcs pc JOIN projects p "
                        "ON p.id=pc.project_id LEFT JOIN user_project_data u ON u.project_uid=p.uid WHERE "
                        "u.removed_at IS NULL ORDER BY pc.project_id");
    while (rows.next())
    {
        const auto projectId = rows.int64 (0);
        if (projectCalcs.empty() || projectCalcs.back().projectId != projectId)
            projectCalcs.push_back ({projectId, {}});
        projectCalcs.back().calcs.push_back ({rows.text (1), rows.int32 (2)});
    }
    return rows.error();
}

SimilarityRows::SimilarityRows (const std::vector<SimilarityRow>& rows)
{
    for (const auto& row : rows)
        push_back (row);
}

// The flag is set after add, which writes a fresh flags entry holding at most the known bit.
void SimilarityRows::push_back (const SimilarityRow& row)
{
    add (row.clipId, row.known, row.features.melody, row.features.rhythm, row.features.chord, row.reason);
    setUnsuitable (ids.size() - 1, row.unsuitable);
}

// Appends one row to parallel lists, which must all grow together for index i to mean the same row
// in each. The values of all rows lie end to end, and the ends say where each row stops: melodies
// of 3, 0 and 2 steps give the ends 3, 3, 5. The ends have 32 bits, so the values of one kind have
// to stay below 2^32 in total.
void SimilarityRows::add (std::int64_t clipId, bool known, const std::vector<std::int8_t>& melody,
                          const std::vector<float>& rhythm, const std::vector<std::int8_t>& chord, SharedText reason)
{
    ids.push_back (clipId);
    flags.push_back (known ? knownFlag : 0);
    reasons.push_back (std::move (reason));
    melodies.insert (melodies.end(), melody.begin(), melody.end());
    rhythms.insert (rhythms.end(), rhythm.begin(), rhythm.end());
    chords.insert (chords.end(), chord.begin(), chord.end());
    // Read after the inserts, so each end already includes this row's own values.
    melodyEnds.push_back ((std::uint32_t) melodies.size());
    rhythmEnds.push_back ((std::uint32_t) rhythms.size());
    chordEnds.push_back ((std::uint32_t) chords.size());
}

void SimilarityRows::clear()
{
    *this = SimilarityRows();
}

// Belongs after the last add, since a further row would make the lists grow and move again.
// Indices and values stay the same.
void SimilarityRows::shrinkToFit()
{
    for (auto* list : {&melodyEnds, &rhythmEnds, &chordEnds})
        list->shrink_to_fit();
    ids.shrink_to_fit();
    flags.shrink_to_fit();
    reasons.shrink_to_fit();
    melodies.shrink_to_fit();
    chords.shrink_to_fit();
    rhythms.shrink_to_fit();
}

// Changes this one bit and leaves the known bit alone. The index is not checked, so the row must
// exist.
void SimilarityRows::setUnsuitable (std::size_t i, bool on) noexcept
{
    flags[i] = (std::uint8_t) (on ? flags[i] | unsuitableFlag : flags[i] & ~unsuitableFlag);
}

// A row's values run from the end of the row before it to its own end. With the ends 3, 3, 5, row
// 1 is empty and row 2 takes the values at 3 and 4. The vectors in features are overwritten, so a
// caller can pass the same object for many rows.
void SimilarityRows::featuresOf (std::size_t i, ClipFeatures& features) const
{
    const auto span = [i] (const auto& values, const std::vector<std::uint32_t>& ends, auto& into)
    {
        // The first row has no end before it, and ends[i - 1] would lie outside the list.
        const auto begin = i == 0 ? 0u : ends[i - 1];
        into.assign (values.begin() + begin, values.begin() + ends[i]);
    };
    span (melodies, melodyEnds, features.melody);
    span (rhythms, rhythmEnds, features.rhythm);
    span (chords, chordEnds, features.chord);
}

// Puts a row together from the parallel lists and returns it as a copy: changes to it do not reach
// the store, and each call copies three feature lists. featuresOf avoids building a new row.
SimilarityRow SimilarityRows::operator[] (std::size_t i) const
{
    SimilarityRow row;
    row.clipId = ids[i];
    featuresOf (i, row.features);
    row.known = known (i);
    row.unsuitable = unsuitable (i);
    row.reason = reasons[i];
    return row;
}

// Takes the clips of projects whose calculation is stored at the current version. Clips of a
// project with another version are left out altogether, while a clip that merely lacks a features
// row comes through the LEFT JOIN as not known.
juce::String queryClipSimilarities (SarnikDatabase& db, SimilarityRows& rows)
{
    rows.clear();
    SharedTextPool reasons;
    QueryRows query (db, "SELECT c.id,s.melody,s.rhythm,s.chord,COALESCE(s.similarity_reason,'') FROM clips c JOIN "
                         "projects p ON p.id=c.project_id LEFT JOIN clip_similarity_features s ON s.clip_id=c.id "
                         "LEFT JOIN user_project_data u ON u.project_uid=p.uid JOIN project_calcs pc ON "
                         "pc.project_id=p.id AND pc.calc_name='aehnlichkeit-c' AND pc.calc_version=?1 WHERE "
                         "c.placement<>'inner' AND u.removed_at IS NULL ORDER BY c.id");
    query.bind (currentCalcVersion ("aehnlichkeit-c"));
    // Empty lists to pass by reference for clips without features, made once for all calls.
    static const std::vector<std::int8_t> noSteps;
    static const std::vector<float> noGaps;
    while (query.next())
    {
        // The melody column decides for all three features. An empty melody text still counts as
        // known; NULL does not, be it stored or from a missing features row.
        const bool known = !query.isNull (1);
        auto reason = reasons.get (viewOf (query, 4));
        if (known)
            rows.add (query.int64 (0), true, parseFeaturesText (viewOf (query, 1)), parseRhythmText (viewOf (query, 2)),
                      parseFeaturesText (viewOf (query, 3)), std::move (reason));
        else
            rows.add (query.int64 (0), false, noSteps, noGaps, noSteps, std::move (reason));
    }
    // Also runs after a failed step; the rows read until then stay in the list beside the returned
    // error.
    rows.shrinkToFit();
    return query.error();
}

} // namespace sarnik::SarnikStudioQueries
