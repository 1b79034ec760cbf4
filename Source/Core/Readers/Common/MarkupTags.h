#pragma once

// A walk over XML text that finds the places inside tags: outside comments,
// CDATA sections, processing instructions and quoted attribute values. The
// readers that mend a workstation's XML before it is parsed (names with a
// namespace prefix, attribute names the parser refuses) change only there.

#include <cstddef>
#include <string>
#include <string_view>

namespace sarnik
{

/** Calls atTag (text, i) at every character inside a tag other than its
    closing '>' and the quotes that open a value; atTag may change the text
    in place and returns how many characters it has dealt with, at least 1. */
template <typename AtTag>
void walkInsideTags (std::string& text, AtTag&& atTag)
{
    const auto startsAt = [&text] (std::size_t position, std::string_view what)
    { return text.compare (position, what.size(), what) == 0; };
    enum class State
    {
        text,
        comment,
        data,
        instruction,
        tag,
        doubleQuoted,
        singleQuoted
    };
    auto state = State::text;
    std::size_t i = 0;
    while (i < text.size())
    {
        switch (state)
        {
        case State::text:
            if (startsAt (i, "<!--"))
                state = State::comment, i += 4;
            else if (startsAt (i, "<![CDATA["))
                state = State::data, i += 9;
            else if (startsAt (i, "<?"))
                state = State::instruction, i += 2;
            else if (text[i] == '<')
                state = State::tag, ++i;
            else
                ++i;
            break;
        case State::comment:
            if (startsAt (i, "-->"))
                state = State::text, i += 3;
            else
                ++i;
            break;
        case State::data:
            if (startsAt (i, "]]>"))
                state = State::text, i += 3;
            else
                ++i;
            break;
        case State::instruction:
            if (startsAt (i, "?>"))
                state = State::text, i += 2;
            else
                ++i;
            break;
        case State::tag:
            if (text[i] == '>')
                state = State::text, ++i;
            else if (text[i] == '"')
                state = State::doubleQuoted, ++i;
            else if (text[i] == '\'')
                state = State::singleQuoted, ++i;
            else
            {
                const std::size_t dealt = atTag (text, i);
                i += dealt > 0 ? dealt : 1;
            }
            break;
        case State::doubleQuoted:
            if (text[i++] == '"')
                state = State::tag;
            break;
        case State::singleQuoted:
            if (text[i++] == '\'')
                state = State::tag;
            break;
        }
    }
}

} // namespace sarnik
