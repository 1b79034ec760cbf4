#pragma once

// Where the controls of the main window's header go: settings button, scale
// choice, sound picker, title, "Sound" label, volume, reading chip and the main
// tab bar, dropping optional parts from the right when room runs out.

#include <juce_graphics/juce_graphics.h>

namespace sarnik
{
struct HeaderLayout
{
    /** The volume's room with its icon and the gap after it, and the least it narrows to. */
    static constexpr int volumeWidth = 132, narrowVolumeWidth = 100;

    bool showScaleIcon = false;
    bool showTitleMark = false;
    juce::Rectangle<int> gearArea, scaleArea, pickerArea, soundLabelArea, volumeArea, chipArea, tabArea;
    int chipMode = 0;
};

/** The layout for a header area, the tab bar's width, the "Sound" label's width and the
    title's width (with its mark); the chip takes room only while it is active. */
HeaderLayout computeHeaderLayout (juce::Rectangle<int> area, int tabWidth, int labelWidth, int titleWidth,
                                  bool chipActive);
} // namespace sarnik
