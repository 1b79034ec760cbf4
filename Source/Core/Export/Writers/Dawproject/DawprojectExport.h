#pragma once

// One export timeline written as a DAWproject file: a zip archive of
// project.xml, metadata.xml and the samples that travel with the project.
// The file is built whole in memory, written under a temporary name beside
// the target and then moved into place; an existing target is never replaced.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/ProjectWriteResult.h"
#include "Core/Export/Writers/Dawproject/DawprojectArchive.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace sarnik
{

/** Writes the file. externalSamples: samples are referenced by their absolute
    paths instead of being stored in the archive. zipThreshold: the content
    size from which the archive takes the Zip64 form. */
ProjectWriteResult writeDawprojectExport (const ExportTimeline& timeline, const juce::File& target,
                                          bool externalSamples,
                                          std::int64_t zipThreshold = dawprojectZipThreshold);

} // namespace sarnik
