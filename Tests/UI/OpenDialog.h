#pragma once

// The dialog the program shows over a component, as the tests of the main content find it.

#include "UI/Controls/SarnikDialog.h"

namespace sarnik::test
{
/** The visible dialog among the component's children; null when none is open. */
inline SarnikDialog* openDialogIn (juce::Component& content)
{
    for (auto* child : content.getChildren())
        if (auto* dialog = dynamic_cast<SarnikDialog*> (child); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}
} // namespace sarnik::test
