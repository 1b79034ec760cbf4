#pragma once

// The block text of a REAPER project: one node per non-empty line, a line that
// begins with "<" opens a block that a line of ">" closes. The tokenizer knows
// no keyword but the root's REAPER_PROJECT and keeps every line. It stops at
// the first fault with a German message that names the line.
//
// Names and tokens are views into the file's bytes, which must outlive the
// tree; the token lists and child lists live in a store that the tree shares,
// so a node is a small value that stays valid while any holder of the store
// lives, and freeing a tree frees a few large pieces. The pieces are held
// against the memory budget of the read before they are had, and the lines and
// tokens a tree may hold are limited, so that the largest file read takes a
// bounded multiple of its size. Nesting is limited, so that building a tree
// never runs deep.

#include "Core/Platform/MemoryBudget.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sarnik
{

/** Deepest block level accepted, the root being level 1. */
constexpr std::size_t reaperMaxDepth = 200;

struct ReaperNode;

/** The children of a block: a view of nodes that lie in the tree's store. */
struct ReaperNodeList
{
    const ReaperNode* first = nullptr;
    std::size_t count = 0;

    const ReaperNode* begin() const { return first; }
    const ReaperNode* end() const;
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const ReaperNode& operator[] (std::size_t index) const;
    /** Throws std::out_of_range beyond the end, as a vector's at() does. */
    const ReaperNode& at (std::size_t index) const;
};

struct ReaperNode
{
    /** The first token of the line; for a block line the first after "<". */
    std::string_view name;
    /** The remaining tokens, quotes taken off. */
    std::span<const std::string_view> tokens;
    /** The lines inside a block, in file order; empty for a plain line. */
    ReaperNodeList children;
    /** The physical line, counted from 1. */
    std::int32_t line = 0;

    /** The first direct child with exactly that name, or null. */
    const ReaperNode* child (std::string_view childName) const;

    /** Every direct child with that name, in file order. */
    std::vector<const ReaperNode*> childrenNamed (std::string_view childName) const;

    /** The token as a number, read as strtod does in the "C" locale; an empty
        token is 0. A missing token writes "Zeile N: Zahl fehlt" into the error
        and gives 0; a token that is not wholly a finite number writes "Zeile N:
        keine Zahl: " and the token, and gives what was read. */
    double number (std::size_t index, std::string& error) const;

    /** number of token 0 of the first child of that name; the fallback without one. */
    double childNumber (std::string_view childName, double fallback, std::string& error) const;

    /** A direct child holds MIDI events: "E", "e", "Em", "em", "X", "x", "Xm" or "xm". */
    bool hasEventLines() const;
};

inline const ReaperNode* ReaperNodeList::end() const
{
    return first + count;
}

inline const ReaperNode& ReaperNodeList::operator[] (std::size_t index) const
{
    return first[index];
}

static_assert (std::is_trivially_copyable_v<ReaperNode> && std::is_trivially_destructible_v<ReaperNode>);

/** Holds the token lists and the child lists of one tree in a few large
    pieces that never move while the store lives. */
class ReaperTokenStore
{
public:
    /** Room for at most count tokens at the end of the current piece. */
    std::string_view* reserveTokens (std::size_t count)
    {
        if (tokenPieces.empty() || count > tokenCapacity - tokensUsed)
            newTokenPiece (count);
        return reinterpret_cast<std::string_view*> (tokenPieces.back().get()) + tokensUsed;
    }

    /** Keeps the first count tokens of the last reserved room. */
    std::span<const std::string_view> commitTokens (std::size_t count)
    {
        if (count == 0)
            return {};
        const auto* first = reinterpret_cast<const std::string_view*> (tokenPieces.back().get()) + tokensUsed;
        tokensUsed += count;
        return {first, count};
    }

    /** A new node at the end of the run of children being gathered at one
        nesting level; a run stays in one piece, so it moves when it outgrows
        its piece. */
    ReaperNode& appendNode (std::size_t level)
    {
        if (level >= levels.size())
            levels.resize (level + 1);
        auto& run = levels[level];
        if (run.room == 0)
            growRun (run);
        --run.room;
        return run.first[run.count++];
    }

    /** The node at that place of the level's open run. */
    ReaperNode& runNode (std::size_t level, std::size_t index) { return levels[level].first[index]; }

    std::size_t runSize (std::size_t level) const { return level < levels.size() ? levels[level].count : 0; }

    /** The finished run of the level as a child list; the level's next run starts after it. */
    ReaperNodeList closeRun (std::size_t level);

    /** Hands what the pieces are held at to the calling thread's read, for a finished
        tree: it is held until the read ends, also when the tree is freed later. */
    void keepMemoryForRead() { memory.keepForRead(); }

private:
    struct Run
    {
        std::vector<std::unique_ptr<std::byte[]>> pieces;
        ReaperNode* first = nullptr;
        std::size_t count = 0;
        std::size_t room = 0;
    };

    void newTokenPiece (std::size_t count);
    void growRun (Run& run);

    // Raw pieces: views and nodes are trivially copyable, so copying them in
    // is all it takes, and a new piece is not cleared first.
    std::vector<std::unique_ptr<std::byte[]>> tokenPieces;
    /** Every piece, held before it is had; given back with the store, or with the read. */
    MemoryBudget::Meter memory;
    std::size_t tokensUsed = 0;
    std::size_t tokenCapacity = 0;
    // One line of runs per nesting level: only one block per level is open
    // at a time, so each block's children lie together without a copy.
    std::vector<Run> levels;
};

/** Token 0 of the node; empty for no node or a node without tokens. */
std::string_view reaperFirstToken (const ReaperNode* node);

/** "Zeile " and the line number. */
std::string reaperLineText (std::int32_t line);

struct ReaperTokenized
{
    /** Present on success, named "REAPER_PROJECT". */
    std::optional<ReaperNode> root;
    /** Empty on success. */
    std::string error;
    /** The token lists the nodes point into. */
    std::shared_ptr<const ReaperTokenStore> store;
};

struct ImportBudget;

/** The tree of a project's bytes, or the message of the first fault. The
    bytes must outlive the tree. Counted against the import's budget while it
    is read: more blocks than the document may hold elements fail with "Zu
    viele Elemente: mehr als " and that number, more lines than those elements
    and the two event lines of each note it may hold with "Zu viele Zeilen:
    mehr als " and that number, more tokens than eight to each of those lines
    with "Zu viele Werte: mehr als " and that number. */
ReaperTokenized tokenizeReaperProject (const void* bytes, std::size_t length);
ReaperTokenized tokenizeReaperProject (const void* bytes, std::size_t length, const ImportBudget& budget);

/** The tokens of one line: runs between blanks, tabs and carriage returns,
    and quoted runs ("", '' or ``, no escapes) which end at the next same quote.
    An unclosed quote writes "Zeile N: Anfuehrungszeichen offen" into the error
    and gives no tokens. The views point into the text. */
std::vector<std::string_view> tokenizeReaperLine (std::string_view text, std::int32_t line, std::string& error);

} // namespace sarnik
