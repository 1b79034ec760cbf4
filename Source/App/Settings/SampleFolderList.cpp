/*
 * Keeps an ordered list of sample folders in memory and writes it to the settings at each change.
 * The list is read once in the constructor, and later changes made elsewhere to the setting are
 * not picked up; the next store overwrites them. addPicked and remove both use samePath to decide
 * what counts as the same folder.
 */
#include "App/Settings/SampleFolderList.h"

#include <algorithm>

namespace sarnik
{
SampleFolderList::SampleFolderList (AppConfig& appConfig) : settings (appConfig), list (appConfig.sampleFolders()) {}

std::vector<SampleFolderRow> SampleFolderList::rows() const
{
    std::vector<SampleFolderRow> result;
    for (const auto& folder : list)
        result.push_back ({folder.getFullPathName(), folder.isDirectory() ? juce::String() : unreachableNote()});
    return result;
}

bool SampleFolderList::samePath (const juce::File& a, const juce::File& b)
{
    // Only the text of the full paths is compared, so "/a/Kick" and "/a/kick" are one entry.
    return a.getFullPathName().toUpperCase() == b.getFullPathName().toUpperCase();
}

int SampleFolderList::addPicked (const juce::Array<juce::File>& picked, const std::function<void()>& appended)
{
    int added = 0;
    for (const auto& item : picked)
    {
        // Files, and folders gone between the pick and now, are skipped without a word.
        if (!item.isDirectory())
            continue;
        // The list already holds the items appended earlier in this loop, so a folder picked twice
        // is added once.
        if (std::any_of (list.begin(), list.end(), [&] (const juce::File& f) { return samePath (f, item); }))
            continue;
        list.add (item);
        // Stored before the callback, which therefore finds the settings up to date.
        store();
        ++added;
        if (appended)
            appended();
    }
    return added;
}

bool SampleFolderList::remove (const juce::File& folder)
{
    for (int i = 0; i < list.size(); ++i)
        if (samePath (list.getReference (i), folder))
        {
            // The index is not used after the removal, as the method returns at once.
            list.remove (i);
            store();
            return true;
        }
    return false;
}

juce::File SampleFolderList::chooserStart() const
{
    if (!list.isEmpty())
        return list.getLast();
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

juce::String SampleFolderList::unreachableNote()
{
    return TRANS ("Not reachable right now. Kept in the list.");
}

juce::String SampleFolderList::projectsText (std::optional<int> count)
{
    return TRANS ("Projects to read again: COUNT").replace ("COUNT", count ? juce::String (*count) : TRANS ("unknown"));
}

bool SampleFolderList::searchEnabled (std::optional<int> count, bool searchAllowed)
{
    // Without a count there may be work to do, so only a known count of 0 or less disables the
    // search.
    return searchAllowed && (!count || *count > 0);
}

void SampleFolderList::store()
{
    settings.setSampleFolders (list);
}
} // namespace sarnik
