#pragma once

// The audio header of a sample file, read from its leading bytes without
// decoding: container, coding, frames, channels, rate and sample width. The
// reader never opens a file itself; when the leading bytes are not enough it
// answers with a diagnostic and the number of leading bytes it needs, and the
// file readers here call it again with that many.
//
// These are the entry points the readers use; the containers and codings are
// read by AudioHeaderProbe. Results are texts: empty on success, otherwise one
// German diagnostic. Nothing throws.

#include "Core/Model/AudioHeader.h"
#include "Core/Media/ProjectArchive.h"
#include "Core/Formats/ZipArchive.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** Reads the header from the first bytesRead bytes of a file of fileLength
    bytes (bytes may be null). On success the header is filled and the text is
    empty; otherwise the header is unchanged and needBytes is non-zero only when
    the diagnostic asks for that many leading bytes. */
std::string probeAudioHeader (const void* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                              AudioHeader& header, std::uint64_t& needBytes);

/** probeAudioHeader over a whole file already in memory. */
std::string probeAudioHeaderInMemory (const void* bytes, std::uint64_t length, AudioHeader& header);

/** Reads the header of a file on disk: 64 KiB first, then as many leading
    bytes as the reader asks for. "Datei nicht lesbar: " and the path with "/"
    separators when the file cannot be opened, is empty or ends before the
    header the reader asked for. */
std::string readAudioHeaderFromFile (const juce::File& file, AudioHeader& header);

/** The audio headers of the entries of one archive held in memory, for one
    import: an entry is unpacked only as far as its header needs (64 KiB
    first, then as many leading bytes as the reader asks for), entries whose
    records name the same member are read once, and everything unpacked counts
    against the import's budget. */
class ArchiveAudioHeaders
{
public:
    /** The archive and the budget must outlive this object. */
    ArchiveAudioHeaders (const ZipReader& archive, UnpackBudget& budget);

    /** Fills the header of the entry (empty text), or gives the reader's
        diagnostic or the archive's error text for it. */
    std::string read (const std::string& entryName, AudioHeader& header);

private:
    struct Outcome
    {
        std::optional<AudioHeader> header;
        /** The reader's diagnostic, when there is no header. */
        std::string text;
        /** What the unpacking said after the entry's name, when it failed. */
        std::string unpackFailure;
    };

    Outcome probe (ZipEntryReader& entry);

    const ZipReader& archive;
    UnpackBudget& budget;
    std::map<ZipMember, Outcome> outcomes;
};

/** The header of one entry of a zip archive held in memory, read as
    ArchiveAudioHeaders reads it; the archive's error text when that fails. */
std::string readAudioHeaderFromArchive (const void* archive, std::size_t archiveSize, const std::string& entryName,
                                        AudioHeader& header);

/** Reads the entry of an open archive as a file is read; "Eintrag nicht
    lesbar: " and the entry name when its stream has no known length or ends
    before the header the reader asked for, or the archive's error. */
std::string readAudioHeaderFromEntry (ProjectArchive& archive, const std::string& entryName, AudioHeader& header);

/** Grows the buffer towards `wanted` bytes by reading the stream (positioned
    at the end of what the buffer holds) in pieces of at most 1 MiB, stopping
    at a short read. True when the buffer grew. */
bool readStreamPrefix (juce::InputStream& stream, std::vector<std::uint8_t>& buffer, std::uint64_t wanted);

/** The outcome of one path asked during a project read. */
struct CachedAudioHeader
{
    /** The path named an existing file (not a folder). */
    bool fileExists = false;
    /** Present exactly when the read succeeded. */
    std::optional<AudioHeader> header;
    /** Empty exactly when the header is present. */
    std::string error;
};

/** One project read's headers by the path text as the reader asked for it.
    Entries are never removed or refreshed, so each path is opened once. */
using AudioHeaderCache = std::map<std::string, CachedAudioHeader>;

/** What the ask step tells the reader; the error stays in the cache. */
struct AudioHeaderLookup
{
    bool fileExists = false;
    std::optional<AudioHeader> header;
};

/** The final step's reader of one sample's header: an error text, empty when
    the header was filled. */
using SampleHeaderReader = std::function<std::string (const std::string& path, AudioHeader& header)>;

/** The ask step: the cached outcome of the path, read on first ask. A path
    that is not absolute on this system is never looked up relative to
    anything and, like a folder or a missing file, gives "Datei fehlt". */
AudioHeaderLookup lookupOrReadAudioHeader (const std::string& path, AudioHeaderCache& cache);

/** The answer step: copies the asked path's header (empty text) or gives its
    stored error; "nicht gefragt: " + path for a path that was never asked. */
std::string answeredAudioHeader (const AudioHeaderCache& cache, const std::string& path, AudioHeader& header);

} // namespace sarnik
