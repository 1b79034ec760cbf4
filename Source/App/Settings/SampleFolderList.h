#pragma once

// The list of sample folders as the Samples settings page keeps it: its own copy
// of "sample_folders", taken when the page is made and stored whole at every
// change. Folders that cannot be reached stay listed; only their row says so.
// Message thread only.

#include "Core/Database/AppConfig.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace sarnik
{
/** One row of the list as it shows now. */
struct SampleFolderRow
{
    juce::String path;
    /** Empty while the folder is an existing directory. */
    juce::String note;
};

class SampleFolderList
{
public:
    /** Reads the folders from the settings, which must outlive the list. */
    explicit SampleFolderList (AppConfig& settings);

    const juce::Array<juce::File>& folders() const { return list; }

    /** The rows, each folder tested for reachability now. */
    std::vector<SampleFolderRow> rows() const;

    /** Appends the picked items in order: each must be an existing folder not listed yet
        (full paths compared without regard to case); after each append the whole list
        is stored and `appended` is called. Returns how many were appended. */
    int addPicked (const juce::Array<juce::File>& picked, const std::function<void()>& appended);

    /** Removes the first listed folder equal to it without regard to case and stores the
        list; false (and nothing stored) when it is not listed. */
    bool remove (const juce::File& folder);

    /** Where the folder chooser opens: the last listed folder, else the user's Music folder. */
    juce::File chooserStart() const;

    static bool samePath (const juce::File& a, const juce::File& b);
    static juce::String unreachableNote();
    /** "Projects to read again: COUNT", COUNT "unknown" without a count. */
    static juce::String projectsText (std::optional<int> count);
    /** The search may start when allowed and the count is unknown or above 0. */
    static bool searchEnabled (std::optional<int> count, bool searchAllowed);

private:
    void store();

    AppConfig& settings;
    juce::Array<juce::File> list;
};
} // namespace sarnik
