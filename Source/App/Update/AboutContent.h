#pragma once

// What the about card shows and does, apart from drawing it: the version and
// build lines, and the manual and changelog, opened from beside the program when
// they are there and from the maker's download folder otherwise. Every open goes
// through the platform shell.

#include "App/Shell/PlatformShell.h"
#include "App/Update/UpdateAddresses.h"

#include <juce_core/juce_core.h>

namespace sarnik
{
/** "Version 1.4.2 (c3cdb187+)". */
juce::String aboutVersionLine();
/** "Built 2026-12-11". */
juce::String aboutBuildLine();

/** Opens the file of that name beside the program with its default application; when it is
    not there or does not open, the fallback address in the browser. */
void openShippedDocument (PlatformShell& shell, const juce::File& programFolder, const juce::String& name,
                          const juce::String& fallbackAddress);

/** The manual beside the program, else the download folder's. */
void openManual (PlatformShell& shell, const juce::File& programFolder, const ServiceAddresses& addresses);
/** The online changelog when a newer version is known, else the one beside the program first. */
void openChangelog (PlatformShell& shell, const juce::File& programFolder, const ServiceAddresses& addresses,
                    bool newerVersionKnown);
/** The offered download in the browser. */
void openDownloadPage (PlatformShell& shell, const ServiceAddresses& addresses);

/** The folder of the running program. */
juce::File programFolder();
} // namespace sarnik
