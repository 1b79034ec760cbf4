#pragma once

// The content of the dialog "Describe my music": the songs covered, the kind of
// text wanted, an optional "About you" with two free texts, the switches for
// sample and project names, the table of everything that would be sent, a copy
// button, a note and the band with the descriptions left today. It only shows
// and collects; the describe flow sends.

#include "App/MusicDna/DnaSummaryFlow.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SmallControls.h"

namespace sarnik
{
class MusicDnaSendTable : public juce::Component
{
public:
    void setRows (std::vector<DnaSendRow> rows);
    void setMessage (const juce::String& text);
    int preferredHeight (int width) const;
    static int lineCount (const juce::String& text, int width);
    const std::vector<DnaSendRow>& rowList() const { return rows; }
    const juce::String& messageText() const { return message; }
    void paint (juce::Graphics& g) override;

private:
    std::vector<DnaSendRow> rows;
    juce::String message;
};

class MusicDnaDescribeView : public juce::Component, public MusicDnaDescribePanel
{
public:
    MusicDnaDescribeView (const DnaSummaryChoices& choices, int height);

    void setPayload (const DnaFilterSummary& summary) override;
    void setNote (const juce::String& note) override;
    void setPreview (const juce::String& message) override;
    void setRows (const std::vector<DnaSendRow>& rows, const juce::String& countText) override;
    void setStatus (const juce::String& first, const juce::String& second) override;
    void setNotice (const juce::String& notice) override;
    DnaSummaryChoices getChoices() override;
    const juce::String& noticeText() const { return notice; }
    /** The box of the notice above the band of descriptions left; empty without a notice. */
    juce::Rectangle<int> noticeBounds() const;

    int mode() const { return currentMode; }
    bool aboutOpen() const { return aboutShown; }
    bool tableShown() const { return tableOpen; }
    juce::String aboutSideText() const;
    juce::String sendSideText() const { return sendSide; }
    juce::Rectangle<int> chipsBounds() const;
    /** The footnote under the panel and the box it is drawn in, in the content's coordinates. */
    juce::Rectangle<int> noteBounds() const;
    const juce::String& noteText() const;
    std::vector<juce::Rectangle<int>> chipBounds() const;
    std::vector<juce::Rectangle<int>> cardBounds() const;
    juce::Rectangle<int> aboutHeader() const;
    juce::Rectangle<int> sendHeader() const;
    MusicDnaSendTable& table();
    juce::Component& content();
    SarnikToggle& aboutSwitch();
    SarnikToggle& sampleSwitch();
    SarnikToggle& projectSwitch();
    SarnikTextField& musicField();
    SarnikTextField& exploreField();
    SarnikButton& copyButton();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Body;
    void changed();

    std::shared_ptr<Body> body;
    juce::Viewport viewport;
    int currentMode = 0;
    bool aboutShown = false, tableOpen = false;
    juce::String sendSide;
    int bandHeight() const;

    juce::String statusFirst, statusSecond, notice;
    int initialHeight = 0;
};
} // namespace sarnik
