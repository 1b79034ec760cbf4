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

// Each open below gives the empty text when the system took the request, else the place the
// user finds the document: the file beside the program when it is there, else the address.

/** Opens the file of that name beside the program with its default application; when it is
    not there or does not open, the fallback address in the browser. */
juce::String openShippedDocument (PlatformShell& shell, const juce::File& programFolder, const juce::String& name,
                                  const juce::String& fallbackAddress);

/** The manual beside the program, else the download folder's. */
juce::String openManual (PlatformShell& shell, const juce::File& programFolder, const ServiceAddresses& addresses);
/** The online changelog when a newer version is known, else the one beside the program first. */
juce::String openChangelog (PlatformShell& shell, const juce::File& programFolder, const ServiceAddresses& addresses,
                            bool newerVersionKnown);
/** The offered download in the browser. */
juce::String openDownloadPage (PlatformShell& shell, const ServiceAddresses& addresses);

/** The folder of the running program. */
juce::File programFolder();
} // namespace sarnik
