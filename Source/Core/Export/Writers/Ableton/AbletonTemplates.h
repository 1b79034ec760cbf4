#pragma once

// The Live documents built into the program that the set writer copies from.
// Both are plain UTF-8 XML texts, fixed at build time.

#include <string_view>

namespace sarnik
{

/** A Live 10.1.9 set with one audio and one MIDI track as prototypes (ids 8
    and 12, each with one arrangement clip), the master's tempo (target 8) and
    time signature (target 10) with one envelope event each, an empty locator
    list and no return tracks or devices. */
std::string_view abletonExportTemplate();

/** One `GroupTrack` (id 35) with eight group slots, its output to the master
    and an empty device chain. */
std::string_view abletonGroupTrackTemplate();

/** `AbletonPluginTemplates`: a VST3 `PluginDevice`, an `AuPluginDevice` and a
    VST2 `PluginDevice`, in this order, each with `Id` 0 and its target ids 0. */
std::string_view abletonPluginTemplates();

} // namespace sarnik
