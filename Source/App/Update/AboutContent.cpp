#include "App/Update/AboutContent.h"

#include "Core/Platform/BuildInfo.h"

namespace sarnik
{
namespace
{
void opened (const juce::String& what, const juce::String& error)
{
    if (error.isNotEmpty())
        juce::Logger::writeToLog ("About | " + what + " not opened | " + error);
}
} // namespace

juce::String aboutVersionLine()
{
    return TRANS ("Version VERSION").replace ("VERSION", buildVersionText() + " (" + buildCommitText() + "+)");
}

juce::String aboutBuildLine()
{
    return TRANS ("Built DATE").replace ("DATE", buildDateText());
}

void openShippedDocument (PlatformShell& shell, const juce::File& folder, const juce::String& name,
                          const juce::String& fallbackAddress)
{
    const auto file = folder.getChildFile (name);
    if (file.existsAsFile() && shell.openWithDefaultApp (file).isEmpty())
        return;
    opened (name, shell.openUrl (fallbackAddress));
}

void openManual (PlatformShell& shell, const juce::File& folder, const ServiceAddresses& addresses)
{
    openShippedDocument (shell, folder, "Sarnik_Manual.pdf", addresses.manual);
}

void openChangelog (PlatformShell& shell, const juce::File& folder, const ServiceAddresses& addresses,
                    bool newerVersionKnown)
{
    if (newerVersionKnown)
        opened ("changelog", shell.openUrl (addresses.changelog));
    else
        openShippedDocument (shell, folder, "changelog.txt", addresses.changelog);
}

void openDownloadPage (PlatformShell& shell, const ServiceAddresses& addresses)
{
    opened ("download", shell.openUrl (addresses.download));
}

juce::File programFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}
} // namespace sarnik
