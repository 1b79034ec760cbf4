#pragma once

// The MIDI tab: a table of the project's clips with notes. Each row has a play
// button, a drag grip, the note picture with its moving play position, and the
// clip's name, track, instrument, key, length and use count. The user plays a
// clip (also from a point of its picture or through its instrument plugin),
// drags it out and saves one or several clips. Selection, the current clip,
// the sort and the columns survive new rows. The view plays nothing itself.

#include "App/ProjectDetail/DetailRows.h"
#include "UI/Controls/PreviewPlayhead.h"
#include "UI/Controls/SarnikTableHeader.h"
#include "UI/Views/ProjectTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace sarnik
{

class ClipsView : public juce::Component, private juce::Timer, public juce::KeyListener
{
public:
    /** A progress 0..1 or a length in seconds, with whether it holds. */
    struct Position
    {
        double value = 0.0;
        bool valid = false;
    };

    /** The clock the play heads and fades run on, in seconds; the high-resolution counter when none is given. */
    explicit ClipsView (std::function<double()> clock = {});
    ~ClipsView() override;

    void setClips (const std::vector<ClipRow>& rows);
    void restoreColumns (const juce::String& state);
    void setPlayingClip (std::int64_t clipId);
    void setPreviewPosition (Position progress, Position duration);
    void setMotionNotes (bool on);
    void setClipNotice (std::int64_t clipId, const juce::String& notice);
    void setClipStatus (std::int64_t clipId, const juce::String& status, bool busy);
    /** What the plugin preview's sound is other than the project's, beside the row's instrument. */
    void setClipNote (std::int64_t clipId, const juce::String& note);
    /** The plugin preview's progress and the length of one pass; an invalid progress when it ends. */
    void setPlayback (std::int64_t clipId, Position progress, Position passLength);
    std::int64_t currentPlayableClip() const;
    /** The play button of the clip's row, in this view's coordinates; empty when the clip is not shown. */
    juce::Rectangle<int> playButtonArea (std::int64_t clipId) const;

    std::function<void()> onBusyTick;
    std::function<void (std::int64_t)> onPlayClip;
    std::function<void (std::int64_t)> onPluginPreview;
    std::function<void (std::int64_t, double)> onSeek;
    std::function<void (std::int64_t)> onDragClip;
    std::function<void (std::vector<std::int64_t>)> onSaveFiles;
    std::function<void (const juce::String&)> onColumnStateChanged;

    const std::vector<ClipRow>& shownRows() const { return shown; }
    const std::set<std::int64_t>& selectedClips() const { return selected; }
    std::int64_t currentClip() const { return current; }
    juce::TableListBox& table() { return list; }
    SarnikTableHeader& header() { return *tableHeader; }
    /** The save menu's one item for the present selection. */
    juce::String saveMenuText() const;
    /** The save menu's item was chosen. */
    void saveChosen();
    juce::String tooltipFor (int row, int column) const;
    /** The timer's interval in ms, 0 while it stands still. */
    int timerIntervalMs() const { return isTimerRunning() ? getTimerInterval() : 0; }
    /** Repaints the play head's and the busy row; stops once nothing fades or is busy. */
    void timerCallback() override;
    /** Ctrl+A selects every row; other keys go on. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    const PreviewPlayhead& playHead() const { return playhead; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    class Model;
    friend class Model;

    void sortBy (int column, bool forwards);
    void rebuildSelection (bool keepCurrentOnly);
    void copySelection();
    void repaintRowsOf (std::int64_t clipId);
    void startTimerAt (int hz);
    void cellClicked (int row, int column, const juce::MouseEvent& event);
    void showSaveMenu();
    int rowOf (std::int64_t clipId) const;
    double now() const;

    std::function<double()> clock;
    std::unique_ptr<Model> model;
    KeylessTableListBox list;
    SarnikTableHeader* tableHeader = nullptr;

    // The rows in the order shown, each with its place in the rows as given:
    // a sort starts from the given order without a second copy of the rows.
    std::vector<ClipRow> shown;
    std::vector<std::size_t> givenPlace;
    std::int64_t current = 0;
    std::set<std::int64_t> selected;
    int updating = 0;
    std::int64_t playingClip = 0;
    Position previewPosition;
    std::int64_t pluginClip = 0;
    Position pluginPosition;
    std::int64_t busyClip = 0;
    PreviewPlayhead playhead;
    bool motion = true;
    std::map<std::int64_t, juce::String> notices;
};

} // namespace sarnik
