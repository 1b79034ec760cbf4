/*
 * Keeps what an audio file search shares: two resolvers and a folder listing obtained on first
 * use. startSearch has to precede folderNames, since it sets the folder and context the listing
 * comes from.
 */
#include "Core/Readers/Common/AudioFileFamily.h"

namespace sarnik
{

// Each resolver gets null for the other's source, which keeps user choices and folder matches
// apart.
AudioFileFamily::AudioFileFamily (SampleFolderIndex* sampleIndex, const SampleChoiceTable* choices,
                                  const std::string& label, std::string noHeaderText)
    : index (sampleIndex), choiceResolver (nullptr, choices, label), folderResolver (sampleIndex, nullptr, label)
{
    found.answerUnreadWith (std::move (noHeaderText));
}

void AudioFileFamily::complete (ScanResult& result, ImportInput&)
{
    // Moves the devices out, so they can be handed over once.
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
    if (listing == nullptr)
    {
        // The scan's listing is named once for all the projects of its folder.
        listing = context != nullptr ? context->folder (projectFolder)
                                     : std::make_shared<ListedFolder> (listFolderFiles (projectFolder));
    }
    return listing->names();
}

bool AudioFileFamily::folderListingComplete()
{
    // Called for its effect: it fills listing, which is dereferenced below.
    folderNames();
    return projectFolder.isDirectory() && ! listing->files().cutShort;
}

} // namespace sarnik
