#pragma once

// The per-track settings of the arrangement preview: mute, solo, volume and the
// chosen instrument of each lane, read with the project, heard at once in the
// arrangement player, shown on the timeline and stored per project and track
// when they differ from the project. Also the stored settings the scene
// preview plays with. Message thread only.

#include "App/Content/Library/LibraryPort.h"
#include "App/Playback/TrackPreviewSettings.h"
#include "App/ProjectDetail/ArrangementPlayerInput.h"
#include "App/ProjectDetail/ProjectDetails.h"

#include <functional>
#include <memory>
#include <vector>

namespace sarnik
{
class ArrangementPlayback;
}

namespace sarnik
{
class ArrangementView;

class ArrangementTracks
{
public:
    /** instrumentChanged: an instrument was chosen or reset (kind 0 for the automatic one). */
    ArrangementTracks (LibraryPort& library, sarnik::ArrangementPlayback& playback, ArrangementView& timeline,
                       std::function<void (int kind)> instrumentChanged);

    /** Reads the project's stored settings and gives them to the player and the timeline. */
    void projectOpened (SarnikDatabase* reader, const juce::String& uid, std::shared_ptr<const ProjectDetails> details);

    void setLaneMuted (int lane, bool muted);
    void setLaneSolo (int lane, bool solo);
    /** While the volume is dragged: heard at once, stored when committed. */
    void setLaneVolumeChanging (int lane, float volume);
    void commitLaneVolume (int lane);
    /** kind 1 drums, 2 the program, anything else automatic. */
    void chooseArrangementInstrument (int lane, int kind, int program);
    void resetArrangementInstruments();

    const std::vector<LaneValues>& laneValues() const { return lanes; }
    const std::vector<LaneInstrument>& trackInstruments() const { return instruments; }
    /** The stored rows of the project's tracks, for the scene preview. */
    const std::vector<TrackSettings>& sceneTracks() const { return savedTracks; }

private:
    void saveArrangementTrackSetting (int lane);

    LibraryPort& library;
    sarnik::ArrangementPlayback& playback;
    ArrangementView& timeline;
    const std::function<void (int kind)> instrumentChanged;

    juce::String uid;
    std::shared_ptr<const ProjectDetails> details;
    std::vector<LanePlaybackSetting> laneSettings;
    std::vector<LaneValues> lanes;
    std::vector<LaneInstrument> instruments;
    std::vector<TrackSettings> savedTracks;
};
} // namespace sarnik
