#pragma once

// The rows of the export sound picker, also used by the plugin sound list: a
// project that uses a plugin (or the plugin's default preset), and one of its
// tracks with its name, a picture of its notes, a round play button, the
// preview's progress and, in the plugin views, two drag cells and a picture
// tile. The rows draw and report clicks; they do no work of their own.

#include "App/ProjectDetail/Pictures.h"
#include "UI/Controls/DragGripCell.h"
#include "UI/Controls/PreviewPlayhead.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sarnik
{

/** The text in one line, left and vertically centred, shortened with "…"; the first
    occurrence of the trimmed search text (any case) drawn in 0xffffa12e. */
void drawTrackRowText (juce::Graphics& g, const juce::String& text, const juce::String& search,
                       juce::Rectangle<int> box, const juce::Font& font, juce::Colour colour);

/** A new drag cell with an empty item key, disabled. */
std::unique_ptr<DragGripCell> makeDragGripCell();

class ExportSoundProjectRow : public juce::Component
{
public:
    ExportSoundProjectRow (juce::String title, juce::String detail, bool selected, std::function<void()> onClick,
                           juce::String badge = {});

    juce::String title;
    juce::String detail;
    juce::String badge;
    bool selected = false;
    std::function<void()> onClick;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseUp (const juce::MouseEvent& event) override;
};

class ExportSoundPlayButton : public juce::Button // a juce::Button is already a tooltip client
{
public:
    ExportSoundPlayButton();

    juce::String extraTooltip;
    bool playing = false;
    bool lastHighlighted = false;

    /** "Stop" while playing; else the plugin line and the extra tooltip below it. */
    void updateTooltip();
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** What a track row drives of its picture tile. States: 0 idle, 1 making a picture,
    2 a picture is ready, 3 no picture can be made. */
class RowLookTile : public juce::Component, public juce::SettableTooltipClient
{
public:
    virtual void setLookTileState (int state) = 0;
    virtual int lookTileState() const = 0;
    virtual void setLookTilePicture (const juce::Image& picture) = 0;
    /** The width the tile asks in its row. */
    virtual int idealWidth() const { return 40; }
    std::function<void()> onTileClick;
};

class ExportSoundTrackRow : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** notesState: 0 no notes, 1 own notes, 2 demo notes. matchable: it can be played and dragged. */
    ExportSoundTrackRow (juce::String name, int notesState, NotePicture notes, juce::String presetText, bool matchable,
                         bool selected, juce::String reason, std::function<void()> onClick);
    ~ExportSoundTrackRow() override;

    /** Makes the drag cells; once. */
    void build();
    void setPreviewStatus (const juce::String& text, bool previewing, double position);
    /** What the track's sound is other than the project's; shown under the name while it
        plays and after, unless a status says more. Empty: none. */
    void setPreviewNote (const juce::String& text);
    void setSelected (bool selected);
    void setRenderState (double progress, bool rendering);
    void setReadyToDrag (bool ready);
    void restartPlayhead (double position, double now);
    void setAudioCellTooltip (const juce::String& text);
    void setCellTooltips (const juce::String& text);
    juce::String noteText() const;
    juce::String hintText() const;
    int preferredHeight (int width) const;
    juce::Rectangle<int> noteArea() const;
    juce::Rectangle<int> waveformArea() const;
    bool isPlayButtonEnabled() const;
    juce::String playButtonTooltip() const;

    /** The picture tile of the plugin views: made by the tile maker, once. */
    void attachLookTile (bool possible);
    void setLookState (int state);
    void setLookPicture (const juce::Image& picture);
    /** Makes the plugin views' picture tile; rows get none while it is not set. */
    static std::function<std::unique_ptr<RowLookTile>()> lookTileMaker;

    const juce::String name;
    const int notesState;
    NotePicture notes;
    const juce::String presetText;
    const bool matchable;
    bool selected;
    const juce::String reason;
    std::function<void()> onClick;

    juce::String statusText;
    juce::String busyText;
    juce::String soundNote;
    juce::String searchText;
    juce::String badgeText;
    bool previewing = false;
    double previewProgress = 0.0;
    double renderProgress = 0.0;
    bool rendering = false;
    bool readyToDrag = false;
    bool audioCellEnabled = false;
    bool midiCellEnabled = false;
    PreviewPlayhead playhead;
    double previewLength = 0.0;
    bool showPlayhead = true;

    std::function<void()> onPlay;
    std::function<void()> onStop;
    std::function<void (double fraction)> onSeek;
    std::function<void (juce::Component* source)> onDragAudio;
    std::function<void (juce::Component* source)> onDragMidi;
    std::function<void()> onAudioPress;
    std::function<void()> onLook;

    ExportSoundPlayButton& playButton() { return play; }
    DragGripCell* audioDragCell() const { return audioCell.get(); }
    DragGripCell* midiDragCell() const { return midiCell.get(); }
    RowLookTile* lookTileView() const { return lookTile.get(); }
    bool isMotionRunning() const { return motion.isTimerRunning(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    struct MotionTimer : juce::Timer
    {
        explicit MotionTimer (ExportSoundTrackRow& r) : row (r) {}
        void timerCallback() override;
        ExportSoundTrackRow& row;
    };

    void updateMotion (double now);
    void drawRowSubline (juce::Graphics& g);
    void paintCell (juce::Graphics& g, DragGripCell& cell, double now);
    static double nowSeconds();

    ExportSoundPlayButton play;
    std::unique_ptr<DragGripCell> audioCell, midiCell;
    std::unique_ptr<RowLookTile> lookTile;
    MotionTimer motion{*this};
};

} // namespace sarnik
