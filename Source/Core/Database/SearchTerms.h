#pragma once

// The terms of a library search text: plain words, required (+word), excluded
// (-word) and phrases in double quotes, with the upper-case word AND making
// the terms on both sides required. Splitting never fails; the search drops
// the terms that yield nothing searchable.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct SearchTerm
{
    static constexpr std::int32_t plain = 0;
    static constexpr std::int32_t required = 1;
    static constexpr std::int32_t excluded = 2;

    /** The word or phrase, without its sign and quotes. */
    std::string text;
    bool quoted = false;
    std::int32_t mode = plain;
};

/** The terms of a UTF-8 search text, in the order of the text. Tokens of
    punctuation alone, empty phrases and lone signs give no term. */
std::vector<SearchTerm> parseSearchTerms (std::string_view text);

} // namespace sarnik
