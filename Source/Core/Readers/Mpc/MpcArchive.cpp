/*
 * Unpacks a zipped project into one MpcProjectInput in a fixed order: the top-level project file,
 * whose name gives the data folder, then the list of sequences, then one pass over the entries for
 * sequence and program files. A failure on the way ends the read with the error set and no
 * project, except that a sequence file which does not unpack is only noted by its number.
 * Everything is unpacked through extractLimited, so all of it draws on the caller's budget.
 */
#include "Core/Readers/Mpc/MpcArchive.h"

#include "Core/Formats/ZipArchive.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/AutosaveCopies.h"

namespace sarnik
{
namespace
{
bool hasSeparator (std::string_view name)
{
    return name.find_first_of ("/\\") != std::string_view::npos;
}

// The ending has to be given in lower case, since only the tail of the name is lowered before the
// comparison.
bool endsWithLower (const std::string& name, std::string_view ending)
{
    return name.size() >= ending.size() && lowerCase (name.substr (name.size() - ending.size())) == ending;
}

/** The entry within the whole-file limit and the import's budget. */
ZipExtractResult extractLimited (const ZipReader& zip, const ZipEntry& entry, UnpackBudget& budget)
{
    // The listed size is tested first, so an entry over the limit is refused before anything of it
    // is unpacked.
    if (entry.size > wholeFileLimit)
        return {std::nullopt, zipUnpackFailureText (entry.name, " (zu gross)")};
    return zip.extract (entry.name, &budget);
}
} // namespace

MpcArchiveRead readMpcArchive (const void* bytes, std::size_t length, const std::string& projectFolder,
                               UnpackBudget& budget)
{
    MpcArchiveRead result;
    ZipReader zip (bytes, length);
    const auto& listing = zip.listing();
    if (!listing.error.empty())
    {
        result.error = listing.error;
        return result;
    }

    // Points into the listing that zip holds, so it is valid only while zip lives.
    const ZipEntry* projectEntry = nullptr;
    for (const auto& entry : listing.entries)
    {
        // A project file inside a folder is passed over, so a nested copy neither counts as the
        // project nor makes the choice ambiguous.
        if (hasSeparator (entry.name) || !endsWithLower (entry.name, ".xpj"))
            continue;
        if (projectEntry != nullptr)
        {
            result.error = "more than one .xpj file in the .xpa";
            return result;
        }
        projectEntry = &entry;
    }
    if (projectEntry == nullptr)
    {
        result.error = ".xpa without an .xpj file";
        return result;
    }

    auto projectBytes = extractLimited (zip, *projectEntry, budget);
    if (!projectBytes.bytes.has_value())
    {
        result.error = projectBytes.error;
        return result;
    }
    auto file = readMpcProjectXml (projectBytes.bytes->data(), projectBytes.bytes->size());
    if (file.isMpc3)
    {
        result.error = "MPC 3 archives are not imported";
        return result;
    }
    if (!file.project.has_value())
    {
        result.error = file.error;
        return result;
    }

    // Cuts the four characters of ".xpj" and keeps the letter case: "Song.xpj" gives
    // "Song_[ProjectData]\", which the entries below must match exactly.
    const auto prefix = projectEntry->name.substr (0, projectEntry->name.size() - 4) + "_[ProjectData]\\";
    const auto* listEntry = listing.findEntry (prefix + "All Sequences & Songs.xal");
    if (listEntry == nullptr)
    {
        result.error = "the list of sequences is not readable";
        return result;
    }
    auto listBytes = extractLimited (zip, *listEntry, budget);
    if (!listBytes.bytes.has_value())
    {
        result.error = listBytes.error;
        return result;
    }
    auto list = readMpcSequenceList (listBytes.bytes->data(), listBytes.bytes->size());
    if (!list.list.has_value())
    {
        result.error = list.error;
        return result;
    }

    MpcProjectInput input;
    input.file = std::move (*file.project);
    input.sequences = std::move (list.list->sequences);
    input.songs = std::move (list.list->songs);
    input.projectFolder = projectFolder;

    for (const auto& entry : listing.entries)
    {
        // Counted before the folder test, so samples outside the data folder are included.
        if (endsWithLower (entry.name, ".wav"))
            ++result.wavEntryCount;
        if (entry.name.compare (0, prefix.size(), prefix) != 0)
            continue;
        const auto rest = entry.name.substr (prefix.size());
        if (hasSeparator (rest))
            continue;
        if (const auto number = mpcSequenceFileNumber (rest))
        {
            // A sequence that does not unpack is counted, not fatal.
            auto extracted = extractLimited (zip, entry, budget);
            if (extracted.bytes.has_value())
            {
                // When two entries give the same number, the later one that unpacks replaces the
                // earlier and clears its unreadable mark.
                input.sequenceFiles[*number] = std::move (*extracted.bytes);
                input.unreadableSequenceNumbers.erase (*number);
            }
            else
                input.unreadableSequenceNumbers.insert (*number);
        }
        else if (isMpcProgramFileName (rest))
        {
            auto extracted = extractLimited (zip, entry, budget);
            if (!extracted.bytes.has_value())
            {
                result.error = extracted.error;
                return result;
            }
            input.programFiles[rest] = std::move (*extracted.bytes);
        }
    }
    // Set only here, so a program file that fails in the loop leaves the project empty even though
    // sequences were already unpacked.
    result.project = std::move (input);
    return result;
}

} // namespace sarnik
