/*
 * Works out what the locate box shows from one request plus a selected row. A finished search
 * enters through setCandidates, which replaces the rows and so drops a selection that indexed the
 * old ones. The texts, list height and layout are computed anew from that state on each call, so
 * the caller must ask again after a change.
 */
#include "App/ProjectView/LocateBoxState.h"
#include "App/Shell/InterfaceNumbers.h"

#include <algorithm>

namespace sarnik
{

LocateBoxState::LocateBoxState (LocateRequest request) : req (std::move (request)) {}

void LocateBoxState::setCandidates (std::vector<LocateCandidate> candidates, bool someFoldersUnreadable)
{
    req.candidates = std::move (candidates);
    req.searching = false;
    req.someFoldersUnreadable = someFoldersUnreadable;
    selected = -1;
}

void LocateBoxState::select (int row)
{
    selected = row >= 0 && row < rowCount() ? row : -1;
}

std::optional<int> LocateBoxState::useFile()
{
    if (selected < 0)
        return std::nullopt;
    // From here on reportsClose() returns false, so closing the box after a choice does not count
    // as giving up.
    done = true;
    return selected;
}

juce::String LocateBoxState::title() const
{
    return TRANS ("Locate SAMPLE").replace ("SAMPLE", req.sampleName);
}

juce::StringArray LocateBoxState::infoParts() const
{
    const auto sentence = TRANS ("The project expects it at PATH.");
    const int at = sentence.indexOf ("PATH");
    juce::String before = sentence, after;
    // A translation that lacks the PATH mark keeps its whole sentence in front, and the path
    // follows it.
    if (at >= 0)
    {
        before = sentence.substring (0, at);
        after = sentence.substring (at + 4);
    }
    if (! req.searching && req.hasSampleFolders)
    {
        const auto count = rowCount();
        after
            << " "
            << (count == 0 ? TRANS ("No file with this name is in your sample folders.")
                : count == 1
                    ? TRANS ("1 file with this name is in your sample folders. Listen and check it.")
                    : interfaceCountedText (
                          TRANS (
                              "COUNT files with this name are in your sample folders. Listen and pick the right one."),
                          count));
    }
    return {before, req.expectedPath, after};
}

juce::String LocateBoxState::hint() const
{
    if (offersCandidates())
        return TRANS ("You can also drag a file from Finder onto the row.");
    if (req.hasSampleFolders)
        return TRANS ("Sarnik will then look in the same folder for the other missing samples of this project.");
    return TRANS ("Tip: add your sample folders in Settings > Samples, and Sarnik will find many samples by itself.");
}

int LocateBoxState::listHeight() const
{
    // Comes before the empty test, because a running search takes one row of height whatever
    // candidates are present.
    if (req.searching)
        return rowHeight;
    if (req.candidates.empty())
        return 86;
    return rowHeight * std::min (rowCount(), shownRows);
}

LocateBoxLayout LocateBoxState::layout (int noticeHeight, int infoHeight) const
{
    LocateBoxLayout l;
    int y = 34;
    if (req.notice.isNotEmpty())
    {
        l.noticeY = y;
        y += std::max (0, noticeHeight) + 4;
    }
    l.infoY = y;
    infoHeight = std::max (0, infoHeight);
    // The gap of 10 belongs to the text. With no notice, an information height of 40, no
    // unreadable line and three rows: infoY 34, listY 84, listHeight 108, separatorY 202,
    // bottomRowY 213, height 249.
    y += infoHeight + (infoHeight > 0 ? 10 : 0);
    if (showsUnreadableLine())
    {
        l.unreadableY = y;
        y += 16 + 22;
    }
    l.listY = y;
    l.listHeight = listHeight();
    l.separatorY = l.listY + l.listHeight + 10;
    l.bottomRowY = l.listY + l.listHeight + 21;
    l.height = l.bottomRowY + 24 + 12;
    return l;
}

bool LocateBoxState::hitsListenButton (int x, int y, int rowHeight)
{
    // The target is larger than the centred 22 high button: a row of 36 gives top 7, so y from 3
    // to 32 and x from 4 to 33 hit.
    const int top = (rowHeight - 22) / 2;
    return x > 3 && x < 34 && y >= top - 4 && y < top + 26;
}

juce::String frontCutText (const juce::String& text, float maxWidth, const std::function<float (const juce::String&)>& widthOf)
{
    if (widthOf (text) <= maxWidth)
        return text;
    const juce::String dots = juce::String::fromUTF8 ("\xe2\x80\xa6");
    if (widthOf (dots) > maxWidth)
        return {};
    // The tail shrinks as its start moves right: halve the range of starts to
    // find the first one whose tail fits after the dots.
    int low = 1, high = text.length();
    // The answer stays within low to high: start 0 is out because the uncut text was too wide, and
    // the full length, dots alone, is known to fit. With 10 characters of which the last 4 fit,
    // mid runs 5, 8, 7, 6 and the tail starts at 6.
    while (low < high)
    {
        const int mid = (low + high) / 2;
        if (widthOf (dots + text.substring (mid)) <= maxWidth)
            high = mid;
        else
            low = mid + 1;
    }
    return dots + text.substring (low);
}

} // namespace sarnik
