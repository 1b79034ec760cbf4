#pragma once

// Placing a written project file under its final name: the bytes go to a
// hidden file beside it, are synced to the disk, and only then take the name,
// so that a crash or a failed write never leaves a cut file where the user
// looks for the project.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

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
    write made on top of it must be flushed or gone before it returns. The
    stream can go back to an earlier position, as a WAV writer does for its
    header. */
FilePlacing writeFileIntoPlace (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

/** The same through a temporary file of the caller's naming beside the target:
    writers whose files keep a temporary name of their own, or that may write
    one target from two threads at once, give it here. */
FilePlacing writeFileIntoPlace (const juce::File& target, const juce::File& temporary,
                                const std::function<bool (juce::OutputStream&)>& write);
FilePlacing writeFileIntoPlace (const juce::File& target, const juce::File& temporary, const void* data, std::size_t size);

/** A stream that passes everything on to one it does not own, for writers
    that insist on owning theirs (an audio format writer) but must write into
    the stream writeFileIntoPlace lends. */
class BorrowedOutputStream final : public juce::OutputStream
{
public:
    explicit BorrowedOutputStream (juce::OutputStream& target) : out (target) {}

    void flush() override { out.flush(); }
    bool setPosition (juce::int64 position) override { return out.setPosition (position); }
    juce::int64 getPosition() override { return out.getPosition(); }
    bool write (const void* data, size_t size) override { return out.write (data, size); }

private:
    juce::OutputStream& out;
};

/** A file the disk did not take whole (a full disk, a cut write, a failed sync,
    close or rename), with the system's error number, 0 when it gave none. A
    writer that gave up on its own bytes is no such failure. */
struct FileWriteFailure
{
    juce::File target;
    int systemError = 0;
};

/** The first write failure of this thread's writeFileIntoPlace calls since the
    last call, which forgets it; unset when there was none. An export asks after
    each step that writes, so that the cause reaches the user without passing
    through every writer's result. */
std::optional<FileWriteFailure> takeFileWriteFailure();

/** For tests: from now on the disk takes that many more bytes, summed over
    every file written through writeFileIntoPlace in the process; a write past
    them fails as on a full disk. A negative number lifts the bound. Gives
    the room that was left before. */
std::int64_t setFileWriteRoom (std::int64_t bytes);

} // namespace sarnik
