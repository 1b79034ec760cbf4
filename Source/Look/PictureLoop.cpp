/*
 * Captures the editor window again and again until the pictures hold still or time runs out, then
 * writes the last one. If the first phase shows no content, a second one starts, once only, with
 * the window centred or a fresh editor. The caller's LookEditor is replaced in place, so after the
 * return it still names the editor in use.
 */
#include "Look/PictureLoop.h"

#include "PluginJobs/JobFiles.h"

#include <cstdio>

namespace sarnik
{
PictureLoopResult waitForStablePicture (LookEditor& current, const LookEditorMaker& makeFresh,
                                        const juce::File& output)
{
    // Taken once: a fresh editor is judged by the size the first one had.
    const auto reference = current.editor->getLocalBounds();
    bool secondPhase = false;
    std::vector<LookSnapshot> list;
    auto start = juce::Time::getMillisecondCounterHiRes();
    for (;;)
    {
        dispatchMessagesFor (lookPassMs);
        list.push_back (captureWindowImage (current.window));
        if (isSnapshotSeriesStable (list, reference, secondPhase))
            break;
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        const bool changed = current.editor->getLocalBounds() != reference;
        if (secondPhase)
        {
            if (elapsed > lookSecondPhaseMs)
                break;
        }
        else if ((elapsed > lookFirstPhaseBlankMs || changed) && !list.back().hasContent (reference, false))
        {
            if (!changed)
                centreOnPrimaryMonitor (current.window);
            else
            {
                hideLookWindow (current.window);
                // The old editor is destroyed before the pause, so the two never exist together.
                current.editor.reset();
                dispatchMessagesFor (lookRemakePauseMs);
                current = makeFresh (true);
                if (current.editor == nullptr)
                    return {current.failure, true};
            }
            secondPhase = true;
            // Pictures from the first phase must not count towards stability in the second, which
            // also gets its full time.
            list.clear();
            start = juce::Time::getMillisecondCounterHiRes();
            continue;
        }
        else if (elapsed > lookFirstPhaseMs)
            break;
        // Three are kept, as many as the stability test reads. The newest stays, so list.back() is
        // valid after the loop.
        if (list.size() > 3)
            list.erase (list.begin());
    }

    hideLookWindow (current.window);
    std::fflush (stdout);
    // Only the last picture counts, never an older one that had content.
    const auto& last = list.back();
    if (!last.hasContent (reference, secondPhase))
        return {lookExitNoContent, false};
    const auto temporary = temporaryFileFor (output);
    const JobFileWrite write;
    if (!write.allowed() || !writeSnapshotPng (last, temporary) || !putTemporaryInPlace (temporary, output))
    {
        temporary.deleteFile();
        return {lookExitNotWritten, false};
    }
    return {lookExitWritten, false};
}
} // namespace sarnik
