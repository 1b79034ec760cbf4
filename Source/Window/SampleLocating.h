#pragma once

// The main content's side of missing samples: the samples tab's events, the
// locate box with its search of the sample folders, the file dialog, and the
// sample choices (saved, forgotten, undone) with the re-read of the projects
// they touch. The box lives in a call-out box that may outlive the content:
// its handlers hold weak references, and this part clears them and dismisses
// the box before it goes.

#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Update/Samples/SampleChoiceApply.h"
#include "Core/Update/Samples/SampleChoiceLookup.h"
#include "Core/Update/Scan/FolderScan.h"
#include "UI/Views/ProjectDetail/SamplesView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace sarnik
{
class SampleLocatingHost;

class SampleLocating : private SampleChoiceApply::Host, private SampleChoiceApply::ResultBar
{
public:
    /** Wires the samples tab and takes the library reads' ends. */
    explicit SampleLocating (SampleLocatingHost& content);
    ~SampleLocating() override;

    /** Opens the locate box of a missing sample of the open project. */
    void openSampleLocateBox (const juce::String& key);
    /** Installs the box's handlers; each holds a weak reference and does nothing once this is gone. */
    void connectBox (const juce::String& key, SampleLocateBox& box);
    /** Dismisses the locate box and gives up the pending sample choice. */
    void closeSampleLocateBox (bool readChoicesAgain) { choices.closeSampleLocateBox (readChoicesAgain); }
    /** The open locate box; null when none. */
    SampleLocateBox* box() { return locateBox.getComponent(); }
    /** The sample player's key (loading, else playing): the locate box marks that candidate. */
    void highlightPlaying (const juce::String& playingKey);
    /** The open project was shown: a choice that waited for its re-read tells its outcome. */
    void projectShown();

private:
    SamplesView& view();
    const DetailSample* sampleOf (const juce::String& key) const;
    void connectSamplesView();
    void keepSamplesColumns();
    void showLocateCandidates (const SampleFolderIndex::Candidates& found);
    void locateSampleDialog (const juce::String& key);
    /** Where the file dialog opens: the folder of the last chosen file, else the open project's. */
    juce::File dialogFolder() const;
    void saveSampleChoice (const juce::String& key, const juce::String& chosenPath);
    void forgetSampleChoice (const juce::String& key);
    /** A library read ended: a choice waiting for it takes its outcome, and the open project is read again. */
    void requestEnded (int row, const FolderScan::Progress& progress);
    /** The re-read of an undo or a forget is not tracked; every read of the open project reloads it. */
    bool rereadOwn (int) const;
    void closeBox();

    // The choices' host.
    int startFolderScan (const juce::StringArray& paths) override;
    void reloadViews() override;
    juce::String shownProjectPath() override;
    std::vector<SampleChoiceApply::SampleRow> shownSampleRows() override;
    void closeLocateBox() override;

    // The choices' result bar: the samples tab's.
    void show (const juce::String& mainText, const juce::String& detailText) override;
    void hide() override;

    SampleLocatingHost& content;
    SampleChoiceApply choices;
    juce::Component::SafePointer<SampleLocateBox> locateBox;
    std::unique_ptr<SampleChoiceLookup> candidateLookup;
    std::vector<juce::String> candidatePaths;
    juce::File lastChosenSampleFile;
    bool resultDue = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleLocating)
};
} // namespace sarnik
