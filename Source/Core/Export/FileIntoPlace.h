#pragma once

// Placing a written project file under its final name: the bytes go to a
// hidden file beside it, are synced to the disk, and only then take the name,
// so that a crash or a failed write never leaves a cut file where the user
// looks for the project.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

namespace sarnik
{

/** How writeFileIntoPlace ended. */
enum class FilePlacing
{
    placed,
    /** The hidden file could not be made or written whole. */
    notWritten,
    /** The bytes were written but could not take the target's name. */
    notMoved
};

/** Writes the bytes to ".<name>.partial" beside the target (replacing one left
    over), syncs them and moves the file over the target. On failure the hidden
    file is removed and nothing written stands under the target's name. */
FilePlacing writeFileIntoPlace (const juce::File& target, const void* data, std::size_t size);

/** The same for a file written piece by piece: write gets a stream on the
    hidden file and gives false when it could not make its bytes. Any write to
    that stream the disk cuts short, one a wrapping stream makes in its own
    flush too, counts as a failed write, even when write gives true. Streams
    write made on top of it must be flushed or gone before it returns. */
FilePlacing writeFileIntoPlace (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

/** The same through a temporary file of the caller's naming beside the target:
    writers whose files keep a temporary name of their own, or that may write
    one target from two threads at once, give it here. */
FilePlacing writeFileIntoPlace (const juce::File& target, const juce::File& temporary,
                                const std::function<bool (juce::OutputStream&)>& write);
FilePlacing writeFileIntoPlace (const juce::File& target, const juce::File& temporary, const void* data, std::size_t size);

} // namespace sarnik
