#pragma once

// The name key under which the plugin catalogue recognises a plugin across
// formats and spellings ("Synth_x64.dll", "synth.vst3" and "Synth" share one).
// A pure function; safe from any thread.

#include <string>
#include <string_view>

namespace sarnik
{

/** The name key of a plugin name or file name: white space (space, tab, line
    feed, carriage return) trimmed and each inner run folded into one space,
    ASCII capitals lowered (other bytes kept, so non-ASCII letters keep their
    case), then the bundle suffixes ".component", ".vst3", ".vst", ".dll",
    ".clap", "(x64)", "_x64" and " x64" cut from the end with the spaces before
    them, pass after pass until a pass cuts nothing. A name that equals a suffix
    is kept. May be empty. */
std::string pluginBundleName (std::string_view name);

/** The loose name key, used only to propose similar names: the name key with a
    trailing version ("2", "v1.2.3", " 7", "-3") cut and every space removed.
    A version whose dots do not each follow a digit is kept whole ("x.2"); a
    key that is all version gives an empty text ("808", "1.2"). */
std::string looseNameKey (std::string_view name);

} // namespace sarnik
