#pragma once

// A parsed REAPER project as the DAWproject-form document: tracks with their
// folder nesting and channels, the items as clips (MIDI clips complete with
// notes and curves, audio clips still without their file), markers, tempo and
// time signature, and the findings of what could not be taken over. Audio
// clips leave one job each, through which the import finds their files and
// convertReaperAudio completes them.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/AudioHeader.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Reaper/ReaperMidi.h"
#include "Core/Readers/Reaper/ReaperFile.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One audio clip of the document and what its file is looked for by. */
struct ReaperAudioJob
{
    /** Where the file may lie; empty when the clip has a reason. */
    std::vector<std::string> candidates;
    /** The source's FILE token 0 as written. */
    std::string fileText;
    /** The track's Clips element among the arrangement's Lanes children. */
    std::int64_t laneIndex = 0;
    /** The clip among the Clips element's children. */
    std::int64_t clipIndex = 0;
    /** The item's length, seconds. */
    double length = 0.0;
    /** The take's offset into the file, seconds. */
    double sourceOffset = 0.0;
    double playRate = 1.0;
    bool loop = false;
    /** Why the clip gets no audio: "SECTION", "Dehnmarken", "Tonhoehe
        verschoben", "keine Audio-Endung" or "Dateipfad fehlt"; empty when the
        file is to be looked for. */
    std::string reason;
};

struct ReaperConversion
{
    /** The Project element; absent when the conversion stopped. */
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
    /** One per audio clip, in document order. */
    std::vector<ReaperAudioJob> audioJobs;
    /** Why the conversion stopped; empty otherwise. */
    std::string error;

    /** Appends the finding when the count is above 0; an empty detail becomes the count. */
    void addFinding (const std::string& code, std::int64_t count, const std::string& detail);
};

/** Deepest folder nesting taken over; deeper folders flatten the tracks. */
constexpr std::size_t reaperMaxFolderDepth = 100;

/** The conversion of the project; the folder (with "/" separators) serves
    only the audio candidates. */
ReaperConversion convertReaperProject (const ReaperProject& project, const std::string& folder);

/** The track's MAINSEND token 0 is "1". */
bool sendsToParent (const ReaperNode& track);

/** What one item needs of the track and the conversion. */
struct ReaperItemContext
{
    const ReaperProject& project;
    /** The track's FREEMODE is 2. */
    bool fixedLanes = false;
    const ReaperNode* laneSolo = nullptr;
    /** Clips elements written for earlier tracks. */
    std::int64_t lanesBefore = 0;
    /** Clips already in this track's list. */
    std::int64_t clipsBefore = 0;
    const std::map<std::string, ReaperMidiSource>& pool;
    std::map<std::string, std::int64_t>& counts;
    std::map<std::string, std::int64_t>& unreadTypes;
    std::vector<ReaperAudioJob>& jobs;
    const std::string& folder;
    /** Set when a number fault stops the whole conversion. */
    std::string& error;
};

/** The clip of one ITEM block, or none when the item is dropped (counted) or
    the conversion stops (the context's error is set). */
std::optional<XmlNode> convertReaperItem (const ReaperNode& item, ReaperItemContext& context);

/** What the import found for one audio job. */
struct ResolvedAudioFile
{
    /** With "/" separators; empty when nothing was found or the job has a reason. */
    std::string path;
    AudioHeader header;
    bool headerRead = false;
};

/** Gives the audio clips of the document their Audio (or Warps) content from
    the resolved files, one per job, and appends "reaper_audio_ohne_tonquelle"
    for the clips left without. A text that is not empty means the jobs do not
    match the document. */
std::string convertReaperAudio (const std::vector<ReaperAudioJob>& jobs, const std::vector<ResolvedAudioFile>& files,
                                ReaperConversion& conversion, std::vector<ImportFinding>& findings);

} // namespace sarnik
