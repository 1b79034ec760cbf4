#pragma once

// What the families share whose projects name audio files on disk that the
// import itself finds and reads the headers of (Audition sessions, Tracktion
// edits, Cubase projects): a resolver for the user's choices and one for the
// sample folders, the project's folder by file name, and the devices. A
// family keeps its own search, and what it found in the pipeline's `found`.

#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/FolderFileNames.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ListedFolder.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

class AudioFileFamily : public ImportFamily
{
public:
    /** `noHeader` is the text of a sample whose header the search did not read. */
    AudioFileFamily (SampleFolderIndex* sampleIndex, const SampleChoiceTable* choices, const std::string& label,
                     std::string noHeader);

    /** The devices, then what both resolvers settled. */
    void complete (ScanResult& result, ImportInput&) override;

protected:
    /** The folder and the scan's shared listings for the search; set by convert. */
    void startSearch (const ImportInput& input);

    /** The project's folder by file name: the scan's listing when it has one,
        else one listing of this import's own. */
    const FolderFileNames& folderNames();

    /** The listing behind folderNames holds every file of a readable folder. */
    bool folderListingComplete();

    SampleFolderIndex* index = nullptr;
    FileResolver choiceResolver;
    FileResolver folderResolver;
    juce::File projectFolder;
    std::vector<ProjectDevice> devices;

private:
    ScanContext* context = nullptr;
    std::shared_ptr<ListedFolder> listing;
};

} // namespace sarnik
