#pragma once

// The overlay of the library tab through which the user adds import folders and
// follows a read to its end, in three phases: idle (the explanation, the drop
// area and the workstation tiles, "Choose folders..."), reading (the folders of
// the read, the tiles or their strip, the panel with progress and log, "Stop"
// or "Pause") and done (the summary, a support request when projects failed,
// the whole log, "Open email"). A pure view: it starts and stops nothing, and
// keeps only the close request of a "Close" during a read for the controller.

#include "App/Content/Library/LibraryRecords.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Views/Library/ImportDawTiles.h"
#include "UI/Views/Library/ImportPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace sarnik
{
class ImportDialog : public juce::Component, public juce::TooltipClient, private juce::Timer
{
public:
    static constexpr int idle = 0, reading = 1, done = 2;

    /** The clock defaults to the system's millisecond counter. */
    explicit ImportDialog (ImportClock clock = nullptr);
    ~ImportDialog() override;

    std::function<void()> onChooseFolders;
    std::function<void()> onStop;
    std::function<void()> onClose;
    std::function<void (const juce::File&)> onPanelEvent;
    std::function<void()> onOpenEmail;
    std::function<void()> onShowUpdate;

    void setPhase (int phase);
    int phase() const { return currentPhase; }
    void setCanPause (bool canPause);
    void setUpdateText (const juce::String& text);
    void setFolders (std::vector<ImportFolderResult> folders, bool stopping);
    void setDawCounts (std::optional<std::map<juce::String, int>> counts);
    void setProgress (ImportProgress progress);
    void setShowTooltips (bool on);
    void setDragState (bool dragging, bool refused);
    /** Where the support mail goes; without one the dialog offers no mail. */
    void setSupportAddress (const juce::String& address);
    bool takeCloseRequest();

    juce::String statusText() const;
    juce::String supportHeadline() const;
    juce::String supportBody() const;
    int supportBoxHeight() const;
    juce::Rectangle<int> supportBoxBounds() const;
    int unreadableCount() const;
    juce::Rectangle<int> cardBounds() const;

    struct IdleLayout
    {
        juce::Rectangle<int> card, inner, titleArea, choose, close, bullet1, bullet2, heading, hint, drop, tiles;
        juce::String bullet1Text, bullet2Text, headingText, hintText;
        bool compact = false;
        bool hintBeside = false;
        bool bullet2Shortened = false;
    };
    IdleLayout idleLayout() const;

    struct ReadingLayout
    {
        bool tilesShown = false;
        bool tilesCollapsed = false;
        juce::Rectangle<int> tilesArea;
        bool listImpossible = false;
        int folderRows = 0;
        bool moreRow = false;
        int currentBlock = 0;
        int total = 0;
    };
    ReadingLayout readingLayout() const;

    struct DoneLayout
    {
        int supportMode = 0;
        int supportBoxHeight = 0;
        int singleFolderRow = 0;
        int folderRows = 0;
        bool moreRow = false;
        int total = 0;
    };
    DoneLayout doneLayout() const;

    const std::vector<ImportFolderResult>& folders() const { return folderResults; }
    bool canPause() const { return pausable; }
    bool showsTooltips() const { return tooltipsOn; }
    int showDawsWidth() const { return showDaws.getIdealWidth(); }
    juce::Rectangle<int> dawStripArea() const { return stripArea; }
    int headerHeight() const;
    ImportPanel& panel() { return importPanel; }
    ImportDawTiles& tiles() { return dawTiles; }
    ImportDropArea& dropArea() { return drop; }
    SarnikButton& chooseButton() { return choose; }
    SarnikButton& stopButton() { return stop; }
    SarnikButton& closeButton() { return close; }
    SarnikButton& copyButton() { return copy; }
    SarnikButton& emailButton() { return email; }
    SarnikButton& showDawsButton() { return showDaws; }
    SarnikButton& showUpdateButton() { return showUpdate; }

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    juce::String getTooltip() override;

private:
    void timerCallback() override;
    void showResultLog();
    void closeClicked();
    void copyClicked();
    void restoreCopy();
    int copyWidth() const;
    juce::StringArray idleLines() const;

    int currentPhase = idle;
    ImportClock clock;
    ImportPanel importPanel;
    ImportDawTiles dawTiles;
    ImportDropArea drop;
    std::vector<ImportFolderResult> folderResults;
    bool stopping = false;
    bool closeRequested = false;
    bool tooltipsOn = true;
    juce::String updateText;
    bool pausable = false;
    bool dawsExpanded = false;
    juce::Rectangle<int> stripArea;
    juce::File currentFolder;
    SarnikButton showDaws, showUpdate, choose, stop, close, copy, email;
    juce::String supportAddress;
};

// The drawing of the card in the reading and done phases.

juce::String folderStatusText (const ImportFolderResult& folder);
juce::uint32 folderStatusColour (int status);
juce::String folderResultText (const ImportFolderResult& folder);
/** The label of the tile of unchanged projects: skipped, read again, or both. */
juce::String unchangedTileText (int skipped, int readAgain);
void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float size, juce::Colour colour);
void drawFolderRow (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& name, int projects,
                    const juce::String& status, juce::Colour statusColour);
void drawReadingContent (juce::Graphics& g, const ImportDialog& dialog, juce::Rectangle<int> card);
void drawDoneContent (juce::Graphics& g, const ImportDialog& dialog, juce::Rectangle<int> card);
void drawSupportBox (juce::Graphics& g, const ImportDialog& dialog, const ImportDialog::DoneLayout& layout);
} // namespace sarnik
