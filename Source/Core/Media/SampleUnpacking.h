#pragma once

// A sample that a project names turned into a file of its own: a member of
// the project file (a ZIP member, a tracker module's sample) is copied out, a
// plain WAV whose data is Ogg, mu-law or MS-ADPCM is rewritten as PCM, any
// other plain file is used where it lies. Every file written gets a ".quelle"
// stamp of the source state it was made from, so a later call reuses it while
// the source is unchanged; files are written under a ".teil" name beside their
// target and moved into place only when complete.
//
// Written files stay below the unpack root: a member's own name is the last
// component of its path, refused when it is empty, "." or ".." or not clean
// UTF-8, and the target is checked to lie inside the root.

#include "Core/Model/Project.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sarnik
{

struct UnpackedSample
{
    /** The file to use; unset on failure. */
    juce::File file;
    juce::String error;
};

/** Moves a finished file onto its final name; true when the file is there now. */
using ReplaceFunction = std::function<bool (const juce::File& source, const juce::File& target)>;

/** juce::File::replaceFileIn: a target that exists is replaced in one step. */
bool replaceFileIn (const juce::File& source, const juce::File& target);

/** Whole members and converted files are limited to this many bytes. */
inline constexpr std::int64_t maxUnpackedBytes = 256000000;

/** The sample as a file: its own file, or one written below the root in the
    folder of its key. Fails with the media access's text, "the file could
    not be unpacked" or "the file is too large for Sarnik to unpack". */
UnpackedSample unpackProjectSample (const juce::File& root, const juce::File& projectFile, const std::string& sampleKey,
                                    const std::string& path, bool plainFile, const ReplaceFunction& replace);

/** Unpacks every audio content that lies inside the project file, in clip
    order and depth first, and points it at its file; stops when asked. */
void unpackProjectSamples (std::vector<Clip>& clips, const juce::File& projectFile, const juce::File& root,
                           const std::function<bool()>& stop);

/** The size in bytes, a blank and the modification time in milliseconds. */
juce::String sourceStamp (const juce::File& file);

/** 24 for Ogg data inside a WAV, 16 for mu-law and MS-ADPCM, 0 for anything else. */
int conversionBits (const std::uint8_t* head, std::size_t length);

} // namespace sarnik
