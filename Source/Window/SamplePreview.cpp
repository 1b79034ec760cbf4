/*
 * Carries play requests from the views to the clip and sample commands, and the sample player's
 * state back to the hooks. A state change takes the full state from updateSamplePreview, while a
 * tick puts together a small one from the player's key, progress and duration. Tiles and slots
 * play a sample over the range their clip's slices cover, looked up in the details last given to
 * projectShown. showOnViews spreads one state over the samples list, timeline, session and
 * instruments page.
 */
#include "Window/SamplePreview.h"

#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "Window/MasterPreview.h"
#include "Window/PlayFailurePlacement.h"

#include <algorithm>

namespace sarnik
{
SamplePreview::SamplePreview (ClipSampleCommands& clipSampleCommands, sarnik::SamplePlayer& samplePlayer,
                              ProjectDetailView& detailView, MasterPreview& masterPreview,
                              PlayFailurePlacement& failurePlacement, Hooks changeHooks)
    : commands (clipSampleCommands), samples (samplePlayer), view (detailView), masters (masterPreview),
      failures (failurePlacement), hooks (std::move (changeHooks))
{
    connectPlayer();
    connectViews();
}

void SamplePreview::connectPlayer()
{
    samples.onStateChanged = [this]
    {
        // With both keys empty nothing is loading or loaded, so a player that has just emptied
        // leaves the scenes alone. stopScenes is called without a test, unlike the other two
        // hooks, so it has to be set.
        if (samples.loadingKey().isNotEmpty() || samples.loadedKey().isNotEmpty())
            hooks.stopScenes();
        stateChanged();
    };
    // A tick moves the play positions only; what stops and what is logged follows changes.
    samples.onTick = [this] { progressChanged(); };
}

void SamplePreview::connectViews()
{
    auto& sampleList = view.samplesView();
    // The reporter is taken inside the handler, at each press, for the view that was pressed; the
    // empty argument passes no range.
    sampleList.onTogglePlay = [this] (const juce::String& key)
    { commands.toggleSamplePlayback (key, {}, failures.reporterAtPress (view.samplesView())); };
    sampleList.onPlayFrom = [this] (const juce::String& key, double at)
    { commands.playSampleRange (key, at, {}, failures.reporterAtPress (view.samplesView())); };
    view.instrumentsPage().onPlayItem = [this] (std::int64_t sample)
    { commands.toggleSamplePlayback (juce::String (sample), {}, failures.reporterAtPress (view.instrumentsPage())); };
}

void SamplePreview::showOnViews (const SamplePreviewState& state)
{
    auto& list = view.samplesView();
    list.setPlayMode (state.loading);
    list.setPlayingSample (state.currentKey);
    if (state.currentKey.isNotEmpty() && state.currentStatus.isNotEmpty())
        list.setSampleStatus (state.currentKey, state.currentStatus);
    if (state.failedKey.isNotEmpty())
        list.setSampleStatus (state.failedKey, state.failedStatus);
    list.setPlayback (state.progress, state.duration);
    view.arrangementView().setPlayback (state.playingItem, state.progress);
    // Here and below the position comes with a flag, since 0.0 alone could mean the start of the
    // sample or no position.
    view.sessionPage().setPlayback (state.playingItem, {state.progress.value_or (0.0), state.progress.has_value()});
    view.instrumentsPage().setPlayback (state.playingItem, state.progress.value_or (0.0), state.progress.has_value());
}

void SamplePreview::projectShown (std::shared_ptr<const ProjectDetails> shown)
{
    details = std::move (shown);
}

void SamplePreview::stateChanged()
{
    const auto state = commands.updateSamplePreview();
    if (hooks.showState)
        hooks.showState (state);
    if (hooks.showPlayingKey)
        hooks.showPlayingKey (state.currentKey);
    masters.showMasterPlayState();
}

void SamplePreview::progressChanged()
{
    if (hooks.showState)
    {
        SamplePreviewState state;
        state.loading = samples.loadingKey().isNotEmpty();
        state.currentKey = state.loading ? samples.loadingKey() : samples.loadedKey();
        state.progress = samples.progress();
        state.duration = samples.duration();
        // Sample ids are plain digits: key "42" gives item 42, while a key with any other
        // character gives 0, as does an empty one.
        state.playingItem = state.currentKey.containsOnly ("0123456789") ? state.currentKey.getLargeIntValue() : 0;
        hooks.showState (state);
    }
    masters.showMasterPlayState();
}

void SamplePreview::toggleFilePlayback (const juce::String& key, const juce::String& path)
{
    // The source is entered before the toggle, which is given only the key; an earlier source
    // under this key is replaced.
    commands.sampleSources[key] = SampleSource{{}, path.toStdString(), true};
    commands.toggleSamplePlayback (key);
}

std::optional<SampleRange> SamplePreview::samplePartOf (std::int64_t clipId) const
{
    // The part of the sample the clip's slices cover, in fractions of the sample.
    if (details == nullptr)
        return std::nullopt;
    for (const auto& placement : details->arrangement.placements)
    {
        if (placement.clipId != clipId || placement.waveSlices.empty())
            continue;
        // Starts inside out so that the first slice sets both ends. Each slice end goes into min
        // and max, so a reversed slice counts too: 0.25 to 0.5 and 0.75 to 0.6 give 0.25 to 0.75.
        SampleRange range{1.0, 0.0};
        for (const auto& slice : placement.waveSlices)
        {
            range.start = std::min ({range.start, slice.sampleStart, slice.sampleEnd});
            range.end = std::max ({range.end, slice.sampleStart, slice.sampleEnd});
        }
        range.start = std::clamp (range.start, 0.0, 1.0);
        range.end = std::clamp (range.end, 0.0, 1.0);
        // Slices wholly past the end, such as 1.2 to 1.4, clamp to 1.0 and 1.0; such an empty
        // range is passed over and the clip's next placement tried.
        if (range.end > range.start)
            return range;
    }
    return std::nullopt;
}

void SamplePreview::toggleItemPlayback (std::int64_t clipId, std::int64_t sampleId, const PlayFailureReporter& pressed)
{
    if (sampleId == 0)
    {
        commands.toggleClipPlayback (clipId, pressed);
        return;
    }
    // No range is found without details or usable slices; the request still goes out, with the
    // range left empty.
    const auto range = samplePartOf (clipId);
    commands.toggleSamplePlayback (juce::String (sampleId), range, pressed);
}

void SamplePreview::playItemFrom (std::int64_t clipId, std::int64_t sampleId, double position,
                                  const PlayFailureReporter& pressed)
{
    if (sampleId == 0)
    {
        commands.playClip (clipId, position, pressed);
        return;
    }
    const auto range = samplePartOf (clipId);
    commands.playSampleRange (juce::String (sampleId), position, range, pressed);
}
} // namespace sarnik
