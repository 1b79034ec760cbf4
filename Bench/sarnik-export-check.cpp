// Exports one project file the way a user's library holds it:
//
//     sarnik-export-check INPUT TARGET FOLDER
//
// reads INPUT as the library update does, stores it in the library of the
// data folder (SARNIK_DATA_DIR), loads the stored project back, builds its
// export timeline and hands it to the writer of TARGET, which writes into
// FOLDER. Prints "written: PATH" and "report: PATH", or the error with a
// non-zero exit. The report lists the counts, every omission and every notice.

#include "Core/Database/LibraryStore.h"
#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/ProjectWriteResult.h"
#include "Core/Export/Writers/Ableton/AbletonExport.h"
#include "Core/Export/Writers/Ableton/AbletonTemplates.h"
#include "Core/Export/Writers/Dawproject/DawprojectExport.h"
#include "Core/Export/Writers/Reaper/ReaperProjectWriter.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Store/ProjectStore.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <functional>

namespace
{
using namespace sarnik;

struct Target
{
    const char* name;
    const char* extension;
    /** Empty until the writer is there. */
    std::function<ProjectWriteResult (ExportTimeline&, const juce::File&)> write;
};

const std::vector<Target>& targets()
{
    static const std::vector<Target> all {
        { "ableton", ".als",
          [] (ExportTimeline& timeline, const juce::File& file)
          {
              applyLiveTimeSignature (timeline);
              return writeAbletonExport (timeline, file, abletonExportTemplate());
          } },
        { "dawproject", ".dawproject",
          [] (ExportTimeline& timeline, const juce::File& file) { return writeDawprojectExport (timeline, file, false); } },
        { "reaper", ".rpp", [] (ExportTimeline& timeline, const juce::File& file) { return writeReaperExport (timeline, file); } },
    };
    return all;
}

int fail (const juce::String& text)
{
    std::fprintf (stderr, "%s\n", text.toRawUTF8());
    return 1;
}

juce::String reportText (const juce::File& input, const Target& target, const ProjectWriteResult& result)
{
    juce::StringArray lines;
    lines.add ("Project: " + input.getFullPathName());
    lines.add ("Target: " + juce::String (target.name));
    lines.add ("Notes written: " + juce::String (result.notesWritten));
    lines.add ("Audio clips written: " + juce::String (result.audioClipsWritten));
    lines.add ("Plugins written: " + juce::String (result.pluginsWritten));
    lines.add ("Items omitted: " + juce::String (result.itemsOmitted));
    lines.add ("Plugins omitted: " + juce::String (result.pluginsOmitted));
    lines.add ("");
    lines.add ("Omissions:");
    for (const auto& omission : result.omissions)
        lines.add ("- " + juce::String::fromUTF8 (omission.item.c_str()) + ": "
                   + juce::String::fromUTF8 (omission.reason.c_str())
                   + (omission.location.empty() ? juce::String() : " @ " + juce::String::fromUTF8 (omission.location.c_str())));
    lines.add ("");
    lines.add ("Notices:");
    for (const auto& notice : result.notices)
        lines.add ("- " + juce::String::fromUTF8 (notice.c_str()));
    return lines.joinIntoString ("\n") + "\n";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
        return fail ("usage: sarnik-export-check INPUT TARGET FOLDER");
    const juce::File input (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::String targetName (argv[2]);
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));

    const Target* target = nullptr;
    for (const auto& t : targets())
        if (targetName == t.name)
            target = &t;
    if (target == nullptr)
        return fail ("Unknown target: " + targetName);
    if (! target->write)
        return fail ("This target cannot be written yet: " + targetName);
    if (! input.existsAsFile())
        return fail ("No such file: " + input.getFullPathName());
    if (! folder.createDirectory())
        return fail ("The folder cannot be made: " + folder.getFullPathName());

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

    Project project;
    const auto loadError = loadProjectFromDatabase (db, stored.projectId, project);
    if (loadError.isNotEmpty())
        return fail (loadError);
    auto timeline = buildExportTimeline (project, project.tempoAutomated || project.timeSigAutomated, true, false, false);

    const auto written = folder.getChildFile (input.getFileNameWithoutExtension() + target->extension);
    const auto result = target->write (timeline, written);
    if (! result.error.empty())
        return fail (juce::String::fromUTF8 (result.error.c_str()));

    const auto report = folder.getChildFile (input.getFileNameWithoutExtension() + " export report.txt");
    if (! report.replaceWithText (reportText (input, *target, result)))
        return fail ("The report cannot be written: " + report.getFullPathName());
    std::printf ("written: %s\nreport: %s\n", written.getFullPathName().toRawUTF8(), report.getFullPathName().toRawUTF8());
    return 0;
}
