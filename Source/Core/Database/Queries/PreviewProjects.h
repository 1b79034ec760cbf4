#pragma once

// The projects and tracks of the plugin sound list: what a plugin preview of a
// track reads about where the track came from and which instrument plays it.

#include "Core/Database/Queries/ExportInstrumentChoice.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One track (or clip) of a project that uses the instrument. */
struct PreviewItem
{
    /** The item key by which views, status texts and cached files name a preview. */
    std::int64_t trackId = 0;
    /** 0: the whole track. */
    std::int64_t clipId = 0;
    /** The track's own id inside its workstation's file. */
    std::string trackKey;
    std::optional<std::int32_t> slot;
    /** "Track NUMBER" when the track has no name. */
    std::string trackName;
    std::int64_t noteCount = 0;
    bool notesOnlyOutsideArrangement = false;
    /** The instrument can be told apart in the project file; only such items are previewed. */
    bool matchable = false;
    /** Why not matchable, e.g. "Cannot be matched to the file". */
    std::string reason;
    ExportInstrumentChoice instrument;
};

/** One project that uses the instrument, with its tracks. */
struct PreviewProject
{
    std::int64_t projectId = 0;
    /** User name, else title, else file name without extension. */
    std::string displayName;
    std::string path;
    std::string sourceFormat;
    /** SHA-256 of the project file, 64 lowercase hex digits. */
    std::string sourceChecksum;
    int deviceCount = 0;
    bool tempoUnknown = false;
    std::vector<PreviewItem> items;
};

} // namespace sarnik
