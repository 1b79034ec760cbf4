#pragma once

// The window "Instrument for MIDI tracks": the instrument list, the library
// projects that use the chosen plugin and the tracks of the chosen project,
// with a summary line and "Cancel" / "Use this" along the bottom. A view only:
// the export sound state pushes lists and flags in and hears the choices; the
// preview playback reports into the track rows. Closing only hides it. Its
// size, place and column widths are remembered as two texts.

#include "App/Previews/PreviewCallbacks.h"
#include "UI/Views/Export/ExportCards.h"
#include "UI/Views/Export/ExportInstrumentList.h"
#include "UI/Views/Export/ExportSoundRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sarnik
{

/** A thin strip between two columns that reports where the mouse drags it. */
class ColumnDivider : public juce::Component
{
public:
    ColumnDivider() { setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); }
    /** The mouse x in the parent's coordinates. */
    std::function<void (int x)> onDrag;
    void mouseDrag (const juce::MouseEvent& event) override;
};

class ExportSoundPickerWindow : public juce::DocumentWindow, public ExportSoundPicker, private juce::Timer
{
public:
    /** The anchor is the component whose display the window is placed on (the export panel). */
    explicit ExportSoundPickerWindow (juce::Component* anchor = nullptr);
    ~ExportSoundPickerWindow() override;

    // What the export sound state calls.
    void setProjectRows (std::vector<SoundProjectRow> rows) override;
    int projectRowCount() const override { return (int)projects.size(); }
    std::int64_t projectRowId (int index) const override;
    void setTrackPresets (std::int64_t projectId, const std::vector<TrackPreview>& previews) override;
    void setLoadingProjects (bool loading) override;
    void setStatusText (const juce::String& text) override;
    void setInstrumentName (const juce::String& name) override;
    void setSelection (const juce::String& pluginId, const juce::String& name, const juce::String& vendor) override;
    void rebuildProjectRows() override;
    void setInstrumentList (std::vector<ExportInstrumentItem> items, std::function<bool (int)> choose) override;
    bool hasSameInstruments (const std::vector<ExportInstrumentItem>& items) const override;
    void setUsageCounts (const std::vector<std::int32_t>& counts) override;
    void setChoiceMissing (bool missing) override;
    void setFlStudioTarget (bool flStudio) override;
    void setProjectListShown (bool shown) override;
    void setContext (std::optional<std::int64_t> projectId, std::optional<std::int64_t> trackId) override;
    void setReadingSettings (bool reading) override;
    void restoreState (const juce::String& windowState, const juce::String& columns) override;
    void saveWindowState() override;
    void setDemoPicture (NotePicture picture) override;
    void present() override;
    void hidePicker() override;
    bool isPickerVisible() const override { return isVisible(); }
    void repaintPicker() override;

    // The preview playback's reports.
    void previewStatus (std::int64_t key, const juce::String& text, bool isBusy) override;
    void previewNote (std::int64_t key, const juce::String& text) override;
    void previewProgress (std::int64_t key, double fraction) override;

    // Saved state and layout.
    /** Places the window from the window state text inside the screen area; true when a stored
        place was kept as it was. */
    bool placeWindow();
    /** "W1,W2" when the first width is set, else empty. */
    juce::String columnsText() const;
    std::pair<int, int> columnWidths() const;
    int minimumInstrumentColumnWidth() const;
    void dragColumnDivider (int which, int x);
    /** The user area of the display that holds the export window; set before placing. */
    juce::Rectangle<int> screenArea;

    ExportInstrumentSelection currentChoice() const;
    bool isChoiceOffered (const std::vector<ExportInstrumentItem>& items) const;
    void rebuildSummary();

