#pragma once

// The plugins of a REAPER project: the VST, AU, CLAP and JS entries of every
// track's FXCHAIN and of the MASTERFXLIST, as devices with their plugin ids,
// in file order. Nothing here fails: an entry that cannot be identified still
// gives a device with what is known.

#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Reaper/ReaperText.h"

#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** Appends the devices of the project: each TRACK's direct FXCHAIN children
    (track "reaper_track_" and the track's position among the TRACK blocks),
    and the MASTERFXLIST (no track, channel "Master"). */
void collectReaperDevices (const ReaperNode& root, std::vector<ProjectDevice>& devices);

/** Appends the devices of one FXCHAIN or MASTERFXLIST block; every entry
    (VST, AU, CLAP or JS with a token) takes a slot, also one that gives no
    device. An empty track id leaves the track unset. */
void readReaperPluginDevice (const ReaperNode& block, const std::string& trackId, const std::string& channel,
                             std::vector<ProjectDevice>& devices);

/** The entry's kind prefix (the display text before its first ":", or the
    JS name) is at least two characters and ends in "i": VSTi, AUi, CLAPi. */
bool isReaperInstrument (const ReaperNode& entry);

/** The plugin name and maker of an entry's display text: the text after its kind prefix (after the
    first blank), without enclosing double quotes, split at its last " (" into the name and the maker
    in those parentheses. A last parenthesis in which REAPER notes the plugin's channels ("64 out",
    "2 in 8 out", "8ch", "2->8ch", "mono") is no maker and belongs to neither. */
void splitReaperPluginName (std::string_view displayText, std::string& name, std::string& maker);

/** The four characters of a decimal 32-bit number, most significant first;
    empty when the text is no such number or a byte is not printable ASCII. */
std::string fourCharCodeText (std::string_view text);

} // namespace sarnik
