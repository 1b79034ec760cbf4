#pragma once

// The picture loop: capture the hidden editor every 100 ms of message
// dispatching until the picture has content and holds still, moving the window
// onto the screen (or making the editor afresh) when nothing shows off screen;
// then write the last picture.

#include "Core/Plugins/LookExitCodes.h"
#include "Look/HiddenLookWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace sarnik
{
/** An editor on the desktop with its native window. */
struct LookEditor
{
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    LookWindowHandle window = 0;
    /** Without an editor: the picture program's exit code that says why. */
    int failure = 0;
};

/** Makes an editor and puts it on the desktop (centred or off screen); no editor
    when that failed. */
using LookEditorMaker = std::function<LookEditor (bool centred)>;

/** Dispatching before each capture; how long the first phase waits for content off
    screen and in all; how long the second phase runs; the pause before an editor is
    made afresh. */
inline constexpr int lookPassMs = 100;
inline constexpr int lookFirstPhaseBlankMs = 1500;
inline constexpr int lookFirstPhaseMs = 9500;
inline constexpr int lookSecondPhaseMs = 8000;
inline constexpr int lookRemakePauseMs = 300;

struct PictureLoopResult
{
    /** 0 written, 3 no content in time, 7 not written or moved. */
    int exitCode = lookExitNotWritten;
    /** The editor could not be made afresh: nothing was decided. */
    bool freshEditorFailed = false;
};

/** Runs until stable or out of time and writes the picture through "<output>.neu";
    the editor may be replaced on the way. */
PictureLoopResult waitForStablePicture (LookEditor& current, const LookEditorMaker& makeFresh,
                                        const juce::File& output);
} // namespace sarnik
