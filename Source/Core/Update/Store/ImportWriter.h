#pragma once

// The import writer: turns one project model into the rows of the library.
// It only inserts (an older import of the same file was deleted as a whole
// before), links rows by the row ids it has just written, gives every outer
// clip its use key and ordinal (the address under which the user's clip data
// finds the clip again after a re-read), and refuses a model whose cross
// references do not resolve, with a German message that ends the store.
//
// `ImportWriter` is the working record of one store, built on the stack of
// storeScannedProject and passed to every step; all its maps compare their
// text keys byte for byte.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/Project.h"
#include "Core/Update/Store/ProjectStore.h"
#include "Core/Update/Store/StoreEncoding.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct ImportStatements;

/** Rows per INSERT for clip points, warps and tempo changes: past about 32 a
    larger group saves little more per row. */
constexpr int defaultPointRowsPerStatement = 64;

struct ImportWriter
{
    /** Takes the import time once, from the system clock. */
    ImportWriter (SarnikDatabase& connection, const Project& project, ProjectWriter::Result& result);

    SarnikDatabase& connection;
    const Project& project;
    ProjectWriter::Result& result;
    /** Milliseconds since 1970: imported_at, attempted_at, computed_at and orphaned_at of this store. */
    juce::int64 importedAt = 0;
    /** The new projects row, set by insertProjectRow. */
    juce::int64 projectId = 0;
    /** UTF-8. */
    std::string uid;
    std::map<std::string, juce::int64> trackIds;
    std::map<std::string, juce::int64> sceneIds;
    /** Sample path to samples row id. */
    std::map<std::string, juce::int64> sampleIds;
    /** Track daw id to the next arrangement_index on that track. */
    std::map<std::string, juce::int64> arrangementCounters;
    /** Use key to the number of outer clips that already carry it. */
    std::map<std::string, int> useKeyCounters;
    /** Samples written with an "emb:" key, in writing order. */
    std::vector<std::string> embeddedSamplePaths;
    /** Clip analysis rows of the project consumed so far. */
    std::size_t analysisRowsUsed = 0;
    /** The outer clip of each consumed analysis row, and the row's packets when the
        store makes them itself; the rows are written after the clips, in groups. */
    std::vector<juce::int64> analysisClipIds;
    std::vector<AnalysisPacks> ownAnalysisPacks;
    /** Row ids of the outer clips in writing order. */
    std::vector<juce::int64> outerClipIds;
    /** The packets, texts and hashes done before the store, fitting the project
        (StoreEncoding::fits); null when the store does them itself. */
    const StoreEncoding* encoded = nullptr;
    /** Outer clips and notes contents whose encoding the store has taken so far. */
    std::size_t outerClipsHashed = 0;
    std::size_t notesContentsPacked = 0;
    /** Rows per INSERT for the tables written per point; 1 writes them row by row, to the same rows. */
    int pointRowsPerStatement = defaultPointRowsPerStatement;

    JUCE_DECLARE_NON_COPYABLE (ImportWriter)
};

/** Writes tracks, channels, scenes, the clip tree, instrument samples,
    devices, markers, tempo changes, left-out parts, sample references,
    missing samples and the analysis rows (Core/Database/AnalysisRows.h), in
    this order; the first error ends it. The projects row must exist. */
juce::String writeProjectModel (ImportWriter& writer);

/** Writes one clip with its points, curves, contents and inner clips (depth
    first), and for an outer clip its analysis row after its inner clips. An
    outer clip finds its own track; inner clips take the parent's. Ids that are
    not positive count as none. */
juce::String writeClipTree (ImportWriter& writer, ImportStatements& statements, const Clip& clip,
                            juce::int64 parentClipId, juce::int64 trackRowId);

/** The name_key stored with a device: its plugin id for format "builtin",
    else the name key of its name (ASCII letters lowered, blanks trimmed and
    inner runs folded into one space, then the bundle suffixes ".component",
    ".vst3", ".vst", ".dll", ".clap", "(x64)", "_x64" and " x64" cut from the
    end with the blanks before them, pass after pass until none applies; a
    name that equals a suffix keeps it). */
std::string storedNameKey (const ProjectDevice& device);

/** The use key of an outer clip: "slot:" + the slot of a scene clip, else
    "notes:" or "audio:" + the first daw id of a content of that kind (own
    contents first, then inner clips depth first), else "hash:" + the track's
    daw id + ":" + the content hash. */
std::string clipUseKey (const Clip& clip, const std::string& contentHash);

/** The daw id of the first content of the kind whose id is
    present and not empty, searching the clip's contents, then its inner clips
    depth first. */
std::optional<std::string> firstContentDawId (const Clip& clip, ContentKind kind);

juce::String writeClipContents (ImportWriter& writer, ImportStatements& statements, const Clip& clip,
                                juce::int64 clipRowId);

/** Pairs the next unused clip analysis row of the project with the outer
    clip and makes its packets, whose failure ends the store here; takes
    nothing when the project has no analysis rows at all. */
juce::String writeClipAnalysisRow (ImportWriter& writer, ImportStatements& statements, juce::int64 clipRowId);

/** The packets of the index-th analysis row taken. */
const AnalysisPacks& analysisPacksOf (const ImportWriter& writer, std::size_t index);

/** Writes the clip_analysis and clip_similarity_features rows of every analysis
    row taken, in the order taken. */
juce::String writeClipAnalysisRows (ImportWriter& writer);

juce::String writeSampleRefs (ImportWriter& writer, ImportStatements& statements);

/** The missing samples with one use row per outer clip that uses each. */
juce::String writeMissingSamples (ImportWriter& writer);

} // namespace sarnik
