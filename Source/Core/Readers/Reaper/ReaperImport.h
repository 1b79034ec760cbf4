#pragma once

// The import of REAPER projects (".rpp"): parses and converts the project,
// finds the file of every audio clip (the paths the project names, then the
// user's choices and the sample folders), completes the audio clips, and
// completes the model with what only the project gives: the tempo map as the
// reader's own rows (REAPER's ramps are linear in time), the plugins and the
// save time of the header. Runs on the scan thread; nothing is shared.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/Project.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/Reaper/ReaperFile.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace sarnik
{

class SampleFolderIndex;
class ScanContext;

/** The tempo rows of the project's tempo points, origin "reaper": one
    "tempo" row per point ("ramp" for shape 0, else "jump") at its position in
    beats, and a "signature" row beside it when the point has a signature. A
    point whose texts cannot be written adds none. */
std::vector<TempoChangeRow> reaperTempoRows (const std::vector<ReaperTempoPoint>& tempo);

/** Reads the project into the scan result. On failure the result holds a
    default project and the error text ("Datei nicht lesbar: ", "REAPER-Datei
    nicht lesbar: ", "REAPER nicht umwandelbar: ", "REAPER-Audio: " or
    "Umgewandeltes Projekt nicht lesbar: "). The index and the choice table may
    be null; the label is the uid the library stored the project under, or empty; the
    context is what the library read shares between its imports, or null. */
void importReaperProject (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label, ScanContext* context = nullptr);

} // namespace sarnik
