// Finding the Ableton user library and Core Library (see the header).

#include "Core/Readers/Ableton/AbletonLibraryFolders.h"

#include "Core/Platform/PathRules.h"

namespace sarnik
{

namespace
{
std::string slashPath (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/').toStdString();
}

// Sub-folders in listing order whose names match the wildcard without regard
// to case, as on the file systems Live runs on.
juce::Array<juce::File> matchingFolders (const juce::File& root, const juce::String& wildcard)
{
    juce::Array<juce::File> found;

    // A missing root simply yields no folders, so a machine without Live needs no special case in
    // the callers.
    if (!root.isDirectory())
        return found;

    for (const auto& folder : root.findChildFiles (juce::File::findDirectories, false, "*"))
        if (folder.getFileName().matchesWildcard (wildcard, true))
            found.add (folder);

    return found;
}
} // namespace

// The only place that asks the system for its folders; the searches below work on whatever roots
// they are given.
AbletonSystemFolders abletonSystemFolders()
{
    AbletonSystemFolders folders;
#if JUCE_MAC
    folders.preferencesRoot =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Library/Preferences/Ableton");
    folders.installationRoot = juce::File ("/Applications");
#else
    folders.preferencesRoot =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ableton");
    folders.installationRoot =
        juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile ("Ableton");
#endif
    return folders;
}

AbletonLibraryFolders findAbletonLibraryFolders (std::string_view creator)
{
    // Saves asking for the system folders when the creator names no version.
    // libraryFoldersForCreator checks again because it can be called directly.
    if (abletonMajorVersion (creator).empty())
        return {};

    return libraryFoldersForCreator (creator, abletonSystemFolders());
}

// Reads the digits right after the marker, wherever the marker stands: "Ableton Live 11.3.4" gives
// "11". Without the marker, or with no digit straight after it, the result is empty.
std::string abletonMajorVersion (std::string_view creator)
{
    static constexpr std::string_view marker = "Ableton Live ";
    const auto at = creator.find (marker);

    if (at == std::string_view::npos)
        return {};

    auto rest = creator.substr (at + marker.size());
    std::size_t digits = 0;

    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;

    return std::string (rest.substr (0, digits));
}

AbletonLibraryFolders libraryFoldersForCreator (std::string_view creator, const AbletonSystemFolders& folders)
{
    const auto major = juce::String (abletonMajorVersion (creator));

    if (major.isEmpty())
        return {};

    AbletonLibraryFolders libraries;
    const auto cfg = findLibraryCfg (folders.preferencesRoot, major);

    // The two libraries are looked up independently, so a missing configuration file leaves only
    // the user library empty.
    if (cfg != juce::File())
        libraries.userLibrary = readUserLibraryPath (cfg);

    libraries.coreLibrary = findCoreLibrary (folders.installationRoot, major);
    return libraries;
}

// Splits the text after "Live " at the dots and reads the leading digits of each piece: "Live
// 11.3.10" gives 11, 3, 10, and a piece without leading digits counts as 0. Numbers are needed
// because as text "11.3.10" would sort before "11.3.9".
std::vector<int> liveFolderVersion (const juce::String& folderName)
{
    std::vector<int> version;
    const auto at = folderName.indexOf ("Live ");

    if (at < 0)
        return version;

    juce::StringArray pieces;
    pieces.addTokens (folderName.substring (at + 5), ".", "");

    for (const auto& piece : pieces)
    {
        int value = 0;

        for (auto c : piece)
        {
            // The limit is tested before multiplying, so the largest result is 100000000 * 10 + 9,
            // which still fits an int.
            if (c < '0' || c > '9' || value > 100000000)
                break;

            value = value * 10 + (int)(c - '0');
        }

        version.push_back (value);
    }

    return version;
}

juce::File findLibraryCfg (const juce::File& preferencesRoot, const juce::String& major)
{
    juce::File chosen;
    std::vector<int> chosenVersion;

    // The dot in the pattern keeps major versions apart: "Live 1.*" does not match "Live 11.3".
    for (const auto& folder : matchingFolders (preferencesRoot, "Live " + major + ".*"))
    {
        auto cfg = folder.getChildFile ("Library.cfg");

        // The file directly in the version folder takes precedence over the one in its Preferences
        // sub-folder.
        if (!cfg.existsAsFile())
            cfg = folder.getChildFile ("Preferences").getChildFile ("Library.cfg");

        if (!cfg.existsAsFile())
            continue;

        auto version = liveFolderVersion (folder.getFileName());

        // Vectors compare piece by piece, so 11.3.10 beats 11.3.9. The first file found is taken
        // even if its version is empty, and on a tie the folder listed first stays.
        if (chosen == juce::File() || chosenVersion < version)
        {
            chosen = cfg;
            chosenVersion = std::move (version);
        }
    }

    return chosen;
}

// Joins the stored parent path and project name: "C:\Music\" and "User Library" give
// "C:/Music/User Library". Any missing element on the way ends in an empty result.
std::string readUserLibraryPath (const juce::File& file)
{
    const auto root = juce::XmlDocument::parse (file);

    if (root == nullptr)
        return {};

    const auto* project = root->getChildByName ("ContentLibrary");
    project = project != nullptr ? project->getChildByName ("UserLibrary") : nullptr;
    project = project != nullptr ? project->getChildByName ("LibraryProject") : nullptr;

    if (project == nullptr)
        return {};

    auto valueOf = [project] (const char* name)
    {
        const auto* element = project->getChildByName (name);
        return element != nullptr ? element->getStringAttribute ("Value") : juce::String();
    };

    auto path = valueOf ("ProjectPath");
    const auto name = valueOf ("ProjectName");

    // Live writes a Windows path on Windows; on macOS the preferences hold a POSIX one.
    using namespace platform;
    const bool absolute = isAbsolutePath (path, PathStyle::windows) ||
                          (currentPathStyle() == PathStyle::posix && isAbsolutePath (path, PathStyle::posix));

    // A relative path has no known base here, and without a name the result would point at the
    // parent folder, so both are refused.
    if (name.isEmpty() || !absolute)
        return {};

    auto folder = slashPath (path);

    // Stops at one character, so the root "/" survives and back() below never sees an empty
    // string. The join then adds a slash only where none is left.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();

    return folder + (folder.back() == '/' ? "" : "/") + name.toStdString();
}

// Pools the matches of both folder layouts and answers only when there is exactly one. With two
// editions of the same major version installed, nothing tells which one the set belongs to, so the
// result is empty.
std::string findCoreLibrary (const juce::File& installationRoot, const juce::String& major)
{
    juce::Array<juce::File> contributed;

    // The space after the major version keeps 1 from matching 11 and requires an edition name, as
    // in "Ableton Live 11 Suite.app".
    for (const auto& bundle : matchingFolders (installationRoot, "Ableton Live " + major + " *.app"))
        if (const auto library = bundle.getChildFile ("Contents/App-Resources/Core Library"); library.isDirectory())
            contributed.add (library);

    for (const auto& installation : matchingFolders (installationRoot, "Live " + major + " *"))
        if (const auto library = installation.getChildFile ("Resources/Core Library"); library.isDirectory())
            contributed.add (library);

    return contributed.size() == 1 ? slashPath (contributed.getReference (0).getFullPathName()) : std::string();
}

} // namespace sarnik
