#include "Core/Readers/Common/AudioFileFamily.h"

#include "Core/Platform/SamplePathTexts.h"

namespace sarnik
{

AudioFileFamily::AudioFileFamily (SampleFolderIndex* sampleIndex, const SampleChoiceTable* choices,
                                  const std::string& label, std::string noHeaderText)
    : index (sampleIndex), choiceResolver (nullptr, choices, label), folderResolver (sampleIndex, nullptr, label),
      noHeader (std::move (noHeaderText))
{
}

void AudioFileFamily::complete (ScanResult& result, ImportInput&)
{
    result.project.devices = std::move (devices);
    choiceResolver.handOver (result.project);
    folderResolver.handOver (result.project);
}

SampleHeaderReader AudioFileFamily::sampleHeaderReader (const Project&, ImportInput&)
{
    return [this] (const std::string& path, AudioHeader& header)
    {
        const auto found = headers.find (toNativePath (path));
        if (found == headers.end())
            return noHeader;
        header = found->second;
        return std::string();
    };
}

void AudioFileFamily::addMissingSamples (Project& project, ImportInput&)
{
    addReferencedSamples (project, missing, projectFolder);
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
            names.emplace (context->folderFiles (projectFolder));
        else
        {
            ownListing = listFolderFiles (projectFolder);
            names.emplace (*ownListing);
        }
    }
    return *names;
}

} // namespace sarnik
