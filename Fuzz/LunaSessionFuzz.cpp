// Fuzzes the LUNA import: the input is the session database of a package in a
// folder of this process's own, read through the import entry the reader table
// calls; the tables it gives are converted once more on their own. A failed
// import leaves no tracks, a read one names its package, and the database is
// never joined by "-shm" or "-wal".

#include "Core/Readers/Luna/LunaConversion.h"
#include "Core/Readers/Luna/LunaImport.h"
#include "Core/Readers/Luna/LunaTables.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    const auto package = harness.file ("Fuzz.luna");
    package.createDirectory();
    const auto database = package.getChildFile ("session.db");
    if (! sarnik::fuzz::writeFileBytes (database, data, size))
        return 0;

    sarnik::ScanResult result;
    sarnik::importLunaSession (result, package, nullptr, nullptr, {}, nullptr);
    if (result.error.isNotEmpty() && ! result.project.tracks.empty())
        __builtin_trap();
    if (result.error.isEmpty() && result.project.path.empty())
        __builtin_trap();
    if (juce::File (database.getFullPathName() + "-shm").exists()
        || juce::File (database.getFullPathName() + "-wal").exists())
        __builtin_trap();

    const auto session = sarnik::readLunaSessionTables (sarnik::probeLunaPackage (package), package);
    if (session.read && ! sarnik::convertLunaSession (session).document.has_value())
        __builtin_trap();
    return 0;
}
