#pragma once

// The two Ableton libraries that Live sample references may count from: the
// user's own library (named in Live's Library.cfg) and the Core Library of the
// Live installation. Only small configuration files and folder listings are
// read; nothing fails, and what cannot be found stays empty.

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct AbletonLibraryFolders
{
    /** Slash path; empty when not found. */
    std::string userLibrary;
    /** Slash path; empty when not found. */
    std::string coreLibrary;
};

/** Where Live keeps its preferences and its installations. Passed in so that
    tests can lay out their own trees. */
struct AbletonSystemFolders
{
    /** Holds one "Live x.y.z" folder per installed version with its Library.cfg. */
    juce::File preferencesRoot;
    /** Holds the Live installations (Windows) or application bundles (macOS). */
    juce::File installationRoot;
};

/** This computer's folders: on Windows the roaming and the common application
    data folders + "Ableton"; on macOS ~/Library/Preferences/Ableton and
    /Applications; elsewhere the user's and the common application data + "Ableton". */
AbletonSystemFolders abletonSystemFolders();

/** The libraries for the set's creator text (for example "Ableton Live 11.3.4")
    on this computer. */
AbletonLibraryFolders findAbletonLibraryFolders (std::string_view creator);

/** The same below the given folders. A creator without "Ableton Live " and
    digits after it gives two empty folders without touching the disk. */
AbletonLibraryFolders libraryFoldersForCreator (std::string_view creator, const AbletonSystemFolders& folders);

/** The digits right after the first "Ableton Live " of the creator text; empty when none. */
std::string abletonMajorVersion (std::string_view creator);

/** The Library.cfg of the newest preference folder of that major version, or a
    default juce::File when none holds one. */
juce::File findLibraryCfg (const juce::File& preferencesRoot, const juce::String& major);

/** The user library named in a Library.cfg, in slash form, or empty. */
std::string readUserLibraryPath (const juce::File& file);

/** The Core Library of the one installation of that major version; empty when
    there is none or more than one. */
std::string findCoreLibrary (const juce::File& installationRoot, const juce::String& major);

/** The numbers after the first "Live " of a folder name: "Live 11.2b" gives [11, 2]. */
std::vector<int> liveFolderVersion (const juce::String& folderName);

} // namespace sarnik
