/*
 * Turns a count and a stored reason into shown text; the sentence is translated before REASON is
 * filled in, so the lookup sees fixed text.
 */
#include "App/FilterStudio/StudioTexts.h"

#include "App/ProjectDetail/CalcTexts.h"
#include "App/Shell/InterfaceNumbers.h"

#include <string>
#include <utility>

namespace sarnik
{

juce::String formatCount (std::int64_t count)
{
    return interfaceCountText (count);
}

juce::String soundFeatureReasonText (const std::string& reason)
{
    return juce::translate ("No sound features for this sample: REASON").replace ("REASON", calcReasonText (reason));
}

} // namespace sarnik
