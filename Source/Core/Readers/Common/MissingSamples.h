#pragma once

// The sample lists an import wrapper completes after the common reader: which
// referenced sample files are missing on this computer, with the outer clips
// that use them, under the lookup keys the file resolver gathered. Nothing
// here throws for bad input.

#include "Core/Readers/Common/FileReferences.h"
#include "Core/Model/Project.h"
#include "Core/Analysis/Music/SharedImport.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** One sample file as addReferencedSamples receives it. */
struct ReferencedSampleFile
{
    /** Where the clip that uses the file lies. */
    std::optional<ClipLocation> clip;
    /** The file on this computer; the empty file for a path of another system. */
    juce::File file;
    /** How many candidates the sample folders offered. */
    std::optional<std::int32_t> folderMatches;
    /** The resolver's label of the reference. */
    std::string lookupPath;
    std::string lookupSize;
    std::string lookupScope;
    /** The user's choice whose chosen file is gone. */
    std::optional<std::int64_t> choiceId;
    /** Counts as missing even when the file exists. */
    bool countMissing = false;
    /** The path when it is absolute on another system (a macOS path on
        Windows, a drive-letter path elsewhere); empty otherwise. */
    std::string posixPath;
};

/** A record for every reference whose path is absolute here or on another
    system, with the lookup keys and cached answers of the resolver (which is
    not asked anew). Relative references are skipped. */
std::vector<ReferencedSampleFile> collectSampleFiles (const std::vector<SampleReference>& references,
                                                      const FileResolver& resolver);

/** Records the missing files in missingSamples, each expected path once, with
    the outer clips that use them. Nothing is done unless the project folder is
    a readable folder (a project on an unreachable drive records nothing). Two
    references of one file under different lookup keys leave the entry with an
    empty lookup path and size and the scope "-". */
void addReferencedSamples (Project& project, const std::vector<ReferencedSampleFile>& files,
                           const juce::File& projectFolder);

/** The index of the only outer clip at the location: by slot for a location
    with a slot text, else by track and time among the arrangement clips. */
std::optional<std::size_t> findClipOfSample (const Project& project, const ReferencedSampleFile& file);

/** The text after the last "/" or "\"; the whole text when it has neither. */
std::string fileNameOfPath (std::string_view path);

} // namespace sarnik
