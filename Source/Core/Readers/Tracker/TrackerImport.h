#pragma once

// The import of tracker modules (the 14 tracker extensions): the module loaded
// and accepted, converted into the DAWproject-form document, checked and read
// by the common reader, and every sample of the project given its length,
// channels and rate straight from the module. Runs on the scan thread;
// nothing is shared.

#include "Core/Model/Project.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/Tracker/TrackerModule.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** Reads the module into the scan result. On failure the result holds a
    default project and the error text ("Datei nicht lesbar: ", "Tracker-Datei
    nicht lesbar: " with "Kein Tracker-Stück" or "Tracker-Format nicht
    unterstützt: " and the type, or "Umgewandeltes Projekt nicht lesbar: ").
    The index, the choices and the context may be null; the label is the uid
    the library stored the project under. */
void importTrackerModule (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

/** The length, channels and rate of every project sample named by a
    "sample/" path, from the module's samples; the others get the reason
    "Tracker-Sample ohne bekannte Abtastrate". */
void fillTrackerSampleFacts (Project& project, const TrackerModule& module);

} // namespace sarnik
