/*
 * Works out the download folder from the XDG user-dirs.dirs file, falling back to "Downloads" in
 * the home folder. downloadsFolder gets the home and configuration folders from the system and the
 * environment and hands them to downloadsFolderIn. That reads the file line by line, has
 * downloadPathOf decode each value, and takes the first one that names an existing folder other
 * than home. A missing file gives no lines and so ends in the fallback.
 */
#include "App/Service/DownloadsFolder.h"

namespace sarnik
{
namespace
{
/** The path of an XDG_DOWNLOAD_DIR value: quoted, "$HOME/..." or absolute, with
    backslash escapes; empty when it is neither. */
juce::String downloadPathOf (const juce::String& value, const juce::File& home)
{
    auto text = value.trim();
    if (!text.startsWithChar ('"'))
        return {};
    juce::String path;
    bool escaped = false, closed = false;
    // Starts behind the opening quote and stops at the first unescaped one, so a trailing remark
    // on the line is ignored.
    for (auto p = text.getCharPointer() + 1; !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (escaped)
        {
            path += c;
            escaped = false;
        }
        else if (c == '\\')
            escaped = true;
        else if (c == '"')
        {
            closed = true;
            break;
        }
        else
            path += c;
    }
    if (!closed)
        return {};
    if (path == "$HOME")
        return home.getFullPathName();
    // Dropping the 5 characters of "$HOME" keeps the slash: "$HOME/Load" with home /home/a gives
    // /home/a/Load.
    if (path.startsWith ("$HOME/"))
        return home.getFullPathName() + path.substring (5);
    return juce::File::isAbsolutePath (path) ? path : juce::String();
}
} // namespace

juce::File downloadsFolderIn (const juce::File& home, const juce::File& configFolder)
{
    juce::StringArray lines;
    configFolder.getChildFile ("user-dirs.dirs").readLines (lines);
    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        if (!trimmed.startsWith ("XDG_DOWNLOAD_DIR"))
            continue;
        // The name is 16 characters long; a longer name that merely begins with it fails the test
        // for "=" below.
        const auto rest = trimmed.substring (16).trimStart();
        if (!rest.startsWithChar ('='))
            continue;
        const auto path = downloadPathOf (rest.substring (1), home);
        // "$HOME" alone means the user turned the folder off.
        if (path.isNotEmpty() && juce::File (path) != home && juce::File (path).isDirectory())
            return juce::File (path);
    }
    return home.getChildFile ("Downloads");
}

juce::File downloadsFolder()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // An unset or relative XDG_CONFIG_HOME is ignored in favour of .config in the home folder.
    const auto config = juce::File::isAbsolutePath (configHome) ? juce::File (configHome) : home.getChildFile (".config");
    return downloadsFolderIn (home, config);
}
} // namespace sarnik
