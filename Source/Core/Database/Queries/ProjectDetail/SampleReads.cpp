// The samples of the detail read: one entry per sample with its length from
// the durations its uses state, tempo and key from its file name checked
// against the warp markers, its key fits, the tracks and instruments that use
// it, entries for the samples the library could not find, the lookups of those
// and the user's choices; and the project's devices.

#include "Core/Database/Queries/ProjectDetail/DetailReads.h"

#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Formats/NumberText.h"
#include "Core/Database/Queries/SoundKeyColumns.h"
#include "Core/Model/CalcVersions.h"

#include <unordered_map>

namespace sarnik
{
namespace
{
// Maps sample ids to pointers into data.samples. Adding a sample can move the elements and leave
// the pointers dangling, so each step builds its own map and must not grow the list while using
// it. Entries for missing samples all have id 0 and are left out.
std::unordered_map<std::int64_t, DetailSample*> presentSamples (ProjectDetailData& data)
{
    std::unordered_map<std::int64_t, DetailSample*> byId;
    for (auto& sample : data.samples)
        if (sample.id != 0)
            byId.emplace (sample.id, &sample);
    return byId;
}

// Collects one marker list per audio content, grouped by sample, and merges the tempo they give
// with the one from the file name. It must run after the sample rows are read, because it replaces
// sample.tempo with the combined value.
juce::String readWarpTempos (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    std::unordered_map<std::int64_t, std::vector<WarpMarkerList>> warps;
    {
        // The LEFT JOIN keeps contents without markers: each arrives as one row with a NULL time
        // and leaves an empty list. The grouping below relies on the order by sample and content.
        QueryRows rows (db, "SELECT c.sample_id, c.id, c.warp_time_unit, c.warp_content_time_unit, w.time, "
                            "w.content_time FROM samples s JOIN contents c ON c.sample_id = s.id JOIN clips cl ON "
                            "cl.id = c.clip_id LEFT JOIN content_warps w ON w.content_id = c.id WHERE s.project_id = "
                            "?1 AND cl.project_id = ?1 AND c.kind = 'audio' ORDER BY c.sample_id, c.id, w.position");
        rows.bind (projectId);
        std::int64_t lastSample = 0, lastContent = 0;
        bool any = false;
        while (rows.next())
        {
            const auto sampleId = rows.int64 (0);
            const auto contentId = rows.int64 (1);
            auto& lists = warps[sampleId];
            // A change of sample or content opens a new list. The flag covers the first row, so
            // the starting zeros are never compared as if they were ids.
            if (! any || sampleId != lastSample || contentId != lastContent)
                lists.push_back ({rows.text (2), rows.text (3), {}});
            any = true;
            lastSample = sampleId;
            lastContent = contentId;
            if (! rows.isNull (4))
                lists.back().markers.push_back ({rows.text (4), rows.text (5)});
        }
        if (rows.failed())
            return rows.error();
    }

    // Samples without audio contents go through the same two calls with an empty list. Entries for
    // missing samples are added later and so keep their own reason.
    static const std::vector<WarpMarkerList> none;
    for (auto& sample : data.samples)
    {
        const auto found = warps.find (sample.id);
        const auto warpTempo = warpMarkerTempo (found != warps.end() ? found->second : none);
        sample.tempo = combineSampleTempo (sample.tempo, warpTempo);
    }
    return {};
}

// Lists each track once per sample, however many of its clips use the sample, in the order of the
// lowest content id. With contents 5 and 9 on one track and 7 on another, the first track leads.
juce::String readTrackUses (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    auto byId = presentSamples (data);
    // CROSS JOIN keeps the walk starting at the project's samples: left free, the
    // planner starts at its clips and reads every content row, notes and all.
    QueryRows rows (db, "SELECT c.sample_id, t.id, t.name FROM samples s CROSS JOIN contents c ON c.sample_id = s.id "
                        "JOIN clips cl ON cl.id = c.clip_id JOIN tracks t ON t.id = cl.track_id WHERE s.project_id = "
                        "?1 AND cl.project_id = ?1 AND c.kind = 'audio' GROUP BY c.sample_id, t.id ORDER BY MIN(c.id)");
    rows.bind (projectId);
    while (rows.next())
        if (const auto found = byId.find (rows.int64 (0)); found != byId.end())
            found->second->trackUses.push_back ({rows.int64 (1), rows.optionalText (2)});
    return rows.error();
}
} // namespace

// The result is cast to ValueOrigin in sampleLengthFromUses, so 0 and 1 must stay in step with
// that enum. The comparison is exact, capitals included, and a format that is not listed turns the
// length of every sample with uses into an unknown one.
std::optional<std::int32_t> durationOrigin (const std::string& sourceFormat)
{
    if (sourceFormat == "dawproject")
        return 0;
    static const char* const computed[] = {"ableton",  "logic",    "garageband", "cubase", "nuendo",  "reaper",
                                           "protools", "studioone", "acid",      "sonar",  "mixcraft", "tracktion",
                                           "audition", "renoise",  "tracker",    "maschine", "reason", "mpc"};
    for (const auto* format : computed)
        if (sourceFormat == format)
            return 1;
    return std::nullopt;
}

// Each value has three cases: stored, missing with a stored reason, or both columns NULL, which
// gives the reason for a missing analysis row. The tempo is only a first value, since
// readWarpTempos combines it with the markers.
void readSampleAnalysisColumns (const QueryRows& row, DetailSample& sample)
{
    if (! row.isNull (3))
        sample.tempo = KnownNumber::of (row.real (3), ValueOrigin::filename);
    else
        sample.tempo = KnownNumber::unknown (row.isNull (4) ? std::string (noAnalysisRowReason) : row.text (4));

    if (! row.isNull (5))
        sample.key = KnownText::of (row.text (5), ValueOrigin::filename);
    else
        sample.key = KnownText::unknown (row.isNull (6) ? std::string (noAnalysisRowReason) : row.text (6));

    sample.keyFits = readSoundKeyColumns (row.row(), 11);
}

void sampleLengthFromUses (DetailSample& sample, const std::vector<OptionalText>& durations,
                           std::optional<double> headerDuration, std::optional<std::int32_t> origin)
{
    // With no use the duration from the file header decides. If that is absent too, the length
    // keeps the unknown value it came with.
    if (durations.empty())
    {
        if (headerDuration.has_value())
            sample.length = KnownNumber::of (*headerDuration, ValueOrigin::file);
        return;
    }

    std::vector<double> values;
    // The checks run one after the other over all uses, so the reason does not depend on the order
    // of the uses: for one unreadable and one absent duration it is always the absent one. The
    // next loop also needs this check, as it dereferences each text.
    for (const auto& duration : durations)
        if (! duration.has_value())
        {
            sample.length = KnownNumber::unknown ("one use has no duration");
            return;
        }
    for (const auto& duration : durations)
    {
        const auto value = parseNumberText (*duration);
        if (! value.has_value())
        {
            sample.length = KnownNumber::unknown ("a duration is not a finite number");
            return;
        }
        values.push_back (*value);
    }
    for (const auto value : values)
        if (value < 0)
        {
            sample.length = KnownNumber::unknown ("a duration is negative");
            return;
        }
    // Numbers are compared, not texts, and without tolerance: 4 and 4.0001 count as different
    // durations.
    for (const auto value : values)
        if (value != values.front())
        {
            sample.length = KnownNumber::unknown ("the uses have different durations");
            return;
        }
    // Checked last, so the format is named as the reason only when the durations themselves agree.
    if (! origin.has_value())
    {
        sample.length = KnownNumber::unknown ("unknown project format");
        return;
    }
    sample.length = KnownNumber::of (values.front(), static_cast<ValueOrigin> (*origin));
}

juce::String readProjectSamples (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    // Needs the header to be read already; with an empty source format there is no origin and
    // samples with uses get no length.
    const auto origin = durationOrigin (data.sourceFormat);
    {
        // The join gives one row per audio content of a sample, or a single row with NULL content
        // columns when it has none. Key fits are joined only at the current calculation version,
        // so older rows look like absent ones.
        QueryRows rows (db, "SELECT s.id, s.file_name, s.path, sa.tempo_from_name, sa.tempo_from_name_reason, "
                            "sa.key_from_name, sa.key_from_name_reason, c.id, c.audio_duration, s.external, "
                            "s.sample_key, kf.key_fits, kf.reason, s.sample_folder, s.folder_match, s.archive, "
                            "sa.header_duration_seconds FROM samples s LEFT JOIN contents c ON c.sample_id = s.id "
                            "AND c.kind = 'audio' LEFT JOIN sample_analysis sa ON sa.sample_id = s.id LEFT JOIN "
                            "sample_key_fits kf ON kf.sample_key = s.sample_key AND kf.calc_version = ?2 "
                            "WHERE s.project_id = ?1 ORDER BY s.id, c.id");
        rows.bind (projectId).bind (currentCalcVersion (sampleKeyFitsCalc));

        std::optional<DetailSample> building;
        std::vector<OptionalText> durations;
        std::optional<double> headerDuration;
        // Closes the sample being built and appends it. It runs at each change of sample and once
        // more after the last row; with nothing being built, as at the first row or in a project
        // without samples, it does nothing.
        auto finish = [&]
        {
            if (! building.has_value())
                return;
            sampleLengthFromUses (*building, durations, headerDuration, origin);
            data.samples.push_back (std::move (*building));
            building.reset();
        };

        while (rows.next())
        {
            if (! building.has_value() || building->id != rows.int64 (0))
            {
                finish();
                // Emptied only after finish, which still needs the durations of the sample before.
                durations.clear();
                building.emplace();
                auto& sample = *building;
                sample.id = rows.int64 (0);
                sample.fileName = rows.text (1);
                sample.path = rows.text (2);
                sample.external = rows.text (9);
                sample.sampleKey = rows.text (10);
                sample.sampleFolder = rows.text (13);
                sample.folderMatch = rows.text (14);
                sample.archive = rows.text (15);
                headerDuration = rows.isNull (16) ? std::nullopt : std::optional<double> (rows.real (16));
                readSampleAnalysisColumns (rows, sample);
            }
            // A sample with contents 10 and 12 comes as two rows and ends as one entry with a use
            // count of 2. A NULL duration is kept in the list, so that sampleLengthFromUses can
            // notice the use without one.
            if (! rows.isNull (7))
            {
                ++building->useCount;
                durations.push_back (rows.optionalText (8));
            }
        }
        if (rows.failed())
            return rows.error();
        finish();
    }

    // The order of these steps counts. Instruments follow the track uses because they add only
    // tracks not yet listed, missing samples follow both because they append to the list, and the
    // lookups come at the end because they search for the missing flag set before.
    if (auto error = readWarpTempos (db, projectId, data); error.isNotEmpty())
        return error;
    if (auto error = readTrackUses (db, projectId, data); error.isNotEmpty())
        return error;
    if (auto error = readInstrumentSamples (db, projectId, data); error.isNotEmpty())
        return error;
    if (auto error = readMissingSamples (db, projectId, data); error.isNotEmpty())
        return error;
    return readSampleChoicesAndMissing (db, projectId, data);
}

juce::String readInstrumentSamples (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    // No filter on id 0 is needed here, as the entries for missing samples do not exist yet. The
    // loop changes samples but adds none, so the pointers hold.
    std::unordered_map<std::int64_t, DetailSample*> byId;
    for (auto& sample : data.samples)
        byId.emplace (sample.id, &sample);

    QueryRows rows (db, "SELECT i.sample_id, i.device, i.part, i.key_low, i.key_high, t.id, t.name, i.position "
                        "FROM instrument_samples i LEFT JOIN tracks t ON t.id = i.track_id WHERE i.project_id = ?1 "
                        "ORDER BY i.position");
    rows.bind (projectId);
    while (rows.next())
    {
        const auto found = byId.find (rows.int64 (0));
        if (found == byId.end())
            continue;
        auto& sample = *found->second;

        InstrumentSampleUse use;
        use.device = rows.text (1);
        use.part = rows.text (2);
        use.keyLow = rows.optionalInt32 (3);
        use.keyHigh = rows.optionalInt32 (4);
        // Without an imported track the use is still kept, with track id 0 and no name.
        if (! rows.isNull (5))
        {
            use.trackId = rows.int64 (5);
            use.trackName = rows.optionalText (6);
            // A track whose clips already use the sample is in the list from readTrackUses and
            // must not appear twice.
            bool listed = false;
            for (const auto& track : sample.trackUses)
                listed = listed || track.trackId == use.trackId;
            if (! listed)
                sample.trackUses.push_back ({use.trackId, use.trackName});
        }
        use.position = rows.int64 (7);
        // Replaces only the reason of an unknown length. A length taken from the file header
        // stays, although no clip uses the sample.
        if (sample.useCount == 0 && ! sample.length.known)
            sample.length = KnownNumber::unknown ("used only in instruments");
        sample.instrumentUses.push_back (std::move (use));
    }
    return rows.error();
}

// Walks the missing samples with one row per use. One expected at the path of a listed sample only
// flags that sample; any other gets an entry of its own, which then collects its uses and tracks.
juce::String readMissingSamples (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    QueryRows rows (db, "SELECT x.id, x.file_name, x.expected_path, t.id, t.name, x.folder_matches "
                        "FROM missing_samples x LEFT JOIN missing_sample_uses u ON u.missing_id = x.id "
                        "LEFT JOIN clips c ON c.id = u.clip_id LEFT JOIN tracks t ON t.id = c.track_id "
                        "WHERE x.project_id = ?1 ORDER BY x.id");
    rows.bind (projectId);

    std::optional<std::int64_t> current;
    // The index of the entry the current missing sample got; none when it flagged a listed sample.
    std::optional<std::size_t> ownEntry;
    while (rows.next())
    {
        const auto missingId = rows.int64 (0);
        // An empty optional never equals an id, so the first row opens a group as well.
        if (current != missingId)
        {
            current = missingId;
            ownEntry.reset();
            const auto expected = rows.text (2);
            const auto matches = rows.optionalInt32 (5);

            DetailSample* listed = nullptr;
            // The search also covers entries added in this loop, so a path that already has an
            // entry does not get a second one.
            for (auto& sample : data.samples)
                if (sample.path == expected)
                {
                    listed = &sample;
                    break;
                }

            if (listed != nullptr)
            {
                listed->missing = true;
                listed->folderMatches = matches;
            }
            else
            {
                DetailSample entry;
                entry.fileName = rows.text (1);
                entry.path = expected;
                entry.missing = true;
                entry.folderMatches = matches;
                entry.length = KnownNumber::unknown ("the file is missing");
                entry.tempo = KnownNumber::unknown ("the file is missing");
                entry.key = KnownText::unknown ("the file is missing");
                // An index and not a pointer, because later additions can move the entries. Taken
                // before the push it is the place of the new one: with five samples listed, that
                // is 5.
                ownEntry = data.samples.size();
                data.samples.push_back (std::move (entry));
            }
        }

        // The track is NULL when the missing sample has no use or the clip of the use has no
        // track; such a row counts nothing. Two clips on one track give a use count of 2 and a
        // single track.
        if (ownEntry.has_value() && ! rows.isNull (3))
        {
            auto& entry = data.samples[*ownEntry];
            ++entry.useCount;
            const auto trackId = rows.int64 (3);
            bool listed = false;
            for (const auto& track : entry.trackUses)
                listed = listed || track.trackId == trackId;
            if (! listed)
                entry.trackUses.push_back ({trackId, rows.optionalText (4)});
        }
    }
    return rows.error();
}

juce::String readSampleChoicesAndMissing (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    // When a listed sample is also missing, the second step decides: a choice stored with the
    // missing sample replaces the one from the sample row, and without one the first stays.
    if (auto error = readSampleChoices (db, projectId, data); error.isNotEmpty())
        return error;
    return readMissingSampleLookups (db, projectId, data);
}

juce::String readSampleChoices (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    auto byId = presentSamples (data);
    QueryRows rows (db, "SELECT s.id, s.choice_id, c.rule FROM samples s LEFT JOIN user_sample_choices c "
                        "ON c.id = s.choice_id WHERE s.project_id = ?1 AND s.choice_id IS NOT NULL");
    rows.bind (projectId);
    while (rows.next())
        if (const auto found = byId.find (rows.int64 (0)); found != byId.end())
        {
            // If the choice row itself is gone, the LEFT JOIN still gives the id, and the rule is
            // the empty text.
            found->second->choiceId = rows.int64 (1);
            found->second->choiceRule = rows.text (2);
        }
    return rows.error();
}

juce::String readMissingSampleLookups (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    QueryRows rows (db, "SELECT x.expected_path, x.lookup_path, x.lookup_size, x.lookup_scope, x.choice_id, c.rule "
                        "FROM missing_samples x LEFT JOIN user_sample_choices c ON c.id = x.choice_id "
                        "WHERE x.project_id = ?1");
    rows.bind (projectId);
    while (rows.next())
    {
        const auto expected = rows.text (0);
        for (auto& sample : data.samples)
        {
            // Entries for missing samples have no id to match by, so the path and the missing flag
            // identify them. The flag comes from readMissingSamples, which must have run before.
            if (! sample.missing || sample.path != expected)
                continue;
            sample.lookupPath = rows.text (1);
            sample.lookupSize = rows.text (2);
            sample.lookupScope = rows.text (3);
            // Keeps a NULL scope apart from a stored empty one, since both read as the empty text.
            sample.noLookupScope = rows.isNull (3);
            sample.hasChoice = ! rows.isNull (4);
            if (sample.hasChoice)
            {
                sample.choiceId = rows.int64 (4);
                sample.choiceRule = rows.text (5);
            }
            break;
        }
    }
    return rows.error();
}

juce::String readDetailDevices (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    QueryRows rows (db, "SELECT d.track_id, d.channel, d.slot, d.format, d.role, d.enabled, d.name, d.plugin_id, "
                        "d.vendor, d.file_name, d.container, t.name FROM project_devices d LEFT JOIN tracks t "
                        "ON t.id = d.track_id WHERE d.project_id = ?1 ORDER BY d.position");
    rows.bind (projectId);
    while (rows.next())
    {
        DetailDevice entry;
        auto& device = entry.device;
        device.channel = rows.text (1);
        device.slot = rows.optionalInt32 (2);
        device.format = rows.text (3);
        device.role = rows.optionalText (4);
        // A NULL leaves the default of ProjectDevice in place, so an unstated value is not read as
        // switched off.
        if (! rows.isNull (5))
            device.enabled = rows.flag (5);
        device.name = rows.text (6);
        device.pluginId = rows.text (7);
        device.vendor = rows.text (8);
        device.fileName = rows.text (9);
        device.container = rows.text (10);
        // Tells a device without a track from one with a track id. It follows the device's own
        // column, so a device whose track row is not found still has its id, with an empty track
        // name.
        entry.hasTrack = ! rows.isNull (0);
        entry.trackId = entry.hasTrack ? rows.int64 (0) : 0;
        entry.trackName = utf8Text (rows.text (11));
        data.devices.push_back (std::move (entry));
    }
    return rows.error();
}

} // namespace sarnik
