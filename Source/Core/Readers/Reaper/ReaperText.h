#pragma once

// The block text of a REAPER project: one node per non-empty line, a line that
// begins with "<" opens a block that a line of ">" closes. The tokenizer knows
// no keyword but the root's REAPER_PROJECT and keeps every line. It stops at
// the first fault with a German message that names the line.
//
// Names and tokens are views into the file's bytes, which must outlive the
// tree; the token lists live in a store that the tree shares, so a copied node
// stays valid while any holder of the store lives. Nesting is limited, so that
// building, copying and freeing a tree never run deep.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** Deepest block level accepted, the root being level 1. */
constexpr std::size_t reaperMaxDepth = 200;

/** Holds the token lists of one tree in a few large pieces. */
class ReaperTokenStore
{
public:
    /** Room for count tokens that never moves while the store lives. */
    std::span<std::string_view> allocate (std::size_t count);

private:
    std::vector<std::unique_ptr<std::string_view[]>> pieces;
    std::size_t used = 0;
    std::size_t capacity = 0;
};

struct ReaperNode
{
    /** The first token of the line; for a block line the first after "<". */
    std::string_view name;
    /** The remaining tokens, quotes taken off. */
    std::span<const std::string_view> tokens;
    /** The lines inside a block, in file order; empty for a plain line. */
    std::vector<ReaperNode> children;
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

/** The tree of a project's bytes, or the message of the first fault. The
    bytes must outlive the tree. */
ReaperTokenized tokenizeReaperProject (const void* bytes, std::size_t length);

/** The tokens of one line: runs between blanks, tabs and carriage returns,
    and quoted runs ("", '' or ``, no escapes) which end at the next same quote.
    An unclosed quote writes "Zeile N: Anfuehrungszeichen offen" into the error
    and gives no tokens. The views point into the text. */
std::vector<std::string_view> tokenizeReaperLine (std::string_view text, std::int32_t line, std::string& error);

} // namespace sarnik
