#pragma once

// Deciding which file on this computer each sample reference of a Live set
// means, or why none can be named. Every result carries a state and a
// one-sentence evidence text; a file that matches only by a numbered name and
// the size is proposed ("kandidat"), never taken. Works on texts only: the
// known files are listed by the caller, no file is opened here.

#include "Core/Model/AudioHeader.h"
#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Ableton/AbletonLibraryFolders.h"
#include "Core/Readers/Ableton/PendingAudioClip.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

class KnownFileIndex;

/** The outcome of locating the file of one sample reference. */
struct SampleResolution
{
    /** "zu_pruefen", "kandidat", "mehrdeutig", "nicht_gefunden" or "nicht_zugaenglich". */
    std::string state;
    /** The reference's originalPfad when present. */
    std::optional<std::string> storedPath;
    /** The file meant, as in the known-file list; empty when none. */
    std::string path;
    std::string evidence;
    /** Filled later by the import wrapper from the file at path. */
    std::optional<AudioHeader> header;
    std::string headerError;
    bool candidate = false;
    bool chosenByHand = false;
};

/** The LivePackId that Live writes for its Core Library. */
inline constexpr std::string_view abletonCoreLibraryPackId = "www.ableton.com/0";

/** One result per reference, in the same order. The known files are the
    listed ones, then the added ones; they are compared as exact byte strings
    and in that list order. */
std::vector<SampleResolution> resolveAbletonSamplePath (const std::vector<PendingAudioClip>& references,
                                                        const KnownFileIndex& listedFiles,
                                                        const std::vector<KnownFile>& addedFiles,
                                                        const AbletonLibraryFolders& libraries);

/** The same for one list of known files. */
std::vector<SampleResolution> resolveAbletonSamplePath (const std::vector<PendingAudioClip>& references,
                                                        const std::vector<KnownFile>& knownFiles,
                                                        const AbletonLibraryFolders& libraries);

/** The reference's path inside the user library (type "6") or the Core Library
    (type "5" with the Core Library's pack id); empty otherwise or when the
    relative path is absolute or climbs with "..". */
std::string abletonLibraryPath (const PendingAudioClip& reference, const AbletonLibraryFolders& libraries);

/** The path type is exactly "5" or "6". */
bool isLibraryRelative (const PendingAudioClip& reference);

/** originalGroesse when present, else suchGroesse, without leading zeros; empty
    when that text is not all decimal digits. */
std::string expectedSampleSize (const PendingAudioClip& reference);

/** Drops empty and "." parts and folds ".." into the part before it; a ".."
    that has nothing to climb stays in a relative path and goes in an absolute one. */
std::string normalizeSlashPath (std::string_view path);

/** Project root + "/" + relativerPfad, normalised; empty unless the reference
    has a relative, non-library path (with ".." only for type "1"). */
std::string expectedRelativePath (const PendingAudioClip& reference);

} // namespace sarnik
