#pragma once

// Recognises the copies that workstations write next to a project, from the
// path alone and without reading the file, and names the project each copy
// belongs to:
//
//   <song folder>/History/<name>.song            Studio One history copies
//   <name> DDDDDDDD-DDDDDD (Autosaved).song      Studio One autosave songs
//   <project folder>/Autosaves/<stem>.autosave N.<ext>   numbered autosaves
//
// Paths are UTF-8 byte texts; "/" and "\" both separate components, and every
// comparison is on bytes unless it says lowercased. Nothing here keeps state,
// so any thread may call it.

#include <string>

namespace sarnik
{

/** The version-grouping keys of one stored project path. */
struct SongCopyKeys
{
    /** The file's folder + "/" + its stem; every path has one. */
    std::string copyKey;

    /** The copy key of the project this copy belongs to; empty when the path
        is not recognised as a copy. */
    std::string ownerKey;
};

/** The part after the last "/" or "\"; the whole path when it has neither. */
std::string fileNameOf (const std::string& path);

/** ASCII A to Z turned into a to z; every other byte unchanged. */
std::string lowerCase (const std::string& text);

/** True when the name has a "." and the part from its last "." on is ".song"
    in any case. */
bool hasSongExtension (const std::string& fileName);

/** The name before its last "."; the whole name when it has no "." or its
    last "." is its first character (".song"). */
std::string fileStem (const std::string& fileName);

/** True for a non-empty text of the digits 0 to 9 only. */
bool isAllDigits (const std::string& text);

/** The counter after ".autosave ": digits, or digits, one space and digits
    ("3", "3 12"). */
bool isAutosaveCounter (const std::string& text);

/** For a stem "<base> DDDDDDDD-DDDDDD (Autosaved)" with a non-empty base, the
    base; otherwise the empty text. */
std::string autosavedBaseName (const std::string& stem);

/** A ".song" file whose folder is named exactly "History". */
bool isStudioOneHistoryCopy (const std::string& path);

/** A ".song" file whose stem has the autosave form, in any folder. */
bool isSongAutosave (const std::string& path);

/** The copy key of the path, and the owner key when the path is a Studio One
    history copy or a numbered autosave in an "autosaves" folder. */
SongCopyKeys songAutosaveInfo (const std::string& path);

} // namespace sarnik
