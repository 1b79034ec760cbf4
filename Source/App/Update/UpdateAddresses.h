#pragma once

// The maker's web addresses: settings of the deployment with placeholder defaults
// under example.invalid (never looked up), and the addresses composed from the
// download folder once at start.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** The setting with the download folder's address (ends with "/downloads/sarnik/"). */
inline constexpr const char* downloadFolderAddressKey = "download_folder_address";
/** The setting with the product page's address (ends with "/sarnik/"). */
inline constexpr const char* productPageAddressKey = "product_page_address";
/** The setting with the privacy page's address. */
inline constexpr const char* privacyPageAddressKey = "privacy_page_address";
inline const juce::String defaultDownloadFolderAddress = "https://www.example.invalid/downloads/sarnik/";
inline const juce::String defaultProductPageAddress = "https://www.example.invalid/sarnik/";
inline const juce::String defaultPrivacyPageAddress = "https://www.example.invalid/sarnik/privacy/";

/** The file offered for download: the program of the platform this one runs on ("Sarnik.exe"
    on Windows, the disk image on macOS, the AppImage of the processor on Linux). */
juce::String downloadFileName();

/** The addresses built on the download folder. */
struct ServiceAddresses
{
    juce::String downloadFolder, updateAnswer, download, changelog, manual, productPage, privacyPage;
};

/** Composes the addresses from the stored settings; an empty one takes its default, and the
    folder gets its closing "/". */
ServiceAddresses composeServiceAddresses (const juce::String& storedDownloadFolder, const juce::String& storedProductPage,
                                          const juce::String& storedPrivacyPage);
} // namespace sarnik
