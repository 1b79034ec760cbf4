#pragma once

// The INSERT of every table the import writer fills, prepared at its first
// row in a store and re-bound for every later row: a store prepares only the
// statements of the rows it writes. A statement that cannot be prepared keeps
// the connection's error as its writer's first error, which surfaces at that
// row. The tables written per point (clip points, warps, tempo changes) take
// their rows in groups of pointRowsPerStatement through one statement.

#include "Core/Database/RowWriter.h"
#include "Core/Database/SarnikDatabase.h"

#include <memory>

namespace sarnik
{

/** A statement prepared at its first row; the text must outlive it. */
class PreparedOnUse
{
public:
    PreparedOnUse (SarnikDatabase& database, const char* text) : db (database), sql (text) {}
    RowWriter& operator()();

private:
    SarnikDatabase& db;
    const char* sql;
    std::unique_ptr<RowWriter> writer;
};

struct ImportStatements
{
    ImportStatements (SarnikDatabase& connection, int pointRowsPerStatement);

    PreparedOnUse tracks;
    PreparedOnUse channels;
    PreparedOnUse scenes;
    PreparedOnUse clips;
    RowGroupWriter clipPoints;
    PreparedOnUse clipCurves;
    PreparedOnUse contents;
    RowGroupWriter contentWarps;
    PreparedOnUse samples;
    RowGroupWriter tempoChanges;
    PreparedOnUse tempoPack;
    PreparedOnUse notCaptured;
    PreparedOnUse sampleRefs;

    JUCE_DECLARE_NON_COPYABLE (ImportStatements)
};

/** The INSERTs up to their VALUES of the tables whose rows the import writer
    stores in small groups (writeRowsInSmallGroups). */
inline constexpr const char* markersInsertHead = "INSERT INTO markers (project_id, position, time, name, color, comment)";
inline constexpr const char* clipAnalysisInsertHead =
    "INSERT INTO clip_analysis (clip_id, note_count, note_count_reason, pitch_low, pitch_high, pitch_reason, key, "
    "key_reason, fingerprint, fingerprint_reason, used_ticks, used_reason, used_notes, used_notes_reason, "
    "used_expressions, used_expressions_reason, key_fits, key_fits_reason)";
inline constexpr const char* clipSimilarityInsertHead =
    "INSERT INTO clip_similarity_features (clip_id, melody, rhythm, chord, similarity_reason)";

std::unique_ptr<ImportStatements> prepareImportStatements (SarnikDatabase& connection, int pointRowsPerStatement);

} // namespace sarnik
