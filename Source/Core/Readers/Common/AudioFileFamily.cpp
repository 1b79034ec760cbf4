#include "Core/Readers/Common/AudioFileFamily.h"

namespace sarnik
{

AudioFileFamily::AudioFileFamily (SampleFolderIndex* sampleIndex, const SampleChoiceTable* choices,
                                  const std::string& label, std::string noHeaderText)
    : index (sampleIndex), choiceResolver (nullptr, choices, label), folderResolver (sampleIndex, nullptr, label)
{
    found.answerUnreadWith (std::move (noHeaderText));
}

void AudioFileFamily::complete (ScanResult& result, ImportInput&)
{
    result.project.devices = std::move (devices);
    choiceResolver.handOver (result.project);
    folderResolver.handOver (result.project);
}

void AudioFileFamily::startSearch (const ImportInput& input)
{
    projectFolder = input.file.getParentDirectory();
    context = input.context;
}

const FolderFileNames& AudioFileFamily::folderNames()
{
    if (! names)
    {
        if (context != nullptr)
            listing = &context->folderFiles (projectFolder);
        else
        {
            ownListing = listFolderFiles (projectFolder);
            listing = &*ownListing;
        }
        names.emplace (*listing);
    }
    return *names;
}

bool AudioFileFamily::folderListingComplete()
{
    folderNames();
    return projectFolder.isDirectory() && ! listing->cutShort;
}

} // namespace sarnik
