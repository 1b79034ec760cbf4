#include "Core/Readers/Reaper/ReaperText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <system_error>

#if defined(__APPLE__)
#include <xlocale.h>
#endif

namespace sarnik
{
namespace
{
constexpr std::size_t tokenPieceSize = 16384;

bool isSeparator (char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool isQuote (char c)
{
    return c == '"' || c == '\'' || c == '`';
}

/** strtod in the "C" locale over a copy that ends in a zero byte; true when
    the whole text was read. */
bool readWithStrtod (std::string_view token, double& value)
{
    std::string copy (token);
#if defined(_WIN32)
    static const _locale_t cLocale = _create_locale (LC_NUMERIC, "C");
    char* end = nullptr;
    value = _strtod_l (copy.c_str(), &end, cLocale);
#else
    static const locale_t cLocale = newlocale (LC_NUMERIC_MASK, "C", (locale_t) 0);
    char* end = nullptr;
    value = strtod_l (copy.c_str(), &end, cLocale);
#endif
    return end == copy.c_str() + copy.size();
}

/** The token read as strtod reads it; true when all of it was read. */
bool readNumberToken (std::string_view token, double& value)
{
    // std::from_chars reads the decimal forms exactly as strtod does; a sign
    // "+", leading blanks, hexadecimal numbers and values out of range go the
    // slow way.
    const auto* first = token.data();
    const auto* last = first + token.size();
    const auto [end, error] = std::from_chars (first, last, value, std::chars_format::general);
    if (error == std::errc() && end == last)
        return true;
    return readWithStrtod (token, value);
}
} // namespace

std::span<std::string_view> ReaperTokenStore::allocate (std::size_t count)
{
    if (count == 0)
        return {};
    if (count > capacity - used)
    {
        const auto size = std::max (count, tokenPieceSize);
        pieces.push_back (std::make_unique<std::string_view[]> (size));
        used = 0;
        capacity = size;
    }
    auto* first = pieces.back().get() + used;
    used += count;
    return { first, count };
}

const ReaperNode* ReaperNode::child (std::string_view childName) const
{
    for (const auto& node : children)
        if (node.name == childName)
            return &node;
    return nullptr;
}

std::vector<const ReaperNode*> ReaperNode::childrenNamed (std::string_view childName) const
{
    std::vector<const ReaperNode*> found;
    for (const auto& node : children)
        if (node.name == childName)
            found.push_back (&node);
    return found;
}

double ReaperNode::number (std::size_t index, std::string& error) const
{
    if (index >= tokens.size())
    {
        error = reaperLineText (line) + ": Zahl fehlt";
        return 0.0;
    }
    const auto token = tokens[index];
    if (token.empty())
        return 0.0;
    double value = 0.0;
    if (! readNumberToken (token, value) || ! std::isfinite (value))
        error = reaperLineText (line) + ": keine Zahl: " + std::string (token);
    return value;
}

double ReaperNode::childNumber (std::string_view childName, double fallback, std::string& error) const
{
    const auto* node = child (childName);
    return node == nullptr ? fallback : node->number (0, error);
}

bool ReaperNode::hasEventLines() const
{
    for (const auto& node : children)
    {
        const auto n = node.name;
        if (n.empty() || n.size() > 2 || (n.size() == 2 && n[1] != 'm'))
            continue;
        if (n[0] == 'E' || n[0] == 'e' || n[0] == 'X' || n[0] == 'x')
            return true;
    }
    return false;
}

std::string_view reaperFirstToken (const ReaperNode* node)
{
    return node == nullptr || node->tokens.empty() ? std::string_view() : node->tokens[0];
}

std::string reaperLineText (std::int32_t line)
{
    return "Zeile " + std::to_string (line);
}

namespace
{
/** Appends the tokens of the line to the list; false on an unclosed quote. */
bool splitLine (std::string_view text, std::int32_t line, std::vector<std::string_view>& tokens, std::string& error)
{
    std::size_t i = 0;
    const auto size = text.size();
    while (i < size)
    {
        const char c = text[i];
        if (isSeparator (c))
        {
            ++i;
            continue;
        }
        if (isQuote (c))
        {
            const auto close = text.find (c, i + 1);
            if (close == std::string_view::npos)
            {
                error = reaperLineText (line) + ": Anfuehrungszeichen offen";
                tokens.clear();
                return false;
            }
            tokens.push_back (text.substr (i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        const auto start = i;
        while (i < size && ! isSeparator (text[i]))
            ++i;
        tokens.push_back (text.substr (start, i - start));
    }
    return true;
}
} // namespace

std::vector<std::string_view> tokenizeReaperLine (std::string_view text, std::int32_t line, std::string& error)
{
    std::vector<std::string_view> tokens;
    splitLine (text, line, tokens, error);
    return tokens;
}

ReaperTokenized tokenizeReaperProject (const void* bytes, std::size_t length)
{
    ReaperTokenized result;
    auto store = std::make_shared<ReaperTokenStore>();
    const auto* text = bytes == nullptr ? "" : static_cast<const char*> (bytes);
    if (bytes == nullptr)
        length = 0;

    const auto fail = [&result] (std::string message)
    {
        result.root.reset();
        result.error = std::move (message);
        return std::move (result);
    };

    std::optional<ReaperNode> root;
    // The open blocks, the root first. A block's own child list only grows
    // while it is the innermost one, so the pointers stay valid.
    std::vector<ReaperNode*> open;
    std::vector<std::string_view> tokens;
    std::string error;
    std::int32_t lineNumber = 0;
    std::size_t position = 0;

    while (position < length)
    {
        const auto* lineStart = text + position;
        const auto* feed = static_cast<const char*> (std::memchr (lineStart, '\n', length - position));
        const auto lineLength = feed == nullptr ? length - position : (std::size_t) (feed - lineStart);
        position += lineLength + (feed == nullptr ? 0 : 1);
        ++lineNumber;

        std::string_view rest (lineStart, lineLength);
        std::size_t skip = 0;
        while (skip < rest.size() && (rest[skip] == ' ' || rest[skip] == '\t'))
            ++skip;
        rest.remove_prefix (skip);
        if (rest.empty() || rest == "\r")
            continue;

        if (rest[0] == '>')
        {
            if (rest != ">" && rest != ">\r")
                return fail (reaperLineText (lineNumber) + ": Blockende ungueltig");
            if (open.empty())
                return fail (reaperLineText (lineNumber) + ": > ohne Block");
            open.pop_back();
            continue;
        }

        tokens.clear();
        bool block = false;
        if (rest[0] == '<')
        {
            block = true;
            if (! splitLine (rest.substr (1), lineNumber, tokens, error))
                return fail (std::move (error));
        }
        else if (rest[0] == '|')
        {
            auto after = rest.substr (1);
            if (! after.empty() && after.back() == '\r')
                after.remove_suffix (1);
            tokens.push_back (rest.substr (0, 1));
            tokens.push_back (after);
        }
        else if (! splitLine (rest, lineNumber, tokens, error))
        {
            return fail (std::move (error));
        }

        if (tokens.empty())
            continue;

        ReaperNode node;
        node.name = tokens[0];
        auto room = store->allocate (tokens.size() - 1);
        std::copy (tokens.begin() + 1, tokens.end(), room.begin());
        node.tokens = room;
        node.line = lineNumber;

        if (! root.has_value())
        {
            if (lineNumber != 1 || ! block || node.name != "REAPER_PROJECT")
                return fail ("Zeile 1: REAPER_PROJECT fehlt");
            root = std::move (node);
            open.push_back (&*root);
            continue;
        }
        if (open.empty())
            return fail (reaperLineText (lineNumber) + ": ausserhalb des Projekts");

        auto& parent = *open.back();
        parent.children.push_back (std::move (node));
        if (block)
        {
            if (open.size() >= reaperMaxDepth)
                return fail (reaperLineText (lineNumber) + ": Bloecke zu tief verschachtelt");
            open.push_back (&parent.children.back());
        }
    }

    if (! root.has_value())
        return fail ("Zeile 1: REAPER_PROJECT fehlt");
    if (! open.empty())
        return fail (reaperLineText (lineNumber) + ": Block nicht geschlossen");

    result.root = std::move (root);
    result.store = std::move (store);
    return result;
}

} // namespace sarnik
