#include "App/Update/UpdateAddresses.h"

namespace sarnik
{
juce::String downloadFileName()
{
    // A build setting (SARNIK_DOWNLOAD_FILE_TEXT): each platform's build offers its own file.
    return SARNIK_DOWNLOAD_FILE_TEXT;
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
