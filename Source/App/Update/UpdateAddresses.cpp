#include "App/Update/UpdateAddresses.h"

namespace sarnik
{
juce::String downloadFileName()
{
    // The answer names only the version, so the file is the one of the platform this program
    // was built for: a Linux program offered the Windows one could not run it.
#if JUCE_WINDOWS
    return "Sarnik.exe";
#elif JUCE_MAC
    return "Sarnik.dmg";
#elif JUCE_ARM
    return "Sarnik-aarch64.AppImage";
#else
    return "Sarnik-x86_64.AppImage";
#endif
}

ServiceAddresses composeServiceAddresses (const juce::String& storedDownloadFolder, const juce::String& storedProductPage,
                                          const juce::String& storedPrivacyPage)
{
    const auto orDefault = [] (const juce::String& stored, const juce::String& fallback)
    { return stored.trim().isEmpty() ? fallback : stored.trim(); };
    ServiceAddresses addresses;
    addresses.downloadFolder = orDefault (storedDownloadFolder, defaultDownloadFolderAddress);
    if (!addresses.downloadFolder.endsWithChar ('/'))
        addresses.downloadFolder << "/";
    addresses.updateAnswer = addresses.downloadFolder + "version.json";
    addresses.download = addresses.downloadFolder + downloadFileName();
    addresses.changelog = addresses.downloadFolder + "changelog.txt";
    addresses.manual = addresses.downloadFolder + "Sarnik_Manual.pdf";
    addresses.productPage = orDefault (storedProductPage, defaultProductPageAddress);
    addresses.privacyPage = orDefault (storedPrivacyPage, defaultPrivacyPageAddress);
    return addresses;
}
} // namespace sarnik
