// The reader table: the import entry and the probe of every project format
// that has one, by the format's key in the workstation table. The only file
// that knows every family.

#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Acid/AcidImport.h"
#include "Core/Readers/Audition/AuditionImport.h"
#include "Core/Readers/Bitwig/BitwigImport.h"
#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Cubase/CubaseImport.h"
#include "Core/Readers/CubaseSong/CubaseSongImport.h"
#include "Core/Readers/DawProject/DawProjectImport.h"
#include "Core/Readers/DigitalPerformer/DigitalPerformerImport.h"
#include "Core/Readers/FlStudio/FlStudioImport.h"
#include "Core/Readers/Logic/LogicImport.h"
#include "Core/Readers/Luna/LunaImport.h"
#include "Core/Readers/Mixcraft/MixcraftImport.h"
#include "Core/Readers/Maschine/MaschineImport.h"
#include "Core/Readers/MorningDaw/MorningDawImport.h"
#include "Core/Readers/Mpc/MpcImport.h"
#include "Core/Readers/Reaper/ReaperImport.h"
#include "Core/Readers/Reason/ReasonImport.h"
#include "Core/Readers/Renoise/RenoiseImport.h"
#include "Core/Readers/Retro/CakewalkWrk/WrkImport.h"
#include "Core/Readers/Sonar/SonarImport.h"
#include "Core/Readers/Retro/GoatTracker/GoatTrackerImport.h"
#include "Core/Readers/Retro/Kcs/KcsImport.h"
#include "Core/Readers/Retro/Notator/NotatorImport.h"
#include "Core/Readers/Retro/Pro24/Pro24Import.h"
#include "Core/Readers/Retro/Sid/SidImport.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerImport.h"
#include "Core/Readers/Tracker/TrackerFile.h"
#include "Core/Readers/Tracker/TrackerImport.h"
#include "Core/Readers/Tracker/TrackerProbe.h"
#include "Core/Readers/Tracktion/TracktionImport.h"

namespace sarnik
{
namespace
{
bool isKcsSong (const juce::File& file)
{
    return file.hasFileExtension ("cub") || isKcsFile (file);
}

// One row per format key of the workstation table that has a reader or a probe;
// the order does not matter.
const ReaderRow rows[] {
    { "logic", importLogicProject, isProjectPackage },
    { "garageband", importLogicProject, isProjectPackage },
    { "luna", importLunaSession },
    { "dawproject", importDawprojectFile },
    { "sid", importSidFile },
    { "sidplayer", importSidplayerFile },
    { "ableton", importAbletonSet },
    { "bitwig", importBitwigProject },
    { "flstudio", importFlStudioProject },
    { "digitalperformer", importDigitalPerformerProject },
    { "morningdaw", importMorningDawProject },
    { "kcs", importKcsFile, isKcsSong },
    { "cubase-song", importCubaseSong },
    { "cubase", importCubaseProject },
    { "nuendo", importCubaseProject },
    { "wrk", importWrkFile },
    { "goattracker", importGoatTrackerSong, hasGoatTrackerIdentifier },
    { "pro24", importPro24Song },
    { "tracker", importTrackerModule, nullptr, trackerHeadRefusal },
    { "notator", importNotatorFile },
    { "tracktion", importTracktionEdit },
    { "audition", importAuditionSession },
    { "renoise", importRenoiseSong },
    { "reaper", importReaperProject },
    { "reason", importReasonSong },
    { "reason-old", importReasonSong },
    { "maschine", importMaschineProject },
    { "sonar", importSonarProject },
    { "mpc", importMpcProject },
    { "acid", importAcidProject },
    { "mixcraft", importMixcraftProject },
};

// At start-up of every program that reads projects: the window draws the
// samples of every module form the tracker reader takes, also before a scan.
[[maybe_unused]] const bool trackerSamplesDrawn = installTrackerSampleDecoder();
} // namespace

std::span<const ReaderRow> readerTable()
{
    return rows;
}

} // namespace sarnik
