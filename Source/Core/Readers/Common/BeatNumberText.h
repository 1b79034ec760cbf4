#pragma once

// The number text of a converted document for the values that rows, lines
// and ticks give: positions and lengths that are whole multiples of 1/256 of
// a beat are written directly (their exact decimal form is their shortest
// round-trip text), everything else as formatAttributeNumber writes it. The
// texts are always the same as formatAttributeNumber's; only the cost differs.

#include <string>

namespace sarnik
{

/** formatAttributeNumber of the value. */
std::string beatNumberText (double value);

} // namespace sarnik
