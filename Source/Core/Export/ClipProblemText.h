#pragma once

// Why a clip's notes cannot be exported, in words: the analysis stores its
// reasons as codes of its own, and the reports speak to a producer.

#include <string>

namespace sarnik
{

/** The English text for a stored reason of a clip's notes. A reason it does not know is the
    library's own word, never the producer's: it is said as notes that could not be read. */
std::string clipProblemText (const std::string& reason);

} // namespace sarnik