    // What tests and the owner inspect.
    int selectedProjectIndex() const { return selectedProject; }
    int selectedTrackIndex() const { return selectedTrack; }
    int projectRowsShown() const { return (int)projectRows.size(); }
    ExportSoundProjectRow* projectRow (int index) const;
    int trackRowCount() const { return (int)trackRows.size(); }
    ExportSoundTrackRow* trackRow (int index) const;
    /** "Stop" when the row's preview runs, else "Play". */
    juce::String playButtonText (int index) const;
    juce::StringArray summaryTexts() const;
    juce::String projectsNote() const { return projectsNoteLabel.getText(); }
    juce::String tracksNote() const { return tracksNoteLabel.getText(); }
    juce::String statusLine() const { return statusLabel.getText(); }
    juce::String hintText() const { return hintLabel.getText(); }
    juce::Rectangle<int> headingBounds (int column) const;
    juce::TextButton& useButton() { return useThis; }
    juce::TextButton& cancelButton() { return cancel; }
    juce::TextEditor& searchField() { return search; }
    ExportInstrumentList* instrumentList() const { return instrumentListView.get(); }
    ColumnDivider& divider (int which) { return which == 0 ? divider0 : divider1; }
    juce::Viewport& projectsViewport() { return projectsView; }
    juce::Viewport& tracksViewport() { return tracksView; }
    juce::Component& body() { return content; }
    const juce::String& savedWindowState() const { return windowState; }
    int storedColumnWidth (int which) const { return which == 0 ? columnWidth1 : columnWidth2; }

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;
    void resized() override;

private:
    class Body : public juce::Component
    {
    public:
        explicit Body (ExportSoundPickerWindow& owner) : picker (owner) {}
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        ExportSoundPickerWindow& picker;
    };

    void timerCallback() override;
    void activity();
    void refresh();
    void selectDefaultPreset();
    void selectProject (int index);
    void selectTrack (int index);
    void announceSelection();
    void useChosen();
    void closePicker();
    void stopShownPreview();
    void updateTrackRows();
    void layoutTrackRows();
    void layoutBody();
    void paintBody (juce::Graphics& g);
    void paintSummary (juce::Graphics& g);
    void updateUseButton();
    bool hasVst3OrClapChoice() const;
    std::int64_t trackKey (int index) const;
    void playRow (int index);
    void stopRow (int index);

    juce::Component* anchor = nullptr;
    std::vector<SoundProjectRow> projects;
    std::vector<int> visibleProjects;
    juce::String searchText;
    int selectedProject = -1, selectedTrack = -1;
    std::int64_t preselectedProjectId = 0, preselectedTrackId = 0;
    juce::String choiceId, choiceName, choiceVendor;
    bool choiceMissing = false;
    bool defaultSynthAvailable = false;
    bool choiceUnavailable = false;
    juce::String instrumentName;
    bool pluginChosen = false;
    bool loadingProjects = false, readingSettings = false;
    juce::String statusText;
    std::vector<ExportInstrumentItem> instruments;
    std::function<bool (int)> onChooseInstrument;
    NotePicture demoNotes;
    std::int64_t previewKey = 0;
    juce::String previewText;
    bool busy = false;
    double progress = 0.0;
    std::map<std::int64_t, juce::String> statusByKey;
    /** What each track's sound is other than its project's; kept until the projects change. */
    std::map<std::int64_t, juce::String> noteByKey;
    int columnWidth1 = 0, columnWidth2 = 0;
    juce::String windowState;
    std::vector<std::pair<juce::String, juce::String>> summary;
    juce::Rectangle<int> summaryArea;
    int hintBottom = 0;

    Body content{*this};
    juce::Label titleLabel, hintLabel, statusLabel;
    StepNumber steps[3];
    std::unique_ptr<ExportInstrumentList> instrumentListView;
    juce::TextEditor search;
    juce::Viewport projectsView, tracksView;
    juce::Component projectsContent, tracksContent;
    juce::Label projectsNoteLabel, tracksNoteLabel;
    std::vector<std::unique_ptr<ExportSoundProjectRow>> projectRows;
    std::vector<std::unique_ptr<ExportSoundTrackRow>> trackRows;
    ColumnDivider divider0, divider1;
    juce::TextButton cancel{TRANS ("Cancel")}, useThis{TRANS ("Use this")};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportSoundPickerWindow)
};

} // namespace sarnik
