/*
 * Produces the about card's texts and opens its documents. Each open function asks the platform
 * shell and answers with a text: empty when the system took the request, otherwise the place to
 * show the user. The manual and changelog share one route, the shipped file first and then the web
 * address, while the download is web only.
 */
#include "App/Update/AboutContent.h"

#include "Core/Platform/BuildInfo.h"

namespace sarnik
{
namespace
{
/** The place when the open failed, logged; empty when it went through. */
juce::String opened (const juce::String& what, const juce::String& error, const juce::String& place)
{
    if (error.isEmpty())
        return {};
    juce::Logger::writeToLog ("About | " + what + " not opened | " + error);
    // An empty place would read as success to the caller, so the document's name stands in for it.
    return place.isNotEmpty() ? place : what;
}
} // namespace

juce::String aboutVersionLine()
{
    // The replacement is case sensitive, so in "Version VERSION" just the capital word gives way
    // to the number.
    if (!builtFromGitCheckout())
        return TRANS ("Version VERSION, not built from a git checkout").replace ("VERSION", buildVersionText());
    return TRANS ("Version VERSION").replace ("VERSION", buildVersionText() + " (" + buildCommitText() + ")");
}

juce::String aboutBuildLine()
{
    // The date is the commit's; a build from no checkout has none to show.
    if (!builtFromGitCheckout())
        return {};
    return TRANS ("Built DATE").replace ("DATE", buildDateText());
}

juce::String openShippedDocument (PlatformShell& shell, const juce::File& folder, const juce::String& name,
                                  const juce::String& fallbackAddress)
{
    const auto file = folder.getChildFile (name);
    const bool shipped = file.existsAsFile();
    if (shipped && shell.openWithDefaultApp (file).isEmpty())
        return {};
    // When the file is there but neither it nor the address opens, the user is given the file's
    // path.
    return opened (name, shell.openUrl (fallbackAddress), shipped ? file.getFullPathName() : fallbackAddress);
}

juce::String openManual (PlatformShell& shell, const juce::File& folder, const ServiceAddresses& addresses)
{
    return openShippedDocument (shell, folder, "Sarnik_Manual.pdf", addresses.manual);
}

juce::String openChangelog (PlatformShell& shell, const juce::File& folder, const ServiceAddresses& addresses,
                            bool newerVersionKnown)
{
    // The shipped changelog cannot tell of a version newer than the program it came with, so it is
    // not tried here.
    if (newerVersionKnown)
        return opened ("changelog", shell.openUrl (addresses.changelog), addresses.changelog);
    return openShippedDocument (shell, folder, "changelog.txt", addresses.changelog);
}

juce::String openDownloadPage (PlatformShell& shell, const ServiceAddresses& addresses)
{
    return opened ("download", shell.openUrl (addresses.download), addresses.download);
}

juce::File programFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}
} // namespace sarnik
