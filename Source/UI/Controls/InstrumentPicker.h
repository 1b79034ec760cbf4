#pragma once

// The General MIDI instrument choice of a track (Auto, Drums or a fixed
// program) as a button that opens its menu, and the small lightning button
// that sets every track of the arrangement back to Auto.

#include "UI/Controls/SarnikButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
/** "001 - Acoustic Grand Piano" for program 0; empty outside 0..127. */
juce::String generalMidiProgramLabel (int program);

class InstrumentPicker : public SarnikButton
{
public:
    enum class Kind
    {
        Auto = 0,
        Drums = 1,
        Program = 2
    };

    InstrumentPicker();

    /** Nothing when unchanged; else stores it, refreshes the text and calls onChange. */
    void setChoice (Kind kind, int program);
    Kind kind() const { return choiceKind; }
    int program() const { return choiceProgram; }
    static int preferredWidth() { return 150; }

    /** The menu: Auto (1), Drums (2), then sixteen families of programs (100 + program). */
    juce::PopupMenu buildMenu() const;
    /** What a menu result does: 0 nothing, 1 Auto, 2 Drums, else the program result - 100. */
    void applyMenuResult (int result);

    std::function<void()> onChange;

protected:
    void clicked() override;

private:
    void refreshText();

    Kind choiceKind = Kind::Auto;
    int choiceProgram = 0;
};

class ArrangementAutoButton : public juce::Button
{
public:
    ArrangementAutoButton();
    void setActive (bool active);
    bool isActive() const { return active; }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    bool active = false;
};
} // namespace sarnik
