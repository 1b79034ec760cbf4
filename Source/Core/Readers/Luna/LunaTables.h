#pragma once

// Reading a LUNA session: the session database, opened read-only and
// immutable so that nothing is written beside it (no "-shm", no "-wal"), its
// tables into a LunaSession, and the package's audio descriptors. Also the
// bytes that the session's checksum covers: the database followed by its
// "-wal" file.

#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Readers/Luna/LunaSession.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace sarnik
{

/** The most bytes of one effect's plugin chunk that are read (32 MiB). */
constexpr std::int64_t maxLunaChunkBytes = 32 * 1024 * 1024;

/** The most rows the tables of one session may hold together. */
constexpr std::int64_t maxLunaRows = 4000000;

/** The most bytes of texts and chunks one session may take into memory, copies
    included: a name that many rows repeat counts each time. */
constexpr std::size_t maxLunaSessionBytes = 512 * 1024 * 1024;

/** The most steps of SQLite's virtual machine one session's read may take,
    some ten times what the most rows need; a read past them fails as too large. */
constexpr std::int64_t maxLunaSteps = 1000000000;

/** Reads the database and then its "-wal" file, when there is one, into
    `bytes`, together at most wholeFileLimit bytes; `databaseSize` gets the
    database's share. Empty text on success, else "Datei nicht lesbar: " or
    "Datei zu gross: " and the path. */
std::string readLunaSourceBytes (const juce::File& database, juce::MemoryBlock& bytes, std::size_t& databaseSize);

/** The SHA-256 (lowercase hex) of the database followed by its "-wal" file;
    empty when they cannot be read. */
std::string lunaSourceChecksum (const juce::File& database);

/** Why the head of the database bytes makes them unreadable, before SQLite
    opens the file: "LUNA database is cut off" when the file ends before the
    pages its header counts (or inside the header), "LUNA database not
    readable: no SQLite database" for other bytes; empty when the head is sound. */
std::string lunaDatabaseHeadProblem (const void* bytes, std::size_t size);

/** Reads the session of a probed package: the probe's database and the
    package's "audio" folder. A probe problem, a database SQLite cannot open or
    a table it cannot read leaves `read` false with the error ("LUNA
    database ...", "LUNA table ..."); effects that cannot be read only set
    `effectsUnreadable`. Only tables of stored rows are read: a view, a virtual
    table or a table with columns computed at each read is not readable. A read
    past maxLunaRows, maxLunaSessionBytes or maxLunaSteps fails with "LUNA table
    too large: " and the table; one whose thread is asked to exit (the library
    update's Stop) fails with "LUNA read stopped". */
LunaSession readLunaSessionTables (const LunaPackageInfo& probe, const juce::File& package);

} // namespace sarnik
