#pragma once

// The export panel over the main content: one card that asks what to export,
// where to and how, shows the progress while an export runs and the report at
// the end. It runs nothing itself: its owner fills it through the setters,
// hears its events and reads its option state when "Export" is pressed.

#include "App/Export/ExportTargets.h"
#include "App/Export/ExportViewRecords.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SmallControls.h"
#include "UI/Views/Export/ExportCards.h"
#include "UI/Views/Export/ExportInstrumentCard.h"
#include "UI/Views/Export/ExportProjectList.h"
#include "UI/Views/Export/ExportReportView.h"
#include "UI/Views/Export/ExportStations.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

#include <array>
#include <functional>
#include <vector>

namespace sarnik
{
/** The text shortened with "..." as soon as it and "..." no longer fit the width. */
juce::String elideToWidth (const juce::String& text, const juce::Font& font, float width);

/** The panel's scale for an area and the card height it needs there: within 0.6..1. */
double exportContentScale (int areaWidth, int areaHeight, int contentHeight);

/** The heading of a section of the card. */
juce::String exportSectionTitle (int section);

class ExportWindow : public juce::Component, public juce::TooltipClient
{
public:
    ExportWindow();
    ~ExportWindow() override;

    // What the owner reads and writes directly.
    int targetId = 0;
    juce::String rememberedTarget;
    std::optional<int> pendingTarget;
    juce::String subtitle;
    juce::String routeText;
    /** The one project's line or the count text of the chosen scope. */
    juce::String projectLine;
    /** -1 unless one project is chosen. */
    int tempoChangeCount = -1;
    bool copySamples = true;
    bool folderPerProject = true;
    bool hasTempoChanges = false;
    bool tempoChangesKnown = false;

    // Events; each is skipped when not set.
    std::function<void (int)> onTargetChosen;
    std::function<void (int)> onTargetChanged;
    std::function<void (int, bool, bool)> onOptionsChanged;
    std::function<void (int)> onScopeChosen;
    std::function<void()> onChooseDestination;
    std::function<void()> onExport;
    std::function<void()> onStop;
    std::function<void()> onClosing;
    std::function<void()> onCancel;
    std::function<void()> onDestroying;
    std::function<void()> onDestroyingLast;

    void setProjects (juce::Component* parent, const juce::StringArray& scopeNames, int selectedIndex,
                      const juce::String& destination, bool tempoChanges, bool tempoKnown,
                      const std::vector<int>& projectCounts, const juce::String& newSubtitle);
    void setTarget (juce::Component* parent, const juce::String& label, int count, const juce::String& destination,
                    bool tempoChanges, bool tempoKnown);
    void setSingleProject (const juce::String& label, int count, bool tempoChanges, bool tempoKnown);
    void setDestination (const juce::String& text);
    void setStatus (const juce::String& text, double fraction, bool isFinished);
    void setStatusDetail (const juce::String& text, double fraction, bool isFinished, const juce::String& detail);
    void setStations (const ExportStationSet& stations, const juce::String& runTime);
    void setProjectRows (std::vector<ExportProjectRow> rows);
    void setOptionRows (std::vector<ExportFeature> features);
    void showReport (ExportReportSummary report);
    void reset();
    /** The scope cards' titles and descriptions; descriptions replace the counted ones when given. */
    void updateCounts (const juce::StringArray& descriptions = {});
    void refit();
    void fitExportContentScale (juce::Rectangle<int> area);
    void close();
    void chooseScope (int index);
    void applyTarget (int id);
    /** The next setTarget takes this target once instead of the remembered one (a sound that
        the plugin sheet starts a new project with goes to Ableton Live). */
    void setPendingTarget (int id) { pendingTarget = id; }

