// Exports one project file the way a user's library holds it:
//
//     sarnik-export-check INPUT TARGET FOLDER [--copy-samples] [--starting-tempo]
//
// reads INPUT as the library update does, stores it in the library of the
// data folder (SARNIK_DATA_DIR) and exports the stored project to TARGET
// (ableton, reaper, dawproject, logic, or flstudio / fl) as the program does: one folder
// published in FOLDER with the project file, the copied and rendered samples
// and "Export report.txt". Prints "written: PATH" and "report: PATH", then the
// report, or the error with a non-zero exit.

#include "Audio/AudioTrackRender.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/Runs/ProjectExport.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Store/ProjectStore.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace
{
using namespace sarnik;

struct Target
{
    const char* name;
    ExportFormat format;
};

constexpr Target targets[] = {
    {"ableton", ExportFormat::abletonLiveSet}, {"reaper", ExportFormat::reaperProject},
    {"dawproject", ExportFormat::dawProject},  {"logic", ExportFormat::logicProProject},
    {"fl", ExportFormat::flStudioProject}, {"flstudio", ExportFormat::flStudioProject},
};

int fail (const juce::String& text)
{
    std::fprintf (stderr, "%s\n", text.toRawUTF8());
    return 1;
}

/** The playback engine's track render, as the program hands it to the export. */
SectionRenderOutcome renderWithEngine (const ExportTimeline& timeline, const juce::File& folder,
                                       const std::string& projectFile, const std::function<bool()>& shouldCancel)
{
    auto rendered = exportAudioTrackWav (timeline, folder, projectFile, shouldCancel);
    return {rendered.written, rendered.error, std::move (rendered.notes)};
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
        return fail ("usage: sarnik-export-check INPUT TARGET FOLDER [--copy-samples] [--starting-tempo]");
    const juce::File input (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::String targetName (argv[2]);
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));

    const Target* target = nullptr;
    for (const auto& t : targets)
        if (targetName == t.name)
            target = &t;
    if (target == nullptr)
        return fail ("Unknown target: " + targetName);
    if (! input.existsAsFile())
        return fail ("No such file: " + input.getFullPathName());

    DawExportRequest request;
    for (int i = 4; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        if (option == "--copy-samples")
            request.copySamples = true;
        else if (option == "--starting-tempo")
            request.tempoMode = 1;
        else
            return fail ("Unknown option: " + option);
    }

    const auto dataFolder = dataFolderPath();
    if (! dataFolder.createDirectory())
        return fail ("The data folder cannot be made: " + dataFolder.getFullPathName());
    SarnikDatabase db;
    if (! db.open (dataFolder.getChildFile ("sarnik.db"), SarnikDatabase::writerConnection))
        return fail ("The library cannot be opened: " + db.lastError());

    auto scan = scanProjectFile (input, nullptr, nullptr, {});
    if (scan.error.isNotEmpty())
        return fail (scan.error);
    ProjectWriter::Result stored;
    if (! db.exec ("BEGIN IMMEDIATE"))
        return fail (db.lastError());
    const auto storeError = storeScannedProject (db, scan.project, stored);
    if (storeError.isNotEmpty())
    {
        db.exec ("ROLLBACK");
        return fail (storeError);
    }
    if (! db.exec ("COMMIT"))
        return fail (db.lastError());

    request.projectId = stored.projectId;
    request.projectName = input.getFileNameWithoutExtension();
    request.targetFolder = folder;
    request.dataFolder = dataFolder;
    request.format = (int) target->format;
    const auto result = exportProjectToDaw (db, request, [] { return false; }, {}, {}, renderWithEngine);
    if (result.error.isNotEmpty())
        return fail (result.error);

    const juce::File report (result.reportFile);
    const auto published = report.getParentDirectory();
    const auto written = published.getChildFile (published.getFileName() + exportFormatExtension (target->format));
    std::printf ("written: %s\nreport: %s\n\n%s", written.getFullPathName().toRawUTF8(),
                 report.getFullPathName().toRawUTF8(), report.loadFileAsString().toRawUTF8());
    return 0;
}
