/*
 * Stands between SQLite and the platform's file layer and joins adjacent WAL writes into larger
 * ones. registerLayer hands SQLite a table of calls; openFile then builds a File in SQLite's
 * memory with the platform's own file object behind it, and the file calls pass through to that
 * object. Only a file opened as a WAL holds bytes back: writeFile appends to its buffer, and a
 * gap, a full buffer, the end of a commit or a call that depends on the file's content writes them
 * out. platformLayer is shared by all of these calls and must be set before the first open.
 */
#include "Core/Database/WalWriteBatching.h"

#include <sqlite3.h>

#include <algorithm>
#include <new>
#include <vector>

namespace sarnik
{
namespace
{
constexpr const char* layerName = "sarnik-wal-batching";
// A WAL frame's header; its bytes 4 to 7 hold the database size after a commit,
// which only a commit frame sets.
constexpr int frameHeaderBytes = 24;
// What one write may take: the platform layer writes at most 128 KiB - 1 at a
// time (it masks the length), so that a run of frames is written by the dozen.
constexpr std::size_t gatherLimit = 120 * 1024;

// Set once by registerLayer before SQLite learns of the layer, then only read.
sqlite3_vfs* platformLayer = nullptr;

// One open file as SQLite holds it. The platform's object lies in the same allocation, so neither
// is freed here.
struct File
{
    // Must stay the first member: SQLite reads its method pointer at the start of the handle, and
    // fileOf casts the same address to File.
    sqlite3_file base;
    sqlite3_file* real = nullptr;
    bool wal = false;
    /** The last write was the header of a commit frame: its page ends the commit. */
    bool commitPageNext = false;
    // File offset of the first pending byte; it means something only while pending is not empty.
    sqlite3_int64 start = 0;
    // Adjacent WAL bytes not yet written, at most gatherLimit of them. Other files leave it empty.
    std::vector<char> pending;
};

// Rounds the size of File up to a multiple of 16, so that the platform's object behind it is
// aligned. A File of 56 bytes gives (56 + 15) & ~15 = 64.
constexpr std::size_t realOffset = (sizeof (File) + 15) & ~std::size_t (15);

File* fileOf (sqlite3_file* file)
{
    return reinterpret_cast<File*> (file);
}

// Writes the pending bytes in one call and empties the buffer, whether or not the write succeeded.
// The vector keeps its capacity for the next run.
int flush (File& file)
{
    if (file.pending.empty())
        return SQLITE_OK;
    const int rc = file.real->pMethods->xWrite (file.real, file.pending.data(), (int)file.pending.size(), file.start);
    // A failed write fails the call that asked for it; SQLite then rolls the
    // transaction back and writes its frames anew.
    file.pending.clear();
    return rc;
}

/** What the WAL holds back reaches the file before any other call on it. */
int flushWal (File& file)
{
    return file.wal ? flush (file) : SQLITE_OK;
}

bool isCommitFrameHeader (const void* data, int amount)
{
    // The length alone tells a frame header from the other WAL writes: the WAL's own header has 32
    // bytes and a page at least 512.
    if (amount != frameHeaderBytes)
        return false;
    const auto* bytes = static_cast<const unsigned char*> (data);
    // The size is big-endian, but a test against zero needs no byte order: 00 00 01 2C (300 pages)
    // marks a commit, 00 00 00 00 does not.
    return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

int closeFile (sqlite3_file* handle)
{
    auto* file = fileOf (handle);
    // The platform's file is closed even when this write fails; the earlier error is the one
    // returned.
    const int flushed = flushWal (*file);
    const int closed = file->real->pMethods->xClose (file->real);
    // SQLite frees the handle's memory as raw bytes, so the vector must be destroyed by hand,
    // after the last use of file.
    file->~File();
    return flushed != SQLITE_OK ? flushed : closed;
}

int readFile (sqlite3_file* handle, void* data, int amount, sqlite3_int64 offset)
{
    auto* file = fileOf (handle);
    if (const int rc = flushWal (*file); rc != SQLITE_OK)
        return rc;
    return file->real->pMethods->xRead (file->real, data, amount, offset);
}

int writeFile (sqlite3_file* handle, const void* data, int amount, sqlite3_int64 offset)
{
    auto* file = fileOf (handle);
    if (!file->wal)
        return file->real->pMethods->xWrite (file->real, data, amount, offset);

    // Taken before the next line overwrites it: the flag was set by the previous write, the header
    // belonging to this page.
    const bool endsCommit = file->commitPageNext;
    file->commitPageNext = isCommitFrameHeader (data, amount);
    const auto size = (std::size_t)amount;
    // Only adjacent bytes can share a write. With 4096-byte pages a frame takes 4120 bytes, so 29
    // frames and the next header make 119504; that header's page would exceed 122880, so the
    // buffer goes out first and the page starts a new run.
    if (!file->pending.empty() &&
        (offset != file->start + (sqlite3_int64)file->pending.size() || file->pending.size() + size > gatherLimit))
        if (const int rc = flush (*file); rc != SQLITE_OK)
            return rc;
    // The test above has already emptied the buffer for such a size, so the direct write keeps its
    // place in the order.
    if (size > gatherLimit)
        return file->real->pMethods->xWrite (file->real, data, amount, offset);
    if (file->pending.empty())
    {
        file->start = offset;
        file->pending.reserve (gatherLimit);
    }
    const auto* bytes = static_cast<const char*> (data);
    file->pending.insert (file->pending.end(), bytes, bytes + size);
    return endsCommit ? flush (*file) : SQLITE_OK;
}

int truncateFile (sqlite3_file* handle, sqlite3_int64 size)
{
    auto* file = fileOf (handle);
    // Bytes written after the cut could make the file grow again.
    if (const int rc = flushWal (*file); rc != SQLITE_OK)
        return rc;
    return file->real->pMethods->xTruncate (file->real, size);
}

int syncFile (sqlite3_file* handle, int flags)
{
    auto* file = fileOf (handle);
    // A sync covers only what the platform's file has received.
    if (const int rc = flushWal (*file); rc != SQLITE_OK)
        return rc;
    return file->real->pMethods->xSync (file->real, flags);
}

int fileSize (sqlite3_file* handle, sqlite3_int64* size)
{
    auto* file = fileOf (handle);
    // The held tail would otherwise be missing from the reported size.
    if (const int rc = flushWal (*file); rc != SQLITE_OK)
        return rc;
    return file->real->pMethods->xFileSize (file->real, size);
}

int lockFile (sqlite3_file* handle, int level)
{
    auto* real = fileOf (handle)->real;
    return real->pMethods->xLock (real, level);
}

int unlockFile (sqlite3_file* handle, int level)
{
    auto* real = fileOf (handle)->real;
    return real->pMethods->xUnlock (real, level);
}

int checkReservedLock (sqlite3_file* handle, int* out)
{
    auto* real = fileOf (handle)->real;
    return real->pMethods->xCheckReservedLock (real, out);
}

int fileControl (sqlite3_file* handle, int op, void* argument)
{
    auto* file = fileOf (handle);
    // The layer does not look at op, so it flushes for each one.
    if (const int rc = flushWal (*file); rc != SQLITE_OK)
        return rc;
    return file->real->pMethods->xFileControl (file->real, op, argument);
}

int sectorSize (sqlite3_file* handle)
{
    auto* real = fileOf (handle)->real;
    return real->pMethods->xSectorSize (real);
}

int deviceCharacteristics (sqlite3_file* handle)
{
    auto* real = fileOf (handle)->real;
    return real->pMethods->xDeviceCharacteristics (real);
}

int shmMap (sqlite3_file* handle, int region, int size, int extend, void volatile** out)
{
    auto* real = fileOf (handle)->real;
    return real->pMethods->xShmMap (real, region, size, extend, out);
}

// Needs no flush: SQLite publishes a commit in the shared WAL index after its last page write,
// which has already emptied the buffer.
int shmLock (sqlite3_file* handle, int offset, int count, int flags)
{
    auto* real = fileOf (handle)->real;
    return real->pMethods->xShmLock (real, offset, count, flags);
}

void shmBarrier (sqlite3_file* handle)
{
    auto* real = fileOf (handle)->real;
    real->pMethods->xShmBarrier (real);
}

int shmUnmap (sqlite3_file* handle, int deleteFlag)
{
    auto* real = fileOf (handle)->real;
    return real->pMethods->xShmUnmap (real, deleteFlag);
}

int fetch (sqlite3_file* handle, sqlite3_int64 offset, int amount, void** out)
{
    auto* real = fileOf (handle)->real;
    return real->pMethods->xFetch (real, offset, amount, out);
}

int unfetch (sqlite3_file* handle, sqlite3_int64 offset, void* page)
{
    auto* real = fileOf (handle)->real;
    return real->pMethods->xUnfetch (real, offset, page);
}

// One table for each version of the platform's file methods, so that SQLite sees
// the same abilities (shared memory for WAL, mapping) through the layer.
sqlite3_io_methods methodsOfVersion (int version)
{
    sqlite3_io_methods methods{};
    methods.iVersion = version;
    methods.xClose = closeFile;
    methods.xRead = readFile;
    methods.xWrite = writeFile;
    methods.xTruncate = truncateFile;
    methods.xSync = syncFile;
    methods.xFileSize = fileSize;
    methods.xLock = lockFile;
    methods.xUnlock = unlockFile;
    methods.xCheckReservedLock = checkReservedLock;
    methods.xFileControl = fileControl;
    methods.xSectorSize = sectorSize;
    methods.xDeviceCharacteristics = deviceCharacteristics;
    // Below this version the pointers stay null; SQLite checks iVersion before using them.
    if (version >= 2)
    {
        methods.xShmMap = shmMap;
        methods.xShmLock = shmLock;
        methods.xShmBarrier = shmBarrier;
        methods.xShmUnmap = shmUnmap;
    }
    if (version >= 3)
    {
        methods.xFetch = fetch;
        methods.xUnfetch = unfetch;
    }
    return methods;
}

const sqlite3_io_methods methodTables[] = {methodsOfVersion (1), methodsOfVersion (2), methodsOfVersion (3)};

int openFile (sqlite3_vfs*, const char* name, sqlite3_file* handle, int flags, int* outFlags)
{
    // SQLite provides szOsFile bytes of raw memory, so the File is constructed in place.
    auto* file = new (handle) File();
    file->real = reinterpret_cast<sqlite3_file*> (reinterpret_cast<char*> (handle) + realOffset);
    // Cleared first, so that a pointer found after xOpen was set by the platform.
    file->real->pMethods = nullptr;
    const int rc = platformLayer->xOpen (platformLayer, name, file->real, flags, outFlags);
    const auto* realMethods = file->real->pMethods;
    if (rc != SQLITE_OK || realMethods == nullptr)
    {
        // SQLite's rule for xOpen: a file whose methods are set must be closed, even when the open
        // failed.
        if (realMethods != nullptr)
            realMethods->xClose (file->real);
        file->~File();
        // Null keeps SQLite from calling closeFile on the File just destroyed.
        handle->pMethods = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    file->wal = (flags & SQLITE_OPEN_WAL) != 0;
    // Versions are clamped to 1 to 3 and shifted to an index: 2 takes table 1, a later 4 takes
    // table 2.
    handle->pMethods = &methodTables[std::max (1, std::min (3, realMethods->iVersion)) - 1];
    return SQLITE_OK;
}

// The layer's other calls are the platform layer's own, given its own object.
int deleteFile (sqlite3_vfs*, const char* name, int syncDirectory)
{
    return platformLayer->xDelete (platformLayer, name, syncDirectory);
}

int accessFile (sqlite3_vfs*, const char* name, int flags, int* out)
{
    return platformLayer->xAccess (platformLayer, name, flags, out);
}

int fullPathname (sqlite3_vfs*, const char* name, int size, char* out)
{
    return platformLayer->xFullPathname (platformLayer, name, size, out);
}

void* dlOpen (sqlite3_vfs*, const char* name)
{
    return platformLayer->xDlOpen (platformLayer, name);
}

void dlError (sqlite3_vfs*, int size, char* out)
{
    platformLayer->xDlError (platformLayer, size, out);
}

void (*dlSym (sqlite3_vfs*, void* library, const char* symbol)) (void)
{
    return platformLayer->xDlSym (platformLayer, library, symbol);
}

void dlClose (sqlite3_vfs*, void* library)
{
    platformLayer->xDlClose (platformLayer, library);
}

int randomness (sqlite3_vfs*, int size, char* out)
{
    return platformLayer->xRandomness (platformLayer, size, out);
}

int sleepFor (sqlite3_vfs*, int microseconds)
{
    return platformLayer->xSleep (platformLayer, microseconds);
}

int currentTime (sqlite3_vfs*, double* out)
{
    return platformLayer->xCurrentTime (platformLayer, out);
}

int lastError (sqlite3_vfs*, int size, char* out)
{
    return platformLayer->xGetLastError != nullptr ? platformLayer->xGetLastError (platformLayer, size, out) : 0;
}

int currentTimeInt64 (sqlite3_vfs*, sqlite3_int64* out)
{
    // The layer offers version 2 whatever the platform has, so an older platform layer needs the
    // conversion below.
    if (platformLayer->iVersion >= 2 && platformLayer->xCurrentTimeInt64 != nullptr)
        return platformLayer->xCurrentTimeInt64 (platformLayer, out);
    // Julian days become milliseconds: 2460000.5 days give 212544043200000.
    double days = 0.0;
    const int rc = platformLayer->xCurrentTime (platformLayer, &days);
    *out = (sqlite3_int64)(days * 86400000.0);
    return rc;
}

// Static because SQLite keeps the pointer after registration.
sqlite3_vfs layer{};

const char* registerLayer()
{
    // A null name asks for SQLite's default layer.
    platformLayer = sqlite3_vfs_find (nullptr);
    if (platformLayer == nullptr)
        return nullptr;
    layer.iVersion = 2;
    // SQLite allocates this much per file: room for File, its padding and the platform's object.
    layer.szOsFile = (int)realOffset + platformLayer->szOsFile;
    layer.mxPathname = platformLayer->mxPathname;
    layer.zName = layerName;
    layer.xOpen = openFile;
    layer.xDelete = deleteFile;
    layer.xAccess = accessFile;
    layer.xFullPathname = fullPathname;
    layer.xDlOpen = dlOpen;
    layer.xDlError = dlError;
    layer.xDlSym = dlSym;
    layer.xDlClose = dlClose;
    layer.xRandomness = randomness;
    layer.xSleep = sleepFor;
    layer.xCurrentTime = currentTime;
    layer.xGetLastError = lastError;
    layer.xCurrentTimeInt64 = currentTimeInt64;
    // The 0 leaves the default layer as it is; only connections opened with this name use the
    // batching.
    return sqlite3_vfs_register (&layer, 0) == SQLITE_OK ? layerName : nullptr;
}
} // namespace

const char* walWriteBatchingLayer()
{
    // The static runs the registration once, even with several threads calling, and keeps a null
    // result without another attempt.
    static const char* const name = registerLayer();
    return name;
}

} // namespace sarnik
