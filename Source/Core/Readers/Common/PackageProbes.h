#pragma once

// Project packages: Logic Pro and GarageBand projects (".logicx", ".band") and
// LUNA sessions (".luna") are folders that the library treats as one project
// file. This file decides what counts as a package, which file inside it holds
// the project's data, and the modification time and size by which the library
// update tells whether a stored project changed. Nothing here throws or writes.

#include "Core/Platform/FileTimes.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace sarnik
{

/** What a Logic Pro or GarageBand package holds. */
struct LogicPackageInfo
{
    /** The project data file chosen. */
    juce::File projectData;
    /** The package's "Resources/ProjectInformation.plist". */
    juce::File infoPlist;
    /** Empty when the package is usable. */
    juce::String problem;
    /** "GarageBand" for ".band", else "Logic Pro"; the name part of LastSavedFrom when the plist has it. */
    std::string appName;
    /** The version part of LastSavedFrom, else empty. */
    std::string version;
    /** The info plist is an XML property list, which is not read. */
    bool infoNotRead = false;
    /** The data file is the old top-level "projectData". */
    bool legacyLayout = false;
};

/** What a LUNA session package holds. */
struct LunaPackageInfo
{
    juce::File database;
    juce::String problem;
    /** Taken because it is the only database, without a matching description file. */
    bool onlyDatabase = false;
};

/** Time and size of what a stored project's source facts describe; both 0 when problem is set. */
struct ProjectFileFacts
{
    /** Milliseconds since 1970. */
    std::int64_t modifiedMs = 0;
    std::int64_t sizeBytes = 0;
    juce::String problem;
};

/** A directory whose extension, in lower case, is ".logicx", ".band" or ".luna". */
bool isProjectPackage (const juce::File& file);

/** The name's extension, in lower case, is ".logicx", ".band" or ".luna"; the file is not looked at. */
bool hasPackageExtension (const juce::File& file);

/** Chooses the project data of a Logic Pro or GarageBand package: the active
    alternative named by the info plist's "ActiveVariant", else the one
    alternative that holds "ProjectData", else the old top-level "projectData".
    Problems: "ProjectInformation.plist not readable", the property list's own
    error, "unclear which alternative is active", "ProjectData is missing". */
LogicPackageInfo probeLogicPackage (const juce::File& package);

/** Chooses the session database of a LUNA package: the "*.db" file whose ".json"
    companion names it by "uid", else the only "*.db" file. Problems: "LUNA
    package has multiple matching databases", "LUNA database is ambiguous",
    "LUNA database is missing". */
LunaPackageInfo probeLunaPackage (const juce::File& package);

/** For a plain file its own time and size, for a Sidplayer ".mus" song with
    its ".str" sidecar when exactly one can be opened (the later time, the summed
    size, as its import stores them); for a LUNA package those of its
    database, with its "-wal" file (the later time, the summed size); for a Logic
    or GarageBand package those of its project data, with its info plist.
    `listed` is the plain file's own look, where the walk of its folder took one:
    the file is not looked at again, only a Sidplayer song's sidecar is. */
ProjectFileFacts probeProjectPackage (const juce::File& file, const platform::FileFacts* listed = nullptr);

} // namespace sarnik
