#pragma once

// The user's choice of the file that stands for a missing sample, as the
// library stores it and the imports look it up.

#include <cstdint>
#include <string>

namespace sarnik
{

/** One row of the user's sample choices as the library update loads them. */
struct SampleChoice
{
    std::int64_t id = 0;
    /** The uid of the project the choice was made for; empty for every project. */
    std::string scope;
    std::string lookupPath;
    std::string lookupSize;
    std::string chosenPath;
    /** "von_hand" or "gleicher_ordner". */
    std::string rule;
    std::int64_t actionId = 0;
};

} // namespace sarnik
