#pragma once

// The prepared INSERT of every table the import writer fills, prepared once
// per store and re-bound for every row. A statement that cannot be prepared
// keeps the connection's error as its writer's first error, which surfaces at
// its first row (a store that writes no such row never meets it). The tables
// written per point (clip points, warps, tempo changes) take their rows in
// groups of pointRowsPerStatement through one statement.

#include "Core/Database/RowWriter.h"
#include "Core/Database/SarnikDatabase.h"

#include <memory>

namespace sarnik
{

struct ImportStatements
{
    ImportStatements (SarnikDatabase& connection, int pointRowsPerStatement);

    RowWriter tracks;
    RowWriter channels;
    RowWriter scenes;
    RowWriter clips;
    RowGroupWriter clipPoints;
    RowWriter clipCurves;
    RowWriter contents;
    RowGroupWriter contentWarps;
    RowWriter samples;
    RowWriter markers;
    RowGroupWriter tempoChanges;
    RowWriter tempoPack;
    RowWriter notCaptured;
    RowWriter sampleRefs;
    RowWriter clipAnalysis;
    RowWriter clipSimilarity;

    JUCE_DECLARE_NON_COPYABLE (ImportStatements)
};

std::unique_ptr<ImportStatements> prepareImportStatements (SarnikDatabase& connection, int pointRowsPerStatement);

} // namespace sarnik
