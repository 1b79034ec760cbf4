#pragma once

// Why a clip's notes cannot be exported, in words: the analysis stores its
// reasons as codes of its own, and the reports speak to a producer.

#include <string>

namespace sarnik
{

/** The English text for a stored reason of a clip's notes; an unknown reason is given as it is. */
std::string clipProblemText (const std::string& reason);

} // namespace sarnik
