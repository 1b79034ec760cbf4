#pragma once

// The files of a project folder's listing found by name, exactly or ignoring
// case, in listing order: the search of an import for the audio files its
// project names, made over one listing (the scan's, or the import's own)
// instead of a walk of the folder per reference.

#include "Core/Readers/Common/ImportPipeline.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace sarnik
{

class FolderFileNames
{
public:
    FolderFileNames() = default;

    /** Keeps a pointer to the listing, which must outlive the index. */
    explicit FolderFileNames (const ProjectFolderFiles& listing);

    /** The files whose name is exactly the name, in listing order. */
    std::vector<juce::File> named (const juce::String& name) const;

    /** The files whose name is the name ignoring case, in listing order. */
    std::vector<juce::File> namedIgnoringCase (const juce::String& name) const;

private:
    std::vector<juce::File> at (const std::multimap<juce::String, std::size_t>& map, const juce::String& key) const;

    const ProjectFolderFiles* files = nullptr;
    std::multimap<juce::String, std::size_t> byName;
    std::multimap<juce::String, std::size_t> byLowerName;
};

} // namespace sarnik
