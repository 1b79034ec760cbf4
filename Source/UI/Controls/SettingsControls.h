#pragma once

// The building blocks of the settings pages: the side list of pages, one row of
// a page (title, description, a control at the right), the two painters of a
// page's header and of its section titles, and the tooltips of a window of its own.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sarnik
{
/** The vertical list of pages at the left of a settings window; one row selected. */
class SettingsSidebar : public juce::Component
{
public:
    SettingsSidebar();

    /** Raised only when the user selects another row (click, Up or Down). */
    std::function<void (int)> onChange;

    /** Keeps the selected row when it is still valid, else selects 0; never raises onChange. */
    void setItems (const juce::StringArray& texts);
    void setHints (const juce::StringArray& texts);
    /** Selects silently; an index outside the list is ignored. */
    void setSelectedIndex (int index);
    int getSelectedIndex() const { return selected; }
    const juce::StringArray& getItems() const { return items; }
    juce::Rectangle<int> rowBounds (int index) const;
    /** Selects and raises onChange when the index is valid and not selected yet. */
    void select (int index);

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    juce::StringArray items;
    juce::StringArray hints;
    int selected = 0;
};

/** One row of a settings page: title and description at the left, one control (not
    owned) at the right; a disabled row draws its texts faded. */
class SettingRow : public juce::Component
{
public:
    SettingRow() = default;

    void setTitle (const juce::String& text);
    void setDescription (const juce::String& text);
    void setSeparator (bool on);
    /** Replaces the control (the old one is only taken out); a height of 0 or less means 28. */
    void setControl (juce::Component* component, int width, int height);

    const juce::String& getTitle() const { return title; }
    const juce::String& getDescription() const { return description; }
    juce::Component* getControl() const { return control; }
    /** The box the title is drawn in (13 px) beside the control. */
    juce::Rectangle<int> titleArea() const;
    /** The box of the description (11 px) below the title: one line, or two when one line
        cannot hold it. */
    juce::Rectangle<int> descriptionArea() const;
    int descriptionLines() const;
    /** The control's width: as set, less what a button gives up for a long title. */
    int shownControlWidth() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void updateAccessibleTexts();

    juce::String title;
    juce::String description;
    bool separator = true;
    juce::Component* control = nullptr;
    int controlWidth = 240;
    int controlHeight = 28;
};

/** Paints a page's title and description at the top of the area; returns the area below. */
juce::Rectangle<int> drawPageHeader (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                                     const juce::String& description);

/** A section title in upper case over a line on the area's last pixel row. */
void drawSectionTitle (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);

/** The area of a page inside its frame margins (24 left and right, 18 top and bottom). */
juce::Rectangle<int> pageContentArea (juce::Rectangle<int> bounds);

/** The tooltips of a window beside the main one, which never shows the main window's: while
    they are switched on, a tooltip window in the window's body (700 ms, as the main one). */
void showWindowTooltips (std::unique_ptr<juce::TooltipWindow>& tips, juce::Component& body, bool on);
} // namespace sarnik
