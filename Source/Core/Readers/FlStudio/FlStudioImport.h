#pragma once

// The import of FL Studio projects (".flp") through the import pipeline: the
// event stream is read, converted into the DAWproject-form document with a
// sample resolver over one cache of audio headers and the FL Studio data
// folders of this computer, converted a second time when the wider sample
// search finds what the first missed, and completed with what only the FL
// file tells: its creation date, the instrument samples and the devices. Runs
// on the scan thread; the data folders are the only state shared between
// imports, found once per process and read-only after that.

#include "Core/Model/Project.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/FlStudio/FlAudioClips.h"
#include "Core/Readers/FlStudio/FlpEventStream.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the project into the scan result. On failure the result holds a
    default project and the error text ("Datei nicht lesbar: ", "Datei zu
    gross: ", "FL-Studio-Datei nicht lesbar: ", "FL Studio nicht umwandelbar: "
    or "Umgewandeltes Projekt nicht lesbar: "). The index and the choices may
    be null, and so may the scan's context; the label is the uid the library
    stored the project under, or empty. */
void importFlStudioProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

/** The same with the FL Studio data folders given, instead of this computer's. */
void importFlStudioProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, const FlSampleRoots& dataFolders,
                            ScanContext* context = nullptr);

/** The creation date of event 0xED (days since 1899-12-30 as a double), when
    it is later than 1899-12-30 and not later than the latest allowed time (in
    seconds since 1970); otherwise not known, with the reason. */
DateInFile readFlpCreationDate (const FlpEvents& events, const std::uint8_t* bytes, std::int64_t latestAllowed);

/** The folders where FL Studio installs itself: on Windows the program files
    folder and that of 32-bit programs; elsewhere those of the Wine prefix
    ($WINEPREFIX, else ~/.wine) when it exists. */
std::vector<juce::File> flStudioProgramFolders();

/** "%FLStudioData%" (the Data folder) and "%FLStudioFactoryData%" (the
    installation) of the FL Studio installation in "Image-Line" below the
    program folders whose name ends in the highest number; empty when no
    "FL Studio*" folder with a "Data" folder is found. */
FlSampleRoots findFlStudioDataFolders (const std::vector<juce::File>& programFolders);

/** The folders of the user's documents: on Windows the documents folder;
    elsewhere the Wine prefix's Documents of the logged-on user, when it exists. */
std::vector<juce::File> flStudioDocumentsFolders();

/** "%FLStudioUserData%": the first "Image-Line/FL Studio" folder below the
    documents folders (where FL Studio 12 and later keep the user's recordings,
    renders and downloaded packs); empty when there is none. */
FlSampleRoots findFlStudioUserDataFolder (const std::vector<juce::File>& documentsFolders);

/** The data folders of this computer with the user data folder, found on the
    first call of the process. */
const FlSampleRoots& findFlStudioDataFolders();

} // namespace sarnik
