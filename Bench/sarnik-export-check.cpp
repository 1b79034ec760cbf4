// Exports one project file the way a user's library holds it:
//
//     sarnik-export-check INPUT TARGET FOLDER [--copy-samples] [--starting-tempo]
//
// reads INPUT as the library update does, stores it in the library of the
// data folder (SARNIK_DATA_DIR) and exports the stored project to TARGET
// (ableton, reaper, dawproject, logic, or flstudio / fl) as the program does: one folder
// published in FOLDER with the project file, the copied and rendered samples
// and "Export report.txt". Prints "written: PATH" and "report: PATH", the
// tracks and markers of the project as the export loads it from the library
// ("project: N tracks, M markers"), then the report, or the error with a
// non-zero exit: 2 when INPUT cannot be read as a project at all, 1 for every
// other failure.

#include "Audio/AudioTrackRender.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Database/Queries/ProjectLoader.h"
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

int fail (const juce::String& text, int code = 1)
{
    std::fprintf (stderr, "%s\n", text.toRawUTF8());
    return code;
}

constexpr int unreadableInput = 2;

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
        return fail ("No such file: " + input.getFullPathName(), unreadableInput);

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
        return fail (scan.error, unreadableInput);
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

    // The scenes laid out after the arrangement come with markers of their own.
    Project loaded;
    if (const auto loadError = loadProjectFromDatabase (db, stored.projectId, loaded); loadError.isNotEmpty())
        return fail (loadError);

    request.projectId = stored.projectId;
    request.projectName = input.getFileNameWithoutExtension();
    request.targetFolder = folder;
    request.dataFolder = dataFolder;
    request.format = (int) target->format;
    const auto result = exportProjectToDaw (db, request, [] { return false; }, {}, {}, audioTrackRenderer());
    if (result.error.isNotEmpty())
        return fail (result.error);

    const juce::File report (result.reportFile);
    const auto published = report.getParentDirectory();
    // The project file keeps the export's own name when the folder took a numbered one.
    const auto written = published.getChildFile (exportFolderName (request.projectName, target->format)
                                                 + exportFormatExtension (target->format));
    std::printf ("written: %s\nreport: %s\nproject: %d tracks, %d markers\n\n%s",
                 written.getFullPathName().toRawUTF8(), report.getFullPathName().toRawUTF8(),
                 (int) loaded.tracks.size(), (int) loaded.markers.size(),
                 report.loadFileAsString().toRawUTF8());
    return 0;
}