    // What the card shows.
    static juce::String titleText() { return TRANS ("Export to DAW formats"); }
    /** The card's heading as shown: "Export" over a report, else titleText. */
    juce::String headingText() const { return finished ? TRANS ("Export") : titleText(); }
    /** Where the heading is drawn: its own width, up to the room left of the beta badge and the
        close cross; a heading cut there shows whole on hover. */
    juce::Rectangle<int> headingBox() const;
    bool isHeadingCut() const;
    /** The tooltip at a point of the panel: the whole heading over a cut one, else nothing. */
    juce::String tooltipAt (juce::Point<int> position) const;
    bool isRunning() const { return running; }
    bool isFinished() const { return finished; }
    bool isIdle() const { return !running && !finished; }
    bool hasOpenTempoChanges() const { return hasTempoChanges && !tempoChangesKnown; }
    /** Several projects to project files: each may go at its starting tempo instead. */
    bool offersBulkStartTempo() const { return targetId != 0 && projectCount >= 2; }
    bool isProjectFileTarget() const { return targetId != 0; }
    bool isInstrumentShown() const { return instrumentShown; }
    std::vector<int> listedSections() const;
    /** The sections a target would list in the panel's present state. */
    std::vector<int> sectionsFor (int target) const;
    /** The target's tracks get an instrument, chosen in the panel. */
    static bool showsInstrument (int target);
    int sectionHeight (int section, int contentWidth) const;
    /** The same with the switches of the MIDI and audio files as tracks or as clips. */
    int sectionHeight (int section, int contentWidth, bool tracks) const;
    int contentHeightFor (int width) const;
    int exportAsIndex() const { return exportAs.getSelectedIndex(); }
    int selectedScope() const { return scopeIndex; }
    int scopeProjectCount() const { return projectCount; }
    const juce::String& scopeLabelText() const { return scopeLabel; }
    const juce::String& destinationText() const { return destination; }
    const juce::String& statusText() const { return status; }
    const juce::String& detailText() const { return detail; }
    const juce::String& runTimeText() const { return runTime; }
    double progressValue() const { return progress; }
    juce::Rectangle<int> cardBounds() const { return card; }
    juce::Rectangle<int> progressArea() const { return progressRect; }
    juce::Rectangle<int> destinationBox() const { return destinationRect; }
    int footerLineY() const { return footerY; }
    const std::vector<int>& separators() const { return separatorYs; }
    /** The label rectangle of a visible option switch (right of it, 22 high). */
    juce::Rectangle<int> toggleLabelBounds (const SarnikToggle& toggle) const;
    juce::String toggleLabel (const SarnikToggle& toggle) const;

    // The children, for the owner and the tests.
    SarnikButton& chooseButton() { return choose; }
    SarnikButton& exportButton() { return exportButtonChild; }
    SarnikButton& cancelButton() { return cancel; }
    SarnikButton& stopButton() { return stop; }
    SarnikChoice& exportAsChoice() { return exportAs; }
    SarnikToggle& startTempoSwitch() { return startTempo; }
    SarnikToggle& midiSwitch() { return midi; }
    SarnikToggle& allInOneSwitch() { return allInOne; }
    SarnikToggle& audioSwitch() { return audio; }
    SarnikToggle& samplesSwitch() { return samples; }
    SarnikToggle& mastersSwitch() { return masters; }
    ExportFormatTiles& tiles() { return targetTiles; }
    ExportFeatureBand& featureBand() { return band; }
    ExportInstrumentCard& instrumentCard() { return instrument; }
    ExportReportView& reportView() { return report; }
    ExportProjectList& projectList() { return list; }
    ExportStations& stations() { return stationStrip; }
    StepNumber& stepBadge (int i) { return steps[(size_t) i]; }
    ExportOptionCard& scopeCard (int i) { return scopes[(size_t) i]; }
    ExportOptionCard& clipsCard() { return clips; }
    ExportOptionCard& tracksCard() { return tracksMode; }
    ExportOptionCard& copyCard() { return copy; }
    ExportOptionCard& referCard() { return refer; }
    ExportOptionCard& folderCard (int i) { return i == 0 ? perProject : oneFolder; }
    ExportBetaBadge& betaBadge() { return beta; }

    void mouseUp (const juce::MouseEvent& event) override;
    juce::String getTooltip() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    void updateTargetAvailability();
    void chooseMode (int index);
    void chooseSamples (bool copyThem);
    void chooseFolders (bool perProjectFolders);
    void fireOptions();
    void paintStartTempoLabels (juce::Graphics& g);
    void paintToggleLabel (juce::Graphics& g, const SarnikToggle& toggle);
    void layoutSwitches (int g, int contentX);
    std::vector<SarnikToggle*> modeSwitches();
    void repaintProgress();

    SarnikButton choose { TRANS ("Choose..."), 1 };
    SarnikButton exportButtonChild { TRANS ("Export"), 0 };
    SarnikButton cancel { TRANS ("Cancel"), 2 };
    SarnikButton stop { TRANS ("Stop"), 1 };
    SarnikChoice exportAs { TRANS ("Export as") };
    SarnikToggle startTempo, midi, allInOne, audio, samples, masters;
    ExportFormatTiles targetTiles;
    ExportFeatureBand band;
    ExportInstrumentCard instrument;
    ExportReportView report;
    ExportProjectList list;
    ExportStations stationStrip { ExportStations::full };
    std::array<StepNumber, 6> steps;
    std::array<ExportOptionCard, 4> scopes;
    ExportBetaBadge beta;
    ExportOptionCard clips, tracksMode, copy, refer, perProject, oneFolder;

    juce::StringArray scopeNames;
    juce::StringArray scopeDescriptions;
    int scopeIndex = 0;
    int projectCount = 0;
    juce::String scopeLabel;
    juce::String destination;
    juce::String status, detail, runTime;
    double progress = 0.0;
    bool running = false;
    bool finished = false;
    bool instrumentShown = false;
    bool selectingTile = false;
    juce::Rectangle<int> fitArea;

    juce::Rectangle<int> card, progressRect, destinationRect, tempoLabelRect, tempoHintRect;
    int footerY = 0;
    std::vector<int> separatorYs;
    std::vector<int> shownSections;
};
} // namespace sarnik
