/*
 * Writes one project model into the database, from tracks down to analysis rows. writeProjectModel
 * sets the order: each step leaves the row ids it created in the ImportWriter, and later steps
 * look their references up there. Packed values come from writer.encoded when it is set and are
 * otherwise made on the spot; running counters pick the prepared entry, so they must advance in
 * the order the clips are visited. Every step returns an error text, empty on success, and the
 * first error ends the store.
 */
#include "Core/Update/Store/ImportWriter.h"

#include "Core/Analysis/Music/ContentHashOfClip.h"
#include "Core/Packets/ExpressionPackets.h"
#include "Core/Packets/NotesPacket.h"
#include "Core/Analysis/Music/SimilarityFeatures.h"
#include "Core/Database/AnalysisRows.h"
#include "Core/Database/ImportStatements.h"
#include "Core/Database/MissingSampleRows.h"
#include "Core/Formats/NumberText.h"
#include "Core/Plugins/PluginIdentity.h"
#include "Core/Database/AnalysisRows.h"
#include "Core/Update/Store/SampleKeys.h"

#include <type_traits>

namespace sarnik
{
namespace
{
// Used for the model's texts inside error messages; rows bind the std::string itself.
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

juce::String decimal (std::size_t value)
{
    return juce::String ((juce::uint64)value);
}

/** Tracks store only "true" and "false" as a flag. */
void bindTrackFlag (RowWriter& row, const OptionalText& text)
{
    // An absent or different text is stored as NULL, so an unclear flag is not mistaken for false.
    if (text == "true")
        row.bindInt (1);
    else if (text == "false")
        row.bindInt (0);
    else
        row.bindNull();
}

/** Channels also take "1" and "0", as some readers copy them. */
void bindChannelFlag (RowWriter& row, const OptionalText& text)
{
    if (text == "true" || text == "1")
        row.bindInt (1);
    else if (text == "false" || text == "0")
        row.bindInt (0);
    else
        row.bindNull();
}

// Text that is absent or does not parse as a number becomes NULL rather than 0, which would read
// as a real volume or pan.
void bindNumber (RowWriter& row, const OptionalText& text)
{
    const auto value = text.has_value() ? parseNumberText (*text) : std::nullopt;
    if (value.has_value())
        row.bindReal (*value);
    else
        row.bindNull();
}

// Fills two neighbouring columns, value then reason, of which exactly one is NULL: a known count
// of 12 binds 12 and NULL, an unknown one NULL and its reason. Strings are bound without a copy,
// so the Known must outlive the row's run.
template <typename T> void bindValueOrReason (RowWriter& row, const Known<T>& value)
{
    if (value.known)
    {
        if constexpr (std::is_same_v<T, std::string>)
            row.bindKeptString (value.value);
        else
            row.bindInt ((juce::int64)value.value);
        row.bindNull();
    }
    else
    {
        row.bindNull().bindKeptString (value.reason);
    }
}

// Writes the tracks in model order and records each row id under the track's own id. A parent must
// stand before its children in the model, because the child's row needs the parent's row id; a
// child that comes first ends the store with an error.
juce::String writeTracks (ImportWriter& writer, ImportStatements& statements)
{
    const auto& tracks = writer.project.tracks;
    for (std::size_t index = 0; index < tracks.size(); ++index)
    {
        auto& row = statements.tracks();
        const auto& track = tracks[index];
        row.bindInt (writer.projectId);
        // An empty parent id counts as none, so the track is stored at the top level instead of
        // failing the lookup.
        if (!track.parentId.has_value() || track.parentId->empty())
        {
            row.bindNull();
        }
        else
        {
            const auto parent = writer.trackIds.find (*track.parentId);
            if (parent == writer.trackIds.end())
                return "Elternspur noch nicht geschrieben: " + utf8 (*track.parentId);
            row.bindInt (parent->second);
        }
        row.bindKeptString (track.id)
            .bindInt ((juce::int64)index)
            .bindKeptOptionalString (track.name)
            .bindKeptOptionalString (track.color)
            .bindKeptOptionalString (track.comment)
            .bindKeptOptionalString (track.contentType)
            .bindKeptOptionalString (track.loaded);
        bindTrackFlag (row, track.muted);
        bindNumber (row, track.volume);
        bindNumber (row, track.pan);
        row.bindKeptOptionalString (track.destination);
        if (!row.run())
            return row.firstError;
        // Taken directly after the run, before another insert changes the connection's last row
        // id. Child tracks and clips find their track through this map.
        writer.trackIds[track.id] = writer.connection.lastInsertRowId();
    }
    return {};
}

// Channels leave no row ids behind: the destination is stored as the model's text and not resolved
// to a row.
juce::String writeChannels (ImportWriter& writer, ImportStatements& statements)
{
    const auto& channels = writer.project.channels;
    for (std::size_t index = 0; index < channels.size(); ++index)
    {
        auto& row = statements.channels();
        const auto& channel = channels[index];
        row.bindInt (writer.projectId)
            .bindString (channel.id)
            .bindInt ((juce::int64)index)
            .bindOptionalString (channel.name)
            .bindOptionalString (channel.role)
            .bindOptionalString (channel.color);
        bindChannelFlag (row, channel.muted);
        bindNumber (row, channel.volume);
        bindNumber (row, channel.pan);
        row.bindOptionalString (channel.destination);
        if (!row.run())
            return row.firstError;
    }
    return {};
}

juce::String writeScenes (ImportWriter& writer, ImportStatements& statements)
{
    const auto& scenes = writer.project.scenes;
    for (std::size_t index = 0; index < scenes.size(); ++index)
    {
        auto& row = statements.scenes();
        const auto& scene = scenes[index];
        row.bindInt (writer.projectId)
            .bindString (scene.id)
            .bindInt ((juce::int64)index)
            .bindOptionalString (scene.name)
            .bindOptionalString (scene.color)
            .bindOptionalString (scene.comment);
        if (!row.run())
            return row.firstError;
        // Scene clips resolve their scene through this map, so the scenes have to be written
        // before the first clip tree.
        writer.sceneIds[scene.id] = writer.connection.lastInsertRowId();
    }
    return {};
}

// Needs no prepared statement, but takes the parameter so that it fits the list of steps in
// writeProjectModel. The 6 passed below is the number of values bindMarker binds for a row and
// must change with it.
juce::String writeMarkers (ImportWriter& writer, ImportStatements&)
{
    const auto& markers = writer.project.markers;
    const auto bindMarker = [&] (RowWriter& row, std::size_t index)
    {
        const auto& marker = markers[index];
        row.bindInt (writer.projectId)
            .bindInt ((juce::int64)index)
            .bindKeptString (marker.time)
            .bindKeptOptionalString (marker.name)
            .bindKeptOptionalString (marker.color)
            .bindKeptOptionalString (marker.comment);
    };
    return writeRowsInSmallGroups (writer.connection, markersInsertHead, 6, markers.size(), bindMarker);
}

// The rows bind the model's and the packets' texts without SQLite's copy
// (bindKeptString): both outlive every row; texts made for a row are copied.
juce::String writeTempoChanges (ImportWriter& writer, ImportStatements& statements)
{
    // Stores the changes in one of two forms: a single row with the count and the pack, or, when
    // the pack comes out empty, one row per change.
    const auto& changes = writer.project.tempoChanges;
    std::vector<std::uint8_t> ownPack;
    // The reference points either into writer.encoded or at ownPack, which is declared outside the
    // expression so that its bytes are still there when the row runs without a copy.
    const auto& pack = writer.encoded != nullptr ? writer.encoded->tempoPack : (ownPack = encodeTempoPack (changes));
    if (! pack.empty())
    {
        auto& row = statements.tempoPack();
        row.bindInt (writer.projectId).bindInt ((juce::int64) changes.size()).bindKeptBlob (pack);
        return row.run() ? juce::String() : row.firstError;
    }
    const auto bindChange = [&] (RowWriter& row, std::size_t index)
    {
        const auto& change = changes[index];
        row.bindInt (writer.projectId)
            .bindInt ((juce::int64)index)
            .bindKeptOptionalString (change.time)
            .bindKeptOptionalString (change.kind)
            .bindKeptOptionalString (change.tempo)
            .bindKeptOptionalString (change.form)
            .bindInt (change.numerator)
            .bindInt (change.denominator)
            .bindKeptString (change.origin);
    };
    // An empty pack can also mean that there was nothing to pack; then no row is written in either
    // form.
    if (changes.empty())
        return {};
    auto& rows = statements.tempoChanges;
    return rows.write (changes.size(), bindChange) ? juce::String() : rows.firstError();
}

juce::String writeNotCaptured (ImportWriter& writer, ImportStatements& statements)
{
    for (const auto& entry : writer.project.notCaptured)
    {
        auto& row = statements.notCaptured();
        row.bindInt (writer.projectId)
            .bindString (entry.element)
            .bindOptionalString (entry.id)
            .bindOptionalString (entry.sceneId)
            .bindOptionalString (entry.trackId)
            .bindString (entry.hint);
        if (!row.run())
            return row.firstError;
    }
    return {};
}

// Searches depth first: the clip's own contents in order, then each inner clip with everything
// below it. Contents with a missing or empty id are passed over, so a later content of the same
// kind can still supply the id.
std::optional<std::string> firstContentDawIdIn (const Clip& clip, ContentKind kind)
{
    for (const auto& content : clip.contents)
        if (content.kind == kind && content.id.has_value() && !content.id->empty())
            return content.id;
    for (const auto& inner : clip.innerClips)
        if (auto found = firstContentDawIdIn (inner, kind))
            return found;
    return std::nullopt;
}
} // namespace

// The import time is read once here, so the device and analysis rows that receive it through
// StoredRowIds carry the same moment however long the store takes.
ImportWriter::ImportWriter (SarnikDatabase& db, const Project& model, ProjectWriter::Result& out)
    : connection (db), project (model), result (out), importedAt (juce::Time::currentTimeMillis())
{
}

std::optional<std::string> firstContentDawId (const Clip& clip, ContentKind kind)
{
    return firstContentDawIdIn (clip, kind);
}

std::string storedNameKey (const ProjectDevice& device)
{
    return device.format == "builtin" ? device.pluginId : pluginBundleName (device.name);
}

// Builds the key under which an outer clip is counted, from the first source that applies. A scene
// clip in slot "3" gives "slot:3"; otherwise a notes id "n7" gives "notes:n7", then an audio id
// "a2" gives "audio:a2", and a clip without either gives "hash:" with its track and content hash.
// A notes id found in an inner clip still wins over an audio id of the clip itself.
std::string clipUseKey (const Clip& clip, const std::string& contentHash)
{
    if (clip.placement == ClipPlacement::scene)
        return "slot:" + clip.slot.value_or (std::string());
    if (const auto notes = firstContentDawId (clip, ContentKind::notes))
        return "notes:" + *notes;
    if (const auto audio = firstContentDawId (clip, ContentKind::audio))
        return "audio:" + *audio;
    return "hash:" + clip.track + ":" + contentHash;
}

juce::String writeProjectModel (ImportWriter& writer)
{
    const auto statements = prepareImportStatements (writer.connection, writer.pointRowsPerStatement);
    auto& st = *statements;

    // Clips refer to tracks and scenes by row id, so these come first.
    for (auto* step : {writeTracks, writeChannels, writeScenes})
        if (auto error = step (writer, st); error.isNotEmpty())
            return error;

    // The two zeros stand for no parent clip and no track yet; an outer clip looks up its own
    // track.
    for (const auto& clip : writer.project.clips)
        if (auto error = writeClipTree (writer, st, clip, 0, 0); error.isNotEmpty())
            return error;

    // Catches records left over after the last outer clip: 5 records for 4 outer clips stop here.
    // Too few are caught earlier, in writeClipAnalysisRow. A model without any records passes,
    // since both numbers are then 0.
    const auto rows = writer.project.clipAnalyses.size();
    if (writer.analysisRowsUsed != rows)
        return "Zu viele Analysezeilen: " + decimal (rows) + " fuer " + decimal (writer.analysisRowsUsed) +
               " aeussere Clips";
    // Runs after all clip trees, because only then are all clip row ids and packs collected.
    if (auto error = writeClipAnalysisRows (writer); error.isNotEmpty())
        return error;

    if (! writer.project.instrumentSamples.empty())
        if (auto error = writeInstrumentSamples (writer, st.samples()); error.isNotEmpty())
            return error;
    // Built after the clip trees, which complete the list of outer clip ids that the device and
    // analysis rows are given.
    const StoredRowIds ids { writer.projectId, writer.importedAt, writer.trackIds, writer.sampleIds,
                             writer.outerClipIds };
    if (auto error = writeProjectDevices (writer.connection, writer.project, ids, storedNameKey); error.isNotEmpty())
        return error;

    // writeSampleRefs looks samples up in writer.sampleIds, so it has to follow the clip contents
    // and the instrument samples.
    for (auto* step : {writeMarkers, writeTempoChanges, writeNotCaptured, writeSampleRefs})
        if (auto error = step (writer, st); error.isNotEmpty())
            return error;

    if (auto error = writeMissingSamples (writer); error.isNotEmpty())
        return error;
    return writeAnalysisRows (writer.connection, writer.project, ids,
                              writer.encoded != nullptr ? &writer.encoded->setKeys : nullptr);
}

// Writes a clip, then its points, curves and contents, then its inner clips by recursion, since
// all of these need the clip's row id. parentClipId and trackRowId matter to inner clips only: an
// outer clip finds its track by name in trackIds and stores no parent.
juce::String writeClipTree (ImportWriter& writer, ImportStatements& statements, const Clip& clip,
                            juce::int64 parentClipId, juce::int64 trackRowId)
{
    const bool outer = clip.placement != ClipPlacement::inner;
    std::string contentHash;
    juce::int64 trackId = trackRowId;

    if (outer)
    {
        OuterClipHash own;
        // The prepared hashes are addressed by the number of outer clips visited so far, so they
        // must have been made in this same order. Without them the hash is computed into own.
        const auto& hashed = writer.encoded != nullptr ? writer.encoded->outerClips[writer.outerClipsHashed]
                                                       : (own = hashOuterClip (clip));
        ++writer.outerClipsHashed;
        if (hashed.error.isNotEmpty())
            return hashed.error;
        contentHash = hashed.hash;
        const auto track = writer.trackIds.find (clip.track);
        if (track == writer.trackIds.end())
            return "Clip verweist auf eine unbekannte Spur: " + utf8 (clip.track);
        trackId = track->second;
    }

    juce::int64 sceneId = 0;
    if (clip.placement == ClipPlacement::scene)
    {
        // A scene clip without a scene id ends in the same error as one with an unknown id, so no
        // scene clip is stored without its scene.
        const auto scene = clip.scene.has_value() ? writer.sceneIds.find (*clip.scene) : writer.sceneIds.end();
        if (scene == writer.sceneIds.end())
            return "Clip verweist auf eine unbekannte Szene";
        sceneId = scene->second;
    }

    auto& row = statements.clips();
    row.bindInt (writer.projectId);
    row.bindOptionalInt (!outer && parentClipId > 0 ? std::optional<std::int64_t> (parentClipId) : std::nullopt);
    row.bindOptionalInt (trackId > 0 ? std::optional<std::int64_t> (trackId) : std::nullopt);
    row.bindOptionalInt (sceneId > 0 ? std::optional<std::int64_t> (sceneId) : std::nullopt);

    switch (clip.placement)
    {
    case ClipPlacement::arrangement:
        row.bindText ("arrangement");
        break;
    case ClipPlacement::scene:
        row.bindText ("scene");
        break;
    case ClipPlacement::inner:
        row.bindText ("inner");
        break;
    default:
        row.bindText ("unknown");
        break;
    }

    // Counts per track from 0: the first arrangement clip on a track gets 0, the next one 1. Other
    // placements get NULL and leave the counter alone.
    if (clip.placement == ClipPlacement::arrangement)
        row.bindInt (writer.arrangementCounters[clip.track]++);
    else
        row.bindNull();

    row.bindOptionalString (clip.placement == ClipPlacement::scene ? clip.slot : std::nullopt);

    if (outer)
    {
        const auto useKey = clipUseKey (clip, contentHash);
        // Numbers the clips that share a key, starting at 1: two clips with the key "notes:n7"
        // become ordinals 1 and 2, so key and ordinal together tell them apart within the project.
        const int ordinal = ++writer.useKeyCounters[useKey];
        // useKey ends with this block, before the row runs, so it is bound as a copy. contentHash
        // lives to the end of the function and can be bound without one.
        row.bindString (useKey).bindInt (ordinal).bindKeptString (contentHash);
    }
    else
    {
        row.bindNull().bindNull().bindNull();
    }

    // The list order is the column order of the clips statement; moving an entry would store texts
    // in the wrong columns without an error.
    for (const auto* text : {&clip.name, &clip.color, &clip.comment, &clip.time, &clip.duration, &clip.playStart,
                             &clip.playStop, &clip.loopStart, &clip.loopEnd, &clip.timeUnit, &clip.contentTimeUnit,
                             &clip.fadeTimeUnit, &clip.fadeInTime, &clip.fadeOutTime, &clip.enable, &clip.unsupported})
        row.bindKeptOptionalString (*text);

    if (!row.run())
        return row.firstError;

    // Read before points, curves or contents are inserted, as each of those inserts moves the last
    // row id on.
    const auto clipId = writer.connection.lastInsertRowId();
    ++writer.result.clipsWritten;
    if (outer)
        writer.outerClipIds.push_back (clipId);

    const auto bindPoint = [&] (RowWriter& row, std::size_t index)
    {
        const auto& point = clip.points[index];
        row.bindInt (clipId)
            .bindInt ((juce::int64)index)
            .bindKeptString (point.time)
            .bindKeptString (point.value)
            .bindKeptOptionalString (point.interpolation)
            .bindKeptOptionalString (point.unit);
    };
    if (!clip.points.empty() && !statements.clipPoints.write (clip.points.size(), bindPoint))
        return statements.clipPoints.firstError();

    // Each curve is one row with all its points in a packet; a curve that cannot be encoded ends
    // the store instead of being left out.
    for (std::size_t index = 0; index < clip.curves.size(); ++index)
    {
        auto& curves = statements.clipCurves();
        const auto& curve = clip.curves[index];
        std::vector<std::uint8_t> pack;
        if (const auto error = encodeCurvePacket (curve.points, pack); !error.empty())
            return "Clip-Kurve nicht verpackbar: " + utf8 (error);
        curves.bindInt (clipId)
            .bindInt ((juce::int64)index)
            .bindString (curve.expression)
            .bindOptionalString (curve.channel)
            .bindOptionalString (curve.controller)
            .bindOptionalString (curve.key)
            .bindOptionalString (curve.unit)
            .bindBlob (pack);
        if (!curves.run())
            return curves.firstError;
    }

    if (auto error = writeClipContents (writer, statements, clip, clipId); error.isNotEmpty())
        return error;

    // Passes the track down: below an outer clip on track row 12, inner clips at every depth are
    // stored with 12 and with the row id of the clip directly around them as parent.
    for (const auto& inner : clip.innerClips)
        if (auto error = writeClipTree (writer, statements, inner, clipId, trackId); error.isNotEmpty())
            return error;

    return outer ? writeClipAnalysisRow (writer, statements, clipId) : juce::String();
}

// Writes one row per content, followed by its warps. Audio contents first get their sample's row
// id and notes contents their packs, so a failure in either leaves that content's row unwritten.
juce::String writeClipContents (ImportWriter& writer, ImportStatements& statements, const Clip& clip,
                                juce::int64 clipRowId)
{
    for (std::size_t index = 0; index < clip.contents.size(); ++index)
    {
        auto& row = statements.contents();
        const auto& content = clip.contents[index];

        // Only audio names a sample; a content of any other kind gets none (NULL, never a row id of 0).
        std::optional<std::int64_t> sampleId;
        if (content.kind == ContentKind::audio)
        {
            juce::int64 id = 0;
            if (auto error =
                    sampleKeyFor (writer, statements.samples(), content.filePath, content.external, std::nullopt, id);
                error.isNotEmpty())
                return error;
            sampleId = id;
        }

        ContentPacks own;
        const ContentPacks* packs = nullptr;
        if (content.kind == ContentKind::notes)
        {
            // The position in the prepared list counts notes contents across the whole project,
            // not within the clip: a clip's own come before those of its inner clips. Skipping a
            // notes content without advancing it would give every later one the wrong pack.
            packs = writer.encoded != nullptr ? &writer.encoded->notesContents[writer.notesContentsPacked]
                                              : &(own = encodeContentPacks (content));
            ++writer.notesContentsPacked;
            if (packs->error.isNotEmpty())
                return packs->error;
        }

        row.bindInt (writer.projectId)
            .bindInt (clipRowId)
            .bindInt ((juce::int64)index)
            .bindKeptOptionalString (content.id)
            .bindString (contentKindName (content.kind));

        // Both branches bind the same ten columns: notes fill the first three and leave seven
        // NULL, other kinds leave three NULL and fill the sample id and six audio texts. A new
        // column must be bound in both.
        if (content.kind == ContentKind::notes)
        {
            row.bindKeptBlob (packs->notes).bindInt ((juce::int64)content.notes.size());
            // A content without expressions stores NULL and not an empty blob.
            if (packs->expressions.empty())
                row.bindNull();
            else
                row.bindKeptBlob (packs->expressions);
            for (int i = 0; i < 7; ++i)
                row.bindNull();
        }
        else
        {
            row.bindNull().bindNull().bindNull();
            row.bindOptionalInt (sampleId);
            row.bindKeptOptionalString (content.audioDuration)
                .bindKeptOptionalString (content.audioChannels)
                .bindKeptOptionalString (content.audioSampleRate)
                .bindKeptOptionalString (content.audioAlgorithm)
                .bindKeptOptionalString (content.warpTimeUnit)
                .bindKeptOptionalString (content.warpContentTimeUnit);
        }

        if (!row.run())
            return row.firstError;

        // The warps refer to this id, so it is kept before they are inserted.
        const auto contentId = writer.connection.lastInsertRowId();
        ++writer.result.contentsWritten;

        const auto bindWarp = [&] (RowWriter& warps, std::size_t w)
        {
            const auto& warp = content.warps[w];
            warps.bindInt (contentId)
                .bindInt ((juce::int64)w)
                .bindKeptString (warp.time)
                .bindKeptString (warp.contentTime);
        };
        if (!content.warps.empty() && !statements.contentWarps.write (content.warps.size(), bindWarp))
            return statements.contentWarps.firstError();
    }
    return {};
}

// Reserves the next analysis record for an outer clip and notes its row id, without writing
// anything yet; writeClipAnalysisRows stores them all together later. Records belong to clips by
// position alone. With 3 records and 4 outer clips the fourth call finds none left and reports it,
// while a model with no records at all is accepted.
juce::String writeClipAnalysisRow (ImportWriter& writer, ImportStatements&, juce::int64 clipRowId)
{
    const auto& rows = writer.project.clipAnalyses;
    if (rows.empty())
        return {};
    if (writer.analysisRowsUsed >= rows.size())
        return "Zu wenige Analysezeilen: " + decimal (rows.size()) + " fuer mehr aeussere Clips";

    const auto index = writer.analysisRowsUsed++;
    writer.analysisClipIds.push_back (clipRowId);
    // One pack is added per reserved record, so ownAnalysisPacks and the records share the same
    // index.
    if (writer.encoded == nullptr)
        writer.ownAnalysisPacks.push_back (encodeAnalysisPacks (rows[index]));
    return analysisPacksOf (writer, index).error;
}

// Returns a reference whose bytes are later bound without a copy, so ownAnalysisPacks must not
// grow while the rows are being written.
const AnalysisPacks& analysisPacksOf (const ImportWriter& writer, std::size_t index)
{
    return writer.encoded != nullptr ? writer.encoded->analyses[index] : writer.ownAnalysisPacks[index];
}

// Writes two tables from the reserved records, analysis and then similarity, where clipIds[index],
// rows[index] and the packs of the same index belong together. The 18 and the 5 passed below are
// the values bound per row and must follow changes to the two binders.
juce::String writeClipAnalysisRows (ImportWriter& writer)
{
    const auto& rows = writer.project.clipAnalyses;
    const auto& clipIds = writer.analysisClipIds;
    const auto bindAnalysis = [&] (RowWriter& row, std::size_t index)
    {
        const auto& analysis = rows[index];
        const auto& packs = analysisPacksOf (writer, index);
        row.bindInt (clipIds[index]);
        bindValueOrReason (row, analysis.noteCount);

        // The pitch range is stored whole or not at all: if only one end is known, both columns
        // are NULL. The reason is then that of the unknown end, or of the low end when both are
        // unknown.
        if (analysis.pitchLow.known && analysis.pitchHigh.known)
            row.bindInt (analysis.pitchLow.value).bindInt (analysis.pitchHigh.value).bindNull();
        else
            row.bindNull().bindNull().bindKeptString (analysis.pitchLow.known ? analysis.pitchHigh.reason
                                                                              : analysis.pitchLow.reason);

        bindValueOrReason (row, analysis.key);
        bindValueOrReason (row, analysis.fingerprint);
        bindValueOrReason (row, analysis.usedTicks);

        if (analysis.usedNotes.ok)
            row.bindKeptBlob (packs.usedNotes).bindNull();
        else
            row.bindNull().bindKeptString (analysis.usedNotes.reason);

        if (analysis.usedExpressions.known)
            row.bindKeptBlob (packs.usedExpressions).bindNull();
        else
            row.bindNull().bindKeptString (analysis.usedExpressions.reason);

        bindValueOrReason (row, analysis.keyFits);
    };
    if (auto error = writeRowsInSmallGroups (writer.connection, clipAnalysisInsertHead, 18, clipIds.size(), bindAnalysis);
        error.isNotEmpty())
        return error;

    const auto bindSimilarity = [&] (RowWriter& row, std::size_t index)
    {
        const auto& analysis = rows[index];
        const auto& packs = analysisPacksOf (writer, index);
        row.bindInt (clipIds[index]);
        // The three similarity texts share one reason, so they are either all present or all NULL.
        if (analysis.similarity.known)
            row.bindKeptString (packs.melody).bindKeptString (packs.rhythm).bindKeptString (packs.chord).bindNull();
        else
            row.bindNull().bindNull().bindNull().bindKeptString (analysis.similarity.reason);
    };
    return writeRowsInSmallGroups (writer.connection, clipSimilarityInsertHead, 5, clipIds.size(), bindSimilarity);
}

// Stores every sample reference of the project, whether or not its file was found; only the link
// to a sample row depends on the state.
juce::String writeSampleRefs (ImportWriter& writer, ImportStatements& statements)
{
    for (const auto& ref : writer.project.sampleRefs)
    {
        auto& row = statements.sampleRefs();
        row.bindInt (writer.projectId);
        // Only these two states may link to a sample. For another state, or a resolved path
        // without an entry in sampleIds, the link is NULL and the paths and evidence remain in the
        // row as text.
        const bool found = ref.state == "gefunden_bestaetigt" || ref.state == "gefunden_weicht_ab";
        const auto sample = found ? writer.sampleIds.find (ref.resolvedPath) : writer.sampleIds.end();
        if (sample != writer.sampleIds.end())
            row.bindInt (sample->second);
        else
            row.bindNull();
        row.bindString (ref.state)
            .bindOptionalString (ref.originalPath)
            .bindString (ref.resolvedPath)
            .bindString (ref.evidence)
            .bindOptionalString (ref.originalSize)
            .bindOptionalString (ref.searchSize)
            .bindOptionalString (ref.originalCrc)
            .bindOptionalString (ref.searchCrc)
            .bindOptionalString (ref.lastModified)
            .bindString (ref.projectRoot);
        if (!row.run())
            return row.firstError;
    }
    return {};
}

// Hands over the row ids of the outer clips in the order they were written, so it must run after
// all clip trees.
juce::String writeMissingSamples (ImportWriter& writer)
{
    return writeMissingSampleRows (writer.connection, writer.projectId, writer.uid, writer.project.missingSamples,
                                   writer.outerClipIds);
}

} // namespace sarnik
