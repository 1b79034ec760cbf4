// The reader table: every format the library update finds, with the import
// wrapper of its reader family. The only file that knows every family.

#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Audition/AuditionImport.h"
#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/DawProject/DawProjectImport.h"
#include "Core/Readers/DigitalPerformer/DigitalPerformerImport.h"
#include "Core/Readers/FlStudio/FlStudioImport.h"
#include "Core/Readers/Reaper/ReaperImport.h"
#include "Core/Readers/Renoise/RenoiseImport.h"
#include "Core/Readers/Tracker/TrackerImport.h"
#include "Core/Readers/Tracktion/TracktionImport.h"

#include <functional>
#include <vector>

namespace sarnik
{
namespace
{
std::function<bool (const juce::File&)> extension (const char* extensions)
{
    return [extensions] (const juce::File& file) { return file.hasFileExtension (extensions); };
}
} // namespace

const std::vector<ReaderRow>& readerTable()
{
    static const std::vector<ReaderRow> rows {
        { extension ("luna"), "LUNA", nullptr },
        { [] (const juce::File& file) { return isProjectPackage (file); }, "Logic Pro", nullptr },
        { extension ("dawproject"), "DAWproject",
          [] (ScanResult& result, const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices,
              const std::string& uid, ScanContext* context)
          { importDawprojectFile (result, file, index, choices, uid, context); } },
        { extension ("sid"), "SID", nullptr },
        { extension ("mus"), "Sidplayer", nullptr },
        { extension ("als"), "Ableton Live",
          [] (ScanResult& result, const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices,
              const std::string& uid, ScanContext* context)
          { importAbletonSet (result, file, index, choices, uid, context); } },
        { extension ("bwproject"), "Bitwig Studio", nullptr },
        { extension ("flp"), "FL Studio",
          [] (ScanResult& result, const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices,
              const std::string& uid, ScanContext* context)
          { importFlStudioProject (result, file, index, choices, uid, context); } },
        { extension ("perf;dpdoc;dp"), "Digital Performer",
          [] (ScanResult& result, const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices,
              const std::string& uid, ScanContext* context)
          { importDigitalPerformerProject (result, file, index, choices, uid, context); } },
        { extension ("mdproject"), "MorningDAW", nullptr },
        // A KCS song may also end in ".all"; its content test comes with the KCS
        // reader, and until then every ".all" file is taken as a Cubase song.
        { extension ("cub"), "KCS", nullptr },
        { extension ("all;arr"), "Cubase-Song", nullptr },
        { extension ("cpr;npr"), "Cubase", nullptr },
        { extension ("ptx;ptxt"), "Pro Tools", nullptr },
        { extension ("song"), "Studio One", nullptr },
        { extension ("acd;acd-zip"), "ACID", nullptr },
        { extension ("cwp"), "Sonar", nullptr },
        { extension ("wrk"), "Cakewalk WRK", nullptr },
        { [] (const juce::File& file) { return file.hasFileExtension ("sng") && hasGoatTrackerIdentifier (file); },
          "GoatTracker", nullptr },
        { extension ("sng"), "Pro-24", nullptr },
        { extension ("mod;stk;nst;m15;s3m;xm;it;mtm;mt2;med;mmd0;mmd1;mmd2;mmd3"), "Tracker-Modul",
          [] (ScanResult& result, const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices,
              const std::string& uid, ScanContext* context)
          { importTrackerModule (result, file, index, choices, uid, context); } },
        { extension ("son;pat"), "Notator", nullptr },
        { extension ("mx8;mx9;mx10"), "Mixcraft", nullptr },
        { extension ("tracktionedit;trkedit"), "Tracktion",
          [] (ScanResult& result, const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices,
              const std::string& uid, ScanContext* context)
          { importTracktionEdit (result, file, index, choices, uid, context); } },
        { extension ("sesx;ses"), "Audition",
          [] (ScanResult& result, const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices,
              const std::string& uid, ScanContext* context)
          { importAuditionSession (result, file, index, choices, uid, context); } },
        { extension ("xrns"), "Renoise",
          [] (ScanResult& result, const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices,
              const std::string& uid, ScanContext* context)
          { importRenoiseSong (result, file, index, choices, uid, context); } },
        { extension ("mxprj"), "Maschine", nullptr },
        { extension ("xpj;xpa"), "MPC", nullptr },
        { extension ("rpp"), "REAPER",
          [] (ScanResult& result, const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices,
              const std::string& uid, ScanContext* context)
          { importReaperProject (result, file, index, choices, uid, context); } },
        { extension ("reason;reasonfree;rns;rsndemo;reedemo"), "Reason", nullptr },
    };
    return rows;
}

} // namespace sarnik
