#include "Core/Readers/Reaper/ReaperText.h"

#include "Core/Readers/Common/ImportPipeline.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <stdexcept>
#include <system_error>

#if defined(__APPLE__)
#include <xlocale.h>
#endif

namespace sarnik
{
namespace
{
constexpr std::size_t tokenPieceSize = 16384;
constexpr std::size_t nodePieceSize = 8192;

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
    static const locale_t cLocale = newlocale (LC_NUMERIC_MASK, "C", (locale_t)0);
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

void ReaperTokenStore::newTokenPiece (std::size_t count)
{
    const auto size = std::max (count, tokenPieceSize);
    memory.add (size * sizeof (std::string_view));
    tokenPieces.push_back (std::make_unique_for_overwrite<std::byte[]> (size * sizeof (std::string_view)));
    tokensUsed = 0;
    tokenCapacity = size;
}

void ReaperTokenStore::growRun (Run& run)
{
    const auto size = std::max (nodePieceSize, run.count * 2);
    // The pieces a run outgrew stay: the lists closed before point into them.
    memory.add (size * sizeof (ReaperNode));
    run.pieces.push_back (std::make_unique_for_overwrite<std::byte[]> (size * sizeof (ReaperNode)));
    auto* first = reinterpret_cast<ReaperNode*> (run.pieces.back().get());
    if (run.count > 0)
        std::memcpy ((void*)first, run.first, run.count * sizeof (ReaperNode));
    run.first = first;
    run.room = size - run.count;
}

ReaperNodeList ReaperTokenStore::closeRun (std::size_t level)
{
    if (level >= levels.size() || levels[level].count == 0)
        return {};
    auto& run = levels[level];
    const ReaperNodeList list{run.first, run.count};
    run.first += run.count;
    run.count = 0;
    return list;
}

const ReaperNode& ReaperNodeList::at (std::size_t index) const
{
    if (index >= count)
        throw std::out_of_range ("ReaperNodeList::at");
    return first[index];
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
    if (!readNumberToken (token, value) || !std::isfinite (value))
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
/** 1 for the separators, 2 for the three quotes, 0 otherwise. */
struct CharClasses
{
    unsigned char of[256]{};

    CharClasses()
    {
        of[(unsigned char)' '] = of[(unsigned char)'\t'] = of[(unsigned char)'\r'] = 1;
        of[(unsigned char)'"'] = of[(unsigned char)'\''] = of[(unsigned char)'`'] = 2;
    }
};

const CharClasses charClasses;

constexpr std::size_t unclosedQuote = (std::size_t)-1;

/** The first blank, tab or carriage return from p on, or end; eight bytes at a
    time where eight remain, as most tokens are short and their lengths vary. */
const char* separatorFrom (const char* p, const char* end)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    while (end - p >= 8)
    {
        std::uint64_t word = 0;
        std::memcpy (&word, p, 8);
        const auto blank = word ^ (0x20 * ones), tab = word ^ (0x09 * ones), ret = word ^ (0x0D * ones);
        // A byte of each is zero where the word holds that separator.
        const auto found = ((blank - ones) & ~blank) | ((tab - ones) & ~tab) | ((ret - ones) & ~ret);
        if ((found & highs) != 0)
        {
            // The lowest flagged byte is exact; higher ones may be false, which does not matter.
            return p + std::countr_zero (found & highs) / 8;
        }
        p += 8;
    }
    while (p < end && charClasses.of[(unsigned char)*p] != 1)
        ++p;
    return p;
}

/** At most this many tokens in a line of that many bytes: every token but the
    last takes at least two bytes (a quoted one its quotes, any other one its
    separator). */
std::size_t mostTokens (std::size_t bytes)
{
    return bytes / 2 + 1;
}

/** Writes the first token of the line to name and the others to out, which
    has room for mostTokens of its length, or only counts them when out is
    null; the count of all tokens, or unclosedQuote. */
std::size_t splitLine (std::string_view text, std::string_view& name, std::string_view* out)
{
    const auto* p = text.data();
    const auto* end = p + text.size();
    std::size_t count = 0;
    const auto keep = [&] (const char* first, std::size_t length)
    {
        if (count == 0)
            name = std::string_view (first, length);
        else if (out != nullptr)
            out[count - 1] = std::string_view (first, length);
        ++count;
    };
    while (p < end)
    {
        const auto kind = charClasses.of[(unsigned char)*p];
        if (kind == 1)
        {
            ++p;
            continue;
        }
        if (kind == 2)
        {
            const auto* close = static_cast<const char*> (std::memchr (p + 1, *p, (std::size_t) (end - p - 1)));
            if (close == nullptr)
                return unclosedQuote;
            keep (p + 1, (std::size_t) (close - p - 1));
            p = close + 1;
            continue;
        }
        const auto* start = p;
        p = separatorFrom (p, end);
        keep (start, (std::size_t) (p - start));
    }
    return count;
}

/** The leading blanks and tabs; projects indent every line, eight blanks are
    passed over at a time. */
std::size_t indentation (std::string_view text)
{
    std::size_t skip = 0;
    std::uint64_t word = 0;
    while (skip + 8 <= text.size())
    {
        std::memcpy (&word, text.data() + skip, 8);
        if (word != 0x2020202020202020ull)
            break;
        skip += 8;
    }
    while (skip < text.size() && (text[skip] == ' ' || text[skip] == '\t'))
        ++skip;
    return skip;
}

std::string unclosedQuoteText (std::int32_t line)
{
    return reaperLineText (line) + ": Anfuehrungszeichen offen";
}

/** Most lines of one tree: one for each element the document may hold and
    the two event lines (on and off) of each note it may hold. */
std::size_t mostLines (const ImportBudget& budget)
{
    return budget.elements + 2 * budget.notes;
}

/** Most tokens of one tree: eight to each line it may hold, where a note's event line
    has four. A token's view takes 16 bytes, a line's node 56 and its room in the runs as
    much again: the largest tree within these takes some 850 MB beside its file. */
std::size_t mostTokensOfTree (const ImportBudget& budget)
{
    return 8 * mostLines (budget);
}

/** What the tree of a text of that length is claimed to take before it is read: ten
    times the text, as a text of short tokens takes, and no more than the limits allow. */
std::uint64_t treeClaim (std::size_t length, const ImportBudget& budget)
{
    const auto most = mostTokensOfTree (budget) * sizeof (std::string_view) + 2 * mostLines (budget) * sizeof (ReaperNode);
    return std::min<std::uint64_t> (most, 10 * (std::uint64_t) length);
}
} // namespace

std::vector<std::string_view> tokenizeReaperLine (std::string_view text, std::int32_t line, std::string& error)
{
    std::vector<std::string_view> tokens (mostTokens (text.size()));
    const auto count = splitLine (text, tokens[0], tokens.data() + 1);
    if (count == unclosedQuote)
    {
        error = unclosedQuoteText (line);
        return {};
    }
    tokens.resize (count);
    return tokens;
}

ReaperTokenized tokenizeReaperProject (const void* bytes, std::size_t length)
{
    return tokenizeReaperProject (bytes, length, ImportBudget());
}

ReaperTokenized tokenizeReaperProject (const void* bytes, std::size_t length, const ImportBudget& budget)
{
    ReaperTokenized result;
    // Held before the tree grows, so that reads side by side that do not fit together wait here.
    const MemoryBudget::Claim claim (MemoryBudget::current(), treeClaim (bytes == nullptr ? 0 : length, budget));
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
    // The open blocks, the root first: where each one's node lies (the level
    // and place in its parent's run), and the root's node itself.
    struct Open
    {
        std::size_t level = 0;
        std::size_t index = 0;
    };
    std::vector<Open> open;
    ReaperNode rootNode;
    std::int32_t lineNumber = 0;
    std::size_t position = 0;
    // Counted while the tree grows: millions of lines would take gigabytes as
    // a tree and as a document before the document's budget is counted. The
    // blocks count against its elements, as a track or an item becomes several.
    const auto lineLimit = mostLines (budget);
    const auto tokenLimit = mostTokensOfTree (budget);
    std::size_t lines = 0;
    std::size_t blocks = 0;
    std::size_t tokens = 0;

    while (position < length)
    {
        const auto* lineStart = text + position;
        const auto* feed = static_cast<const char*> (std::memchr (lineStart, '\n', length - position));
        const auto lineLength = feed == nullptr ? length - position : (std::size_t) (feed - lineStart);
        position += lineLength + (feed == nullptr ? 0 : 1);
        ++lineNumber;

        std::string_view rest (lineStart, lineLength);
        rest.remove_prefix (indentation (rest));
        if (rest.empty() || rest == "\r")
            continue;

        if (rest[0] == '>')
        {
            if (rest != ">" && rest != ">\r")
                return fail (reaperLineText (lineNumber) + ": Blockende ungueltig");
            if (open.empty())
                return fail (reaperLineText (lineNumber) + ": > ohne Block");
            const auto children = store->closeRun (open.size());
            const auto closed = open.back();
            open.pop_back();
            if (open.empty())
            {
                rootNode.children = children;
                root = rootNode;
            }
            else
                store->runNode (closed.level, closed.index).children = children;
            continue;
        }

        bool block = false;
        std::string_view name;
        std::span<const std::string_view> lineTokens;
        if (rest[0] == '|')
        {
            auto after = rest.substr (1);
            if (!after.empty() && after.back() == '\r')
                after.remove_suffix (1);
            name = rest.substr (0, 1);
            *store->reserveTokens (1) = after;
            lineTokens = store->commitTokens (1);
        }
        else
        {
            block = rest[0] == '<';
            if (block)
                rest.remove_prefix (1);
            // A long line is counted first, so that its room is what it holds
            // rather than what its length allows, and a line of more tokens than
            // the tree may hold is refused before its room is had.
            auto room = mostTokens (rest.size());
            if (room > tokenPieceSize)
            {
                room = splitLine (rest, name, nullptr);
                if (room == unclosedQuote)
                    return fail (unclosedQuoteText (lineNumber));
                if (room > 0 && room - 1 > tokenLimit - tokens)
                    return fail ("Zu viele Werte: mehr als " + std::to_string (tokenLimit));
            }
            auto* out = store->reserveTokens (room);
            const auto count = splitLine (rest, name, out);
            if (count == unclosedQuote)
                return fail (unclosedQuoteText (lineNumber));
            if (count == 0)
                continue;
            if ((tokens += count - 1) > tokenLimit)
                return fail ("Zu viele Werte: mehr als " + std::to_string (tokenLimit));
            lineTokens = store->commitTokens (count - 1);
        }

        if (!root.has_value() && open.empty())
        {
            if (lineNumber != 1 || !block || name != "REAPER_PROJECT")
                return fail ("Zeile 1: REAPER_PROJECT fehlt");
            rootNode.name = name;
            rootNode.tokens = lineTokens;
            rootNode.line = lineNumber;
            open.push_back ({});
            continue;
        }
        if (open.empty())
            return fail (reaperLineText (lineNumber) + ": ausserhalb des Projekts");
        if (block && open.size() >= reaperMaxDepth)
            return fail (reaperLineText (lineNumber) + ": Bloecke zu tief verschachtelt");

        if (block && ++blocks > budget.elements)
            return fail ("Zu viele Elemente: mehr als " + std::to_string (budget.elements));
        if (++lines > lineLimit)
            return fail ("Zu viele Zeilen: mehr als " + std::to_string (lineLimit));

        const auto level = open.size();
        store->appendNode (level) = ReaperNode{name, lineTokens, {}, lineNumber};
        if (block)
            open.push_back ({level, store->runSize (level) - 1});
    }

    if (!root.has_value() && open.empty())
        return fail ("Zeile 1: REAPER_PROJECT fehlt");
    if (!open.empty())
        return fail (reaperLineText (lineNumber) + ": Block nicht geschlossen");

    result.root = *root;
    store->keepMemoryForRead();
    result.store = std::move (store);
    return result;
}

} // namespace sarnik
