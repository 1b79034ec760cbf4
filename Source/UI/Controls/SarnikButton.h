#pragma once

// The push button of every view, its choice variant (a button that opens a
// list) and the settings gear.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class SarnikButton : public juce::Button, private juce::Timer
{
public:
    /** Style 0 accent, 1 outline, 2 quiet, 3 danger; other values look quiet. */
    SarnikButton (const juce::String& text, int style);
    ~SarnikButton() override;

    void setStyle (int style);
    /** 0 text and icon; 1 the glyph of a shown side panel; 2 of a hidden one. */
    void setSidebarGlyph (int glyph);
    void setIcon (int icon);
    void setSelected (bool selected);
    void setSuccess (bool success);
    void setCompact (bool compact);

    int getStyle() const { return style; }
    bool isCompact() const { return compact; }

    static int heightFor (bool compact) { return compact ? 24 : 32; }
    int getIdealWidth() const;

    /** The release animation's press amount (1 down, decaying over 140 ms, else 0). */
    float pressAmount() const;

    /** The colours the button draws with in a state, for tests. */
    struct Look
    {
        juce::Colour fill, outline, text;
    };
    Look lookFor (bool hovered, bool pressed) const;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void buttonStateChanged() override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    void timerCallback() override;
    juce::Font buttonFont() const;

    int style = 0;
    int sidebarGlyph = 0;
    int icon = 0;
    bool selected = false;
    bool success = false;
    bool compact = false;
    bool wasDown = false;
    bool animating = false;
    juce::uint32 releaseTime = 0;
    bool focusFromTab = false;
};

class SarnikChoice : public SarnikButton
{
public:
    explicit SarnikChoice (const juce::String& label);

    std::function<void (int)> onChange;

    void setItems (const juce::StringArray& texts, int index);
    void setCaption (const juce::String& text);
    void setItemEnabled (int index, bool enabled);
    int getSelectedIndex() const { return chosen; }
    juce::String getSelectedText() const;
    void setSelectedIndex (int index);
    const juce::StringArray& getItems() const { return items; }
    juce::String getCaption() const { return caption; }

    /** The menu the click opens. */
    juce::PopupMenu buildMenu() const;

private:
    void clicked() override;
    void updateText();

    juce::StringArray items;
    juce::Array<bool> enabled;
    juce::String caption;
    juce::String label;
    int chosen = -1;
};

class GearButton : public SarnikButton
{
public:
    GearButton();
    void setImage (const juce::Image& image);
    static int preferredHeight() { return heightFor (false); }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Image picture;
};
} // namespace sarnik
