#pragma once

// Reading a whole file into memory for a reader, or opening one to read its
// first bytes. Only regular files are read: a FIFO, a device or a folder under
// a project's name would block or never end, so the type is tested on the
// opened descriptor before the first byte is read, and the open itself does not
// wait. The size is tested before a whole read as well, so that a huge file
// never fills the memory first.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string>

namespace sarnik
{

/** The most bytes a reader takes into memory at once: whole project files,
    archive members and converted audio (256,000,000 bytes, decimal). */
constexpr std::size_t wholeFileLimit = 256000000;

/** Why a whole file could not be read. */
enum class WholeFileFailure
{
    none,
    /** Missing, not a regular file, not permitted, or a read error. */
    notReadable,
    /** A regular file larger than the limit; nothing was read. */
    tooLarge
};

struct WholeFileRead
{
    WholeFileFailure failure = WholeFileFailure::none;
    /** The file's size in bytes as the system stated it; 0 when unknown. */
    std::int64_t size = 0;
};

/** Reads the whole regular file into `bytes` (replacing what it held), when it
    holds at most `limit` bytes. Never blocks on a FIFO or device and never
    throws for a bad file; on failure `bytes` is empty. */
WholeFileRead readWholeFile (const juce::File& file, juce::MemoryBlock& bytes, std::size_t limit = wholeFileLimit);

/** True for an existing regular file (not a folder, FIFO, socket or device);
    a link counts as what it points to. Never opens the file. */
bool isRegularFile (const juce::File& file);

/** Opens the regular file for reading from its start without waiting on the
    open; null for a missing file, a folder, a FIFO, a socket or a device, and
    for one that may not be read. The stream's length is the size stated at the
    open. */
std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file);

/** Writes the bytes whole into a temporary file beside the target, which then takes
    the target's place in one step; false (the target untouched) on failure. */
bool replaceFileWithBytes (const juce::File& file, const void* data, std::size_t size);

} // namespace sarnik
