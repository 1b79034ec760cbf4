#pragma once

// The arithmetic of the interface scale: the eight steps, the stepping with the
// zoom keys, the limit that keeps the window's minimum size on the work area,
// and the reading of the saved value. The window applies the result.

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sarnik
{
/** 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0. */
const std::vector<double>& uiScaleSteps();

/** Equal within double rounding. */
bool sameScale (double a, double b);

/** The next step above (direction 1) or below (direction -1) the scale; none at the ends. */
std::optional<double> nextUiScale (double current, int direction);

/** The largest scale at which a window of 640 x 400 fits on a work area measured at the
    current scale: min (3.0, width * current / 640, height * current / 400). */
double uiScaleLimit (double workAreaWidth, double workAreaHeight, double current);

/** The scale applied for a request under a limit: 0.5 below 0.5, else min (request, max (limit, 0.5)). */
double uiScaleTarget (double requested, double limit);

/** The saved "ui_scale": a number only of ".0123456789", clamped to 0.5 .. 3.0; none otherwise. */
std::optional<double> parseSavedUiScale (const juce::String& text);

/** "150%": the scale times 100, rounded. */
juce::String uiScalePercentText (double scale);

/** The index of the step equal to the scale, -1 when none is. */
int uiScaleStepIndex (double scale);

/** The scale with two decimals ("1.82"). */
juce::String uiScaleText (double scale);
} // namespace sarnik
