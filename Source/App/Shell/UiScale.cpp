/*
 * Works out the interface scale: the fixed steps, the largest scale the work area allows, and the
 * conversions from and to text.
 */
#include "App/Shell/UiScale.h"

#include <cmath>

namespace sarnik
{
const std::vector<double>& uiScaleSteps()
{
    static const std::vector<double> steps{0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0};
    return steps;
}

bool sameScale (double a, double b)
{
    return std::abs (a - b) < 1.0e-9;
}

std::optional<double> nextUiScale (double current, int direction)
{
    const auto& steps = uiScaleSteps();
    // A scale between two steps moves to its neighbour: from 1.1, up gives 1.25 and down gives
    // 1.0.
    if (direction > 0)
    {
        for (auto step : steps)
            if (step > current && !sameScale (step, current))
                return step;
        return std::nullopt;
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < current && !sameScale (*it, current))
            return *it;
    return std::nullopt;
}

double uiScaleLimit (double workAreaWidth, double workAreaHeight, double current)
{
    // The work area is taken as measured at the current scale, and multiplying undoes that: 1280 x
    // 720 at 1.5 gives min (3.0, 3.0, 2.7) = 2.7, as does 1920 x 1080 at 1.0.
    return std::min ({3.0, workAreaWidth * current / 640.0, workAreaHeight * current / 400.0});
}

double uiScaleTarget (double requested, double limit)
{
    if (requested < 0.5)
        return 0.5;
    // A limit below 0.5 is raised to it, so a small work area cannot push the result under 0.5.
    return std::min (requested, std::max (limit, 0.5));
}

std::optional<double> parseSavedUiScale (const juce::String& text)
{
    if (text.isEmpty() || !text.containsOnly (".0123456789"))
        return std::nullopt;
    // "7" becomes 3.0 and "0" becomes 0.5, while "-1" is already refused above.
    return juce::jlimit (0.5, 3.0, text.getDoubleValue());
}

juce::String uiScalePercentText (double scale)
{
    return juce::String (juce::roundToInt (scale * 100.0)) + "%";
}

int uiScaleStepIndex (double scale)
{
    const auto& steps = uiScaleSteps();
    for (size_t i = 0; i < steps.size(); ++i)
        if (sameScale (steps[i], scale))
            return (int)i;
    return -1;
}

juce::String uiScaleText (double scale)
{
    return juce::String (scale, 2);
}
} // namespace sarnik
