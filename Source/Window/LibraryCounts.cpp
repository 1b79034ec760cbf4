#include "Window/LibraryCounts.h"

#include "App/Content/Library/ProjectPluginCounts.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Database/Queries/NoteClipCounts.h"
#include "Window/MainContent.h"
#include "Window/PluginOverview.h"

namespace sarnik
{
LibraryCounts::LibraryCounts (MainContent& owner)
    : content (owner), midi (queryNoteClipCounts, [this] (MidiCountMap counts) { content.libraryTab().showMidiCounts (counts); })
{
    content.libraryTab().onProjectListLoaded = [this]
    {
        recountLibraryPlugins();
        startMidiCounts();
    };
}

LibraryCounts::~LibraryCounts()
{
    content.libraryTab().onProjectListLoaded = nullptr;
}

void LibraryCounts::startMidiCounts()
{
    midi.start (content.libraryStore());
}

void LibraryCounts::recountLibraryPlugins()
{
    auto& store = content.libraryStore();
    if (!store.isOpen())
        return;
    const double started = juce::Time::getMillisecondCounterHiRes();
    std::map<std::int64_t, std::vector<StoredPluginDevice>> devices;
    if (const auto error = queryProjectPluginDevices (store.reader(), devices); error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Library | plugin counts | read failed | " + error);
        return;
    }
    auto& tab = content.libraryTab();
    std::map<std::int64_t, juce::String> formats;
    for (const auto& row : tab.projectRows().sortedRows())
        if (const auto id = tab.uidToId().find (row.key); id != tab.uidToId().end())
            formats[id->second] = row.format;
    const auto& installed = content.pluginOverview().installedPluginList();
    tab.showPluginCounts (projectPluginCounts (devices, formats, installed ? &*installed : nullptr));
    juce::Logger::writeToLog ("Library | plugin counts | projects " + juce::String ((int) devices.size()) + " | ms " +
                              juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - started)));
}
} // namespace sarnik
