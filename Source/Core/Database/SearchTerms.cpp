/*
 * Splits a search text in one pass from left to right: each round skips white space, takes an
 * optional sign, then a phrase or a word, and keeps it if it holds anything searchable. An AND is
 * only remembered until the next kept term applies it to both sides.
 */
#include "Core/Database/SearchTerms.h"

namespace sarnik
{

namespace
{

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/** An ASCII letter or digit, or any byte of a multi-byte UTF-8 character. */
bool isSearchable (std::string_view token) noexcept
{
    for (const auto c : token)
    {
        // Where char is signed, a UTF-8 byte would be negative and fail the test against 0x80.
        const auto byte = (unsigned char) c;

        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || byte >= 0x80)
            return true;
    }

    return false;
}

} // namespace

std::vector<SearchTerm> parseSearchTerms (std::string_view text)
{
    std::vector<SearchTerm> terms;
    std::size_t p = 0;
    bool andPending = false;

    while (true)
    {
        while (p < text.size() && isSpace (text[p]))
            ++p;

        if (p == text.size())
            break;

        auto mode = SearchTerm::plain;

        if (text[p] == '+' || text[p] == '-')
        {
            mode = text[p] == '+' ? SearchTerm::required : SearchTerm::excluded;
            ++p;
        }

        std::string_view token;
        const auto quoted = p < text.size() && text[p] == '"';

        if (quoted)
        {
            const auto start = p + 1;
            const auto close = text.find ('"', start);
            // An unclosed quote takes the rest of the text as its phrase.
            const auto end = close == std::string_view::npos ? text.size() : close;
            token = text.substr (start, end - start);
            p = close == std::string_view::npos ? text.size() : close + 1;
        }
        else
        {
            const auto start = p;

            while (p < text.size() && ! isSpace (text[p]))
                ++p;

            token = text.substr (start, p - start);
        }

        // A quoted or signed AND is an ordinary word.
        if (! quoted && mode == SearchTerm::plain && token == "AND")
        {
            // A leading AND joins nothing.
            if (! terms.empty())
                andPending = true;

            continue;
        }

        // A pending AND outlives a dropped token: "a AND - b" requires both a and b.
        if (! isSearchable (token))
            continue;

        // andPending implies a term exists, so back() is valid. An exclusion outranks AND: "a AND
        // -b" requires a and excludes b.
        if (andPending && terms.back().mode != SearchTerm::excluded)
            terms.back().mode = SearchTerm::required;

        terms.push_back ({ std::string (token), quoted,
                           mode == SearchTerm::plain && andPending ? SearchTerm::required : mode });
        andPending = false;
    }

    return terms;
}

} // namespace sarnik
