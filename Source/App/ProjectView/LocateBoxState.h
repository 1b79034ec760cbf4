#pragma once

// What the locate box of a missing sample shows and decides, apart from its
// drawing: the request, the candidates a search of the sample folders found,
// the selected and the playing row, the texts, the layout of its blocks and
// whether its close still has to be reported. The box itself paints this and
// forwards its clicks.

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace sarnik
{

struct LocateCandidate
{
    juce::String fileName;
    /** The full path of the folder that holds the file. */
    juce::String folder;
    juce::String sizeText;
    juce::String dateText;
};

struct LocateRequest
{
    juce::String sampleName;
    juce::String expectedPath;
    std::vector<LocateCandidate> candidates;
    bool searching = false;
    bool someFoldersUnreadable = false;
    bool hasSampleFolders = false;
    /** A warning at the top; empty for none. */
    juce::String notice;
};

/** The y positions of the box's blocks; the heights of the notice and the
    information text come from the font that draws them. */
struct LocateBoxLayout
{
    int noticeY = 0;
    int infoY = 0;
    /** 0 when the unreadable-folders line is not shown. */
    int unreadableY = 0;
    int listY = 0;
    int listHeight = 0;
    int separatorY = 0;
    int bottomRowY = 0;
    int height = 0;
};

class LocateBoxState
{
public:
    static constexpr int width = 560;
    static constexpr int contentX = 14;
    static constexpr int contentWidth = 532;
    static constexpr int rowHeight = 36;
    static constexpr int shownRows = 6;

    explicit LocateBoxState (LocateRequest request);

    /** The search ended: its candidates replace the earlier ones and the selection goes. */
    void setCandidates (std::vector<LocateCandidate> candidates, bool someFoldersUnreadable);
    /** An index outside the rows selects none. */
    void select (int row);
    /** The candidate the sample player plays; -1 for none. */
    void setPlayingRow (int row) { playing = row; }

    /** "Use this file": the selected row, and the box is done; none while no row is selected. */
    std::optional<int> useFile();
    /** "Choose file...": the box is done. */
    void chooseFile() { done = true; }
    /** A close without a chosen file is reported; one after a choice is not. */
    bool reportsClose() const { return ! done; }

    const LocateRequest& request() const { return req; }
    int rowCount() const { return (int) req.candidates.size(); }
    int selectedRow() const { return selected; }
    int playingRow() const { return playing; }
    bool isSelected (int row) const { return row >= 0 && row == selected; }
    bool isPlaying (int row) const { return row >= 0 && row == playing; }

    juce::String title() const;
    /** The information text as its three parts: before the path, the path, after it. */
    juce::StringArray infoParts() const;
    juce::String hint() const;
    bool showsUnreadableLine() const { return req.someFoldersUnreadable && ! req.searching; }
    /** "Use this file" is shown and "Choose file..." is no accent while there is or may be a candidate. */
    bool offersCandidates() const { return req.searching || ! req.candidates.empty(); }
    bool canUseFile() const { return selected >= 0; }
    bool listScrolls() const { return rowCount() > shownRows; }
    int listHeight() const;

    LocateBoxLayout layout (int noticeHeight, int infoHeight) const;

    /** Whether a click at (x, y) in a row of height h hits its listen button. */
    static bool hitsListenButton (int x, int y, int rowHeight);

private:
    LocateRequest req;
    int selected = -1;
    int playing = -1;
    bool done = false;
};

/** The text cut at its front to fit: "…" and the longest tail that fits, the
    text itself when it fits, empty when not even "…" does. */
juce::String frontCutText (const juce::String& text, float maxWidth, const std::function<float (const juce::String&)>& widthOf);

} // namespace sarnik
