/*
 * Brings sounds from disk, from zip archives in memory and from project archives to the header
 * probe, and keeps answers that may be asked for again. Disk files and project archive entries are
 * read as seekable streams, while entries of a zip in memory are unpacked from the front in
 * growing prefixes until the probe stops asking. ArchiveAudioHeaders remembers outcomes by member,
 * lookupOrReadAudioHeader by path in the caller's cache. answeredAudioHeader only consults that
 * cache, so a path has to pass through lookupOrReadAudioHeader first.
 */
#include "Core/Media/AudioHeaderReader.h"

#include "Core/Media/AudioHeaderProbe.h"
#include "Core/Formats/ZipArchive.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/WholeFile.h"

#include <algorithm>

namespace sarnik
{

std::string probeAudioHeader (const void* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                              AudioHeader& header, std::uint64_t& needBytes)
{
    return AudioHeaderProbe::probeAudioHeader (bytes, bytesRead, fileLength, header, needBytes);
}

std::string probeAudioHeaderInMemory (const void* bytes, std::uint64_t length, AudioHeader& header)
{
    return AudioHeaderProbe::probeAudioHeaderInMemory (bytes, length, header);
}

std::string readAudioHeaderFromFile (const juce::File& file, AudioHeader& header)
{
    const auto unreadable
        = "Datei nicht lesbar: " + platform::nativeSlashPath (file.getFullPathName()).toStdString();
    // A sample path that names a FIFO or a device would block a plain open.
    const auto stream = openRegularFile (file);
    if (stream == nullptr)
        return unreadable;
    return AudioHeaderProbe::readFromStream (*stream, header, unreadable);
}

ArchiveAudioHeaders::ArchiveAudioHeaders (const ZipReader& zip, UnpackBudget& unpackBudget)
    : archive (zip), budget (unpackBudget)
{
}

std::string ArchiveAudioHeaders::read (const std::string& entryName, AudioHeader& header)
{
    // The entry is opened even when its outcome is known, because the member that serves as key
    // comes from it. A failure to open is returned without being remembered.
    auto entry = archive.open (entryName, &budget);
    if (! entry.error().empty())
        return entry.error();

    auto known = outcomes.find (entry.member());
    if (known == outcomes.end())
        known = outcomes.emplace (entry.member(), probe (entry)).first;

    const auto& outcome = known->second;
    // The stored failure lacks the entry name, which is added here, so two names sharing one
    // member each get a message with their own name.
    if (! outcome.unpackFailure.empty())
        return zipUnpackFailureText (entryName, outcome.unpackFailure);
    if (outcome.header.has_value())
        header = *outcome.header;
    return outcome.text;
}

ArchiveAudioHeaders::Outcome ArchiveAudioHeaders::probe (ZipEntryReader& entry)
{
    constexpr std::uint64_t firstRead = 65536;
    Outcome outcome;
    std::uint64_t wanted = std::min (entry.size(), firstRead);
    for (;;)
    {
        if (! entry.require (wanted))
        {
            outcome.unpackFailure = entry.unpackFailure();
            return outcome;
        }

        // An empty entry is a file too short for a header, not a missing input.
        static const std::uint8_t noBytes = 0;
        const void* data = entry.available() == 0 ? &noBytes : entry.data();
        AudioHeader found;
        std::uint64_t needBytes = 0;
        outcome.text = AudioHeaderProbe::probeAudioHeader (data, entry.available(), entry.size(), found, needBytes);
        // The answer is final when nothing more is asked for (0 is never above the available
        // bytes) or when the request exceeds the entry. Otherwise needBytes is larger than what is
        // held, so each further pass asks for more and the loop ends.
        if (needBytes <= entry.available() || needBytes > entry.size())
        {
            if (outcome.text.empty())
                outcome.header = found;
            return outcome;
        }
        // Grown at least twofold, so that a reader asking byte by byte costs no more than once.
        wanted = std::max (needBytes, std::min (entry.size(), 2 * entry.available()));
    }
}

std::string readAudioHeaderFromArchive (const void* archive, std::size_t archiveSize, const std::string& entryName,
                                        AudioHeader& header)
{
    const ZipReader zip (archive, archiveSize);
    // The budget lives for this one call, so separate calls do not count against each other.
    UnpackBudget budget;
    return ArchiveAudioHeaders (zip, budget).read (entryName, header);
}

std::string readAudioHeaderFromEntry (ProjectArchive& archive, const std::string& entryName, AudioHeader& header)
{
    auto media = archive.openEntry (entryName);
    if (media.stream == nullptr)
        return media.error;
    return AudioHeaderProbe::readFromStream (*media.stream, header, "Eintrag nicht lesbar: " + entryName);
}

bool readStreamPrefix (juce::InputStream& stream, std::vector<std::uint8_t>& buffer, std::uint64_t wanted)
{
    constexpr std::uint64_t pieceLimit = 1048576;
    const auto before = buffer.size();
    while ((std::uint64_t) buffer.size() < wanted)
    {
        const auto held = buffer.size();
        // Pieces keep the buffer from being sized for a large request before the data has arrived,
        // and they fit the int that read takes. From an empty buffer, 2500000 bytes are read as
        // 1048576, 1048576 and 402848.
        const auto piece = (std::size_t) std::min<std::uint64_t> (wanted - held, pieceLimit);
        buffer.resize (held + piece, 0);
        const auto got = std::max (0, stream.read (buffer.data() + held, (int) piece));
        // Cuts off the zero filler behind the bytes that really arrived; a negative result counted
        // as none.
        buffer.resize (held + (std::size_t) got);
        if ((std::size_t) got < piece)
            break;
    }
    return buffer.size() > before;
}

AudioHeaderLookup lookupOrReadAudioHeader (const std::string& path, AudioHeaderCache& cache)
{
    // A missing or unreadable path is answered from the cache as well, without touching the disk
    // again.
    if (const auto known = cache.find (path); known != cache.end())
        return { known->second.fileExists, known->second.header };

    CachedAudioHeader entry;
    const auto text = juce::String::fromUTF8 (path.data(), (int) path.size());
    // "~" would be taken for the home folder: a project's path never means it.
    if (juce::File::isAbsolutePath (text) && ! text.startsWithChar ('~'))
        entry.fileExists = isRegularFile (juce::File (text));

    if (entry.fileExists)
    {
        AudioHeader header;
        entry.error = readAudioHeaderFromFile (juce::File (text), header);
        if (entry.error.empty())
            entry.header = header;
    }
    else
    {
        entry.error = "Datei fehlt";
    }

    // The entry has been moved into the map, so the answer is built from the stored one.
    const auto& stored = cache.emplace (path, std::move (entry)).first->second;
    return { stored.fileExists, stored.header };
}

std::string answeredAudioHeader (const AudioHeaderCache& cache, const std::string& path, AudioHeader& header)
{
    const auto known = cache.find (path);
    if (known == cache.end())
        return "nicht gefragt: " + path;
    if (known->second.header.has_value())
    {
        header = *known->second.header;
        return {};
    }
    return known->second.error;
}

} // namespace sarnik
