#pragma once

// The Music DNA tab wired to its controller and to the describe flow: the
// controller drives the tab, the years dialog and the page; the flow drives the
// describe dialog, the description box and the number on the describe button.
// This part answers both with the window's dialogs, folders and clipboard.

#include "App/MusicDna/MusicDnaController.h"

#include <memory>

namespace sarnik
{
class MusicDnaWiringHost;
class MusicDnaTab;

class MusicDnaWiring : private MusicDnaHost, private DnaSummaryHost
{
public:
    MusicDnaWiring (MusicDnaWiringHost& content, MusicDnaTab& tab);
    ~MusicDnaWiring() override;

    /** The tab was chosen. */
    void tabShown();
    /** The library's projects changed. */
    void libraryChanged();
    MusicDnaController& controller() { return *dna; }
    DnaSummaryFlow& summaryFlow() { return *flow; }

private:
    bool isLibraryOpen() override;
    bool isTourShowingExamples() override;
    WriteQueue* writeQueue() override;
    void markLibraryChanged() override;
    std::shared_ptr<MusicDnaUndatedBox> makeUndatedBox (const std::vector<DnaSongYearRow>& rows) override;
    void showDialog (Message message, std::shared_ptr<MusicDnaUndatedBox> box) override;
    juce::File downloads() override;
    bool openInBrowser (const juce::File& page) override;
    void showInFolder (const juce::File& file) override;

    std::shared_ptr<MusicDnaDescribePanel> makeDescribePanel (const DnaSummaryChoices& choices, int height) override;
    std::optional<std::pair<int, int>> topWindowSize() override;
    void showDialog (std::shared_ptr<MusicDnaDescribePanel> panel, Dialog dialog) override;
    void refreshConfirmOf (MusicDnaDescribePanel& panel) override;
    void closeDialogOf (MusicDnaDescribePanel& panel) override;
    void copyText (const juce::String& text) override;

    DnaSummarySettings settingsAccess();

    MusicDnaWiringHost& content;
    MusicDnaTab& tab;
    std::unique_ptr<DnaSummaryFlow> flow;
    std::unique_ptr<MusicDnaController> dna;
};
} // namespace sarnik
