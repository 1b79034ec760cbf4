#pragma once

// The files of a folder as an import searches them for the audio files a
// project names: listed once per import (not once per reference), hidden
// files included, links to folders followed but never into a folder already
// seen, and the listing cut after a bound of entries, so that a project in a
// vast tree neither runs long nor holds much. Files are found by name, exactly
// or ignoring case, in listing order.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace sarnik
{

class FolderListing
{
public:
    /** Most entries (files and folders) one listing visits. */
    static constexpr std::size_t defaultMaxEntries = 100000;

    /** An empty listing. */
    FolderListing() = default;

    /** The files of the folder, and of all its subfolders when recursive;
        nothing for a folder that is not there. */
    FolderListing (const juce::File& folder, bool recursive, std::size_t maxEntries = defaultMaxEntries);

    const std::vector<juce::File>& files() const { return listed; }

    /** The listing stopped at its bound. */
    bool truncated() const { return cut; }

    /** The files whose name is exactly the name, in listing order. */
    std::vector<const juce::File*> named (const juce::String& name) const;

    /** The files whose name is the name ignoring case, in listing order. */
    std::vector<const juce::File*> namedIgnoringCase (const juce::String& name) const;

private:
    std::vector<juce::File> listed;
    bool cut = false;
    std::multimap<juce::String, std::size_t> byName;
    std::multimap<juce::String, std::size_t> byLowerName;
};

} // namespace sarnik
