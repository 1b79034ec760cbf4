#pragma once

// The small window with a picture of a plugin's editor as the plugin was saved
// in a project: the picture, a caption saying what it is and when it was made,
// and a status line for copy and save failures. Copy and "Save as..." come from
// a right-click menu; Escape or the close button hide the window.

#include "UI/Views/PluginLook/PluginLookPorts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace sarnik
{

class PluginLookWindow : public juce::DocumentWindow, private juce::Timer, public PluginLookWindowPort
{
public:
    PluginLookWindow();
    ~PluginLookWindow() override;

    class Content : public juce::Component
    {
    public:
        juce::Image picture;
        /** Picture pixels per screen pixel; at least 1. */
        float scale = 1.0f;
        juce::String caption;
        juce::String statusText;
        int textHeight = 44;
        std::function<void()> copy;
        std::function<void()> saveAs;
        std::function<void()> close;

        /** Takes the picture and its scale, writes the caption for the date and clears the status. */
        void show (const juce::Image& newPicture, float newScale, juce::Time made);
        /** The picture's size on screen, 32 px around it and the laid-out texts below. */
        void relayout();

        void mouseDown (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;
        bool keyPressed (const juce::KeyPress& key) override;
    };

    void setRememberedPosition (std::optional<juce::Point<int>> position) override { remembered = position; }
    std::optional<juce::Point<int>> rememberedPosition() const { return remembered; }
    void setPicture (const juce::Image& picture, float scale, const juce::String& title, juce::Time made,
                     juce::Rectangle<int> anchorArea) override;
    void setStatusText (const juce::String& text) override;
    void* nativeHandle() const override;

    /** The content sized for its picture and texts, and the window for the content. */
    void relayout();

    Content& content() { return body; }
    juce::Rectangle<int> anchor() const { return anchorArea; }

    void visibilityChanged() override;
    void moved() override;
    void closeButtonPressed() override;

private:
    void timerCallback() override;

    std::optional<juce::Point<int>> remembered;
    juce::Rectangle<int> anchorArea;
    Content body;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookWindow)
};

} // namespace sarnik
