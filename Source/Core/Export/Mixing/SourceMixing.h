#pragma once

// What a stored project's mixer holds beyond the library's model: which track
// is the main output and which are returns, the sends into the returns with
// their routing, the
// automation of the tracks' volume, pan and mute and of their plugins'
// parameters, the static values that the
// import gave up beside such automation, and the gain and pan of audio clips.
// The export reads them again from the source file, only when it is still the
// file that was imported, and lays them onto the export timeline. Track keys
// and clip times are the texts the format's reader gives the same tracks and
// clips, so that both meet.

#include "Core/Export/ExportTimeline.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Model/Project.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct SourceTrackMixing
{
    /** The track's id as the reader stores it. */
    std::string key;
    /** The track's name in the source, for what is reported. */
    std::string name;
    /** "master", "effect" or empty, as ExportTrack::role. */
    std::string role;
    std::vector<ExportSend> sends;
    std::vector<ExportAutomation> automation;
    /** The static values where the library keeps none because they are automated. */
    std::optional<double> volume;
    std::optional<double> pan;
    /** The mute and solo of a main output that the library keeps no track for; absent when the source
        does not say. */
    std::optional<bool> muted;
    std::optional<bool> soloed;
};

struct SourceClipMixing
{
    std::string trackKey;
    /** The clip's time text as the reader stores it. */
    std::string time;
    std::optional<double> gain;
    std::optional<double> pan;
};

struct SourceMixing
{
    std::vector<SourceTrackMixing> tracks;
    std::vector<SourceClipMixing> clips;
    /** What the source holds but cannot be carried, such as automation in a form the export cannot place. */
    ExportOmissions omissions;
};

/** The formats whose source files hold such facts: "ableton", "dawproject", "reaper". */
bool formatHasSourceMixing (const std::string& sourceFormat);

/** The facts of one source file's bytes; empty when they cannot be read. */
SourceMixing abletonSourceMixing (const std::uint8_t* bytes, std::size_t size);
/** The same facts from the set's document. */
SourceMixing abletonSourceMixingOf (const XmlNode& root);
SourceMixing dawprojectSourceMixing (const std::uint8_t* bytes, std::size_t size);
SourceMixing reaperSourceMixing (const std::uint8_t* bytes, std::size_t size);

/** The facts of the project's source file; none when the format holds none or
    the file is not the one that was imported. */
std::optional<SourceMixing> readSourceMixing (const Project& project);

/** Lays the facts onto the timeline's tracks (by key) and audio sections (by
    their clip's track and time), then appends their omissions. A track's volume
    and pan stay as they are when the library has them. */
void applySourceMixing (const Project& project, const SourceMixing& mixing, ExportTimeline& timeline);

/** readSourceMixing and applySourceMixing for an export; a source that can no
    longer be read gives one notice. */
void transferMixingForExport (const Project& project, ExportTimeline& timeline);

/** transferPluginStatesForExport, then transferMixingForExport; a Live set is
    unpacked and parsed once for both, as it is the longest step of a long set's export. */
void transferSourceForExport (const Project& project, ExportTimeline& timeline);

/** What a Live set's source gives both transfers; none where the file is not
    the one that was imported. */
struct AbletonSourceFacts
{
    std::optional<std::vector<PluginStateRecord>> records;
    std::optional<SourceMixing> mixing;
};

/** Reads the facts from the file; needs only the project's path and checksum,
    so that an export can read them while it loads the rest from the library. */
AbletonSourceFacts readAbletonSourceFacts (const Project& project);

/** transferSourceForExport of a Live set with its facts read before. */
void transferAbletonSourceForExport (const Project& project, ExportTimeline& timeline, AbletonSourceFacts facts);

} // namespace sarnik
