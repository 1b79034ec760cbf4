#pragma once

// The rows of the export sound picker and of the plugin sound list: one per
// library project that uses a plugin, with one per track that holds it, and
// the preview a track shows before it is heard.

#include "App/ProjectDetail/Pictures.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace sarnik
{

struct SoundTrackRow
{
    std::int64_t trackId = 0;
    juce::String name;
    std::int32_t noteCount = 0;
    /** Empty until the track's preview arrives. */
    NotePicture notePicture;
    /** The instrument can be told apart in the project file, so its preset can be read. */
    bool matched = false;
    juce::String matchNote;
    juce::String previewLabel;
    /** 0 none, 1 own notes, 2 demo notes. */
    std::int32_t previewKind = 0;
    juce::String sessionNote;
    /** "VST3", "CLAP"...: only the plugin sound list sets it. */
    juce::String formatLabel;
    /** Offers the whole-track render and the audio drag-out (plugin sound list). */
    bool listenable = false;
    /** The tooltip of the row's audio drag cell (plugin sound list). */
    juce::String infoText;
    /** A picture of the plugin window can be made for the track (plugin sound list). */
    bool picturePossible = false;
};

struct SoundProjectRow
{
    std::int64_t projectId = 0;
    juce::String title;
    juce::String dawName;
    juce::String subtitle;
    std::vector<SoundTrackRow> tracks;
    bool hasTracks = false;
    juce::String sourceFormat;
    bool tempoMapMissing = false;
};

/** What a track of a project row shows before it is played. */
struct TrackPreview
{
    std::int64_t trackId = 0;
    NotePicture notePicture;
    juce::String label;
    /** 1 own notes, 2 demo notes. */
    std::int32_t kind = 0;
};

} // namespace sarnik
