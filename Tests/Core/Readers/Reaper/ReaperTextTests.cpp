// The REAPER block text: lines, blocks and their faults, the three quotes, text
// lines, numbers, the nesting limit that keeps a hostile file from running the
// tokenizer deep or long, and the memory a tree is held at and may take.

#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Reaper/ReaperText.h"

#include "Core/Platform/MemoryBudget.h"
#include "Core/Readers/Common/ImportPipeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace sarnik
{
namespace
{
/** name(tok|tok){children} of the tree, tokens with their bounds shown. */
std::string dump (const ReaperNode& node)
{
    // A block without lines prints like a line without tokens: "<TRACK" with its ">" gives
    // TRACK(), and a bare line A gives A(). The expected texts therefore show order and nesting,
    // not which of the two forms a node had.
    std::string text (node.name);
    text += "(";
    // The bar goes before every token but the first, so an empty token stays visible: NAME "it's "
    // "" prints as NAME(it's |), where a dropped second token would print NAME(it's ).
    for (std::size_t i = 0; i < node.tokens.size(); ++i)
        text += (i > 0 ? "|" : "") + std::string (node.tokens[i]);
    text += ")";
    if (!node.children.empty())
    {
        text += "{";
        // Children follow in the order they are held, with nothing between them. The recursion is
        // as deep as the tree, which the tokenizer's nesting limit bounds.
        for (const auto& child : node.children)
            text += dump (child);
        text += "}";
    }
    return text;
}

// The tree's tokens point into the text, which the caller keeps alive for the whole call; dump
// copies them into its own string before the tree goes. A refusal becomes "! " and the message, so
// one string comparison covers both outcomes.
std::string tokenize (const std::string& text)
{
    const auto result = tokenizeReaperProject (text.data(), text.size());
    if (!result.root)
        return "! " + result.error;
    // A returned tree must come with an empty error, or callers that look at the message first
    // would take a good project for a refused one.
    EXPECT_TRUE (result.error.empty());
    return dump (*result.root);
}

TEST (ReaperText, linesBlocksQuotesAndTheirFaults)
{
    const std::string root = "<REAPER_PROJECT 0.1 \"7.0/win64\" 1700000000\n";
    // Each pair is the input and its dump or error, with lines counted from 1. Three rules are
    // easy to lose: a closing quote ends a token even without a blank, so "a"b gives a and b,
    // while a quote inside a bare token stays, as in c"d. Text after a bar is one token with its
    // blanks kept and the carriage return dropped. A ">" may be followed by a carriage return but
    // not by a blank.
    const std::vector<std::pair<std::string, std::string>> cases{
        {root + ">\n", "REAPER_PROJECT(0.1|7.0/win64|1700000000)"},
        {root + "  NAME \"it's \" \"\"\n  <TRACK\n    A 'x y' `q\"q`\n  >\n>",
         "REAPER_PROJECT(0.1|7.0/win64|1700000000){NAME(it's |)TRACK(){A(x y|q\"q)}}"},
        {"<REAPER_PROJECT\r\nA \"a\"b c\"d\r\n>\r\n", "REAPER_PROJECT(){A(a|b|c\"d)}"},
        {"<REAPER_PROJECT\n\t| \t two words \r\n>", "REAPER_PROJECT(){|( \t two words )}"},
        {"<REAPER_PROJECT\n\n   \n\r\n>\n", "REAPER_PROJECT()"},
        // A bare "<" opens nothing, so the next ">" closes the enclosing block.
        {"<REAPER_PROJECT\n<TRACK\n<\n>\nA\n>\n", "REAPER_PROJECT(){TRACK()A()}"},
        {"\xEF\xBB\xBF<REAPER_PROJECT\n>\n", "! Zeile 1: REAPER_PROJECT fehlt"},
        {"\n<REAPER_PROJECT\n>\n", "! Zeile 1: REAPER_PROJECT fehlt"},
        {"REAPER_PROJECT\n>\n", "! Zeile 1: REAPER_PROJECT fehlt"},
        {"<OTHER\n>\n", "! Zeile 1: REAPER_PROJECT fehlt"},
        {"", "! Zeile 1: REAPER_PROJECT fehlt"},
        {"\n \n", "! Zeile 1: REAPER_PROJECT fehlt"},
        {root + "> \n", "! Zeile 2: Blockende ungueltig"},
        {root + ">\r\n", "REAPER_PROJECT(0.1|7.0/win64|1700000000)"},
        {root + ">\n>\n", "! Zeile 3: > ohne Block"},
        {">\n", "! Zeile 1: > ohne Block"},
        {root + ">\nA\n", "! Zeile 3: ausserhalb des Projekts"},
        {root + "A \"open\n>\n", "! Zeile 2: Anfuehrungszeichen offen"},
        {root + "<TRACK\n>\n", "! Zeile 3: Block nicht geschlossen"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (tokenize (text), expected) << text;
}

TEST (ReaperText, anUnclosedBlockNamesTheLastLineCounted)
{
    std::string text = "<REAPER_PROJECT\n";
    for (int i = 2; i <= 40; ++i)
        text += "LINE " + std::to_string (i) + "\n";
    EXPECT_EQ (tokenize (text), "! Zeile 40: Block nicht geschlossen");
}

// A number is returned even when an error is set: 12abc gives 12 and a message. An empty token
// counts as 0 without an error, but a token that is absent gives 0 with one. Overflow (1e999) is
// an error, while underflow (1e-400) quietly becomes 0.
TEST (ReaperText, numbersAreReadAsStrtodReadsThemOrNamed)
{
    const std::string text = "<REAPER_PROJECT\nN 1e3 12abc nan 1e999 \"\" +2.5 0x1A -0.5e-1 1e-400 inf\n>\n";
    const auto tree = tokenizeReaperProject (text.data(), text.size());
    ASSERT_TRUE (tree.root);
    const auto& node = tree.root->children.at (0);

    // The index selects the token on line N, from 0; there are ten tokens, so index 10 asks for
    // one past the end.
    struct Case
    {
        std::size_t index;
        double value;
        const char* error;
    };
    const std::vector<Case> cases{
        {0, 1000.0, ""},
        {1, 12.0, "Zeile 2: keine Zahl: 12abc"},
        {2, std::nan (""), "Zeile 2: keine Zahl: nan"},
        {3, INFINITY, "Zeile 2: keine Zahl: 1e999"},
        {4, 0.0, ""},
        {5, 2.5, ""},
        {6, 26.0, ""},
        {7, -0.05, ""},
        {8, 0.0, ""},
        {9, INFINITY, "Zeile 2: keine Zahl: inf"},
        {10, 0.0, "Zeile 2: Zahl fehlt"},
    };
    for (const auto& c : cases)
    {
        // A fresh string for each case, so that a message left by one number cannot show up under
        // the next.
        std::string error;
        const double value = node.number (c.index, error);
        EXPECT_EQ (error, c.error) << c.index;
        // NaN is unequal to itself, so it needs its own check; the equality below would fail even
        // on the right result.
        if (std::isnan (c.value))
            EXPECT_TRUE (std::isnan (value)) << c.index;
        else
            EXPECT_DOUBLE_EQ (value, c.value) << c.index;
    }

    std::string error;
    // N is there, so its first token 1e3 wins over the default 7. M is missing and yields the
    // default, and neither call may write an error.
    EXPECT_EQ (tree.root->childNumber ("N", 7.0, error), 1000.0);
    EXPECT_EQ (tree.root->childNumber ("M", 7.0, error), 7.0);
    EXPECT_EQ (error, "");
}

// Lookups compare the whole name with its case: "a" does not find A, and only the Em line makes a
// source one with event lines, not EM or Emm. child gives the first match, childrenNamed all of
// them in file order.
TEST (ReaperText, lookupsAndEventLines)
{
    const std::string text = "<REAPER_PROJECT\nA 1\nB\nA 2\n<SOURCE MIDI\nHASDATA 1 960 QN\nEm 0 90 3c 60\n>\n"
                             "<SOURCE MIDI\nEM 0\nEmm 0\n>\n>\n";
    const auto tree = tokenizeReaperProject (text.data(), text.size());
    ASSERT_TRUE (tree.root);
    const auto& root = *tree.root;
    ASSERT_NE (root.child ("A"), nullptr);
    EXPECT_EQ (reaperFirstToken (root.child ("A")), "1");
    EXPECT_EQ (reaperFirstToken (root.child ("B")), "");
    // A null node is allowed and reads as an empty token, so the result of child can be passed on
    // unchecked.
    EXPECT_EQ (reaperFirstToken (nullptr), "");
    EXPECT_EQ (root.child ("a"), nullptr);
    EXPECT_EQ (root.childrenNamed ("A").size(), 2u);
    EXPECT_EQ (root.childrenNamed ("A")[1]->line, 4);
    const auto sources = root.childrenNamed ("SOURCE");
    ASSERT_EQ (sources.size(), 2u);
    EXPECT_TRUE (sources[0]->hasEventLines());
    EXPECT_FALSE (sources[1]->hasEventLines());
}

TEST (ReaperText, nestingIsLimitedAndAFloodOfBlocksEndsQuickly)
{
    // The project block is the first level, so reaperMaxDepth - 1 inner blocks reach exactly the
    // deepest nesting still accepted. The second loop closes those and the last ">" closes the
    // project.
    std::string deep = "<REAPER_PROJECT\n";
    for (std::size_t i = 1; i < reaperMaxDepth; ++i)
        deep += "<B\n";
    for (std::size_t i = 1; i < reaperMaxDepth; ++i)
        deep += ">\n";
    deep += ">\n";
    const auto accepted = tokenizeReaperProject (deep.data(), deep.size());
    ASSERT_TRUE (accepted.root) << accepted.error;
    // Copying goes down through every level, as destroying both trees does, so the limit must also
    // be low enough for these recursions to fit on the stack.
    const auto copy = *accepted.root;
    EXPECT_EQ (copy.children.size(), 1u);

    // A few MB of block openers: refused at the limit, without deep recursion.
    std::string flood = "<REAPER_PROJECT\n";
    for (int i = 0; i < 1000000; ++i)
        flood += "<A\n";
    // A steady clock does not jump when the system time is set, so the five seconds measure only
    // the work.
    const auto start = std::chrono::steady_clock::now();
    const auto refused = tokenizeReaperProject (flood.data(), flood.size());
    EXPECT_FALSE (refused.root);
    EXPECT_EQ (refused.error, "Zeile " + std::to_string (reaperMaxDepth + 1) + ": Bloecke zu tief verschachtelt");
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));
}

TEST (ReaperText, aTreeIsHeldAtWhatItsTokensAndLinesTakeAndMoreTokensThanEightALineAreRefused)
{
    // Lines of 33 tokens in one track, as the probe wrote them: a token's view takes 16
    // bytes, far more than its text. A budget of 100,000 lines allows 800,000 tokens, three
    // of which the header takes.
    ImportBudget small;
    small.elements = 100000;
    small.notes = 0;
    // Builds a header with three tokens and one track of equal lines. The name ZZ is not counted
    // against the limit, so each line costs 32 tokens.
    const auto projectOf = [] (int lines)
    {
        std::string line = "ZZ";
        for (int token = 0; token < 32; ++token)
            line += " 1";
        std::string text = "<REAPER_PROJECT 0.1 \"7.0/win64\" 1700000000\n<TRACK\n";
        for (int i = 0; i < lines; ++i)
            text += line + "\n";
        return text + ">\n>\n";
    };

    // One GiB is far more than this tree needs, so the budget measures here and does not refuse.
    MemoryBudget budget (std::uint64_t (1) << 30);
    const auto within = projectOf (24999);
    // The thread captures the budget, the text and the limits by reference, so it must be joined
    // before they go. A failed ASSERT inside leaves only the lambda, and the checks after the join
    // still run.
    std::thread reader (
        [&]
        {
            // Declared before the tree and so destroyed after it, which keeps the read open for
            // the tree's whole life.
            const MemoryBudget::Read read (budget);
            const auto tree = tokenizeReaperProject (within.data(), within.size(), small);
            ASSERT_TRUE (tree.root) << tree.error;
            // 24,999 lines of 32 tokens and the header's three make 799,971, just below the
            // 800,000 allowed.
            EXPECT_EQ (tree.root->children.at (0).children.size(), 24999u);
            // Within one block too small to count of what the views and nodes take.
            EXPECT_GE (budget.held() + MemoryBudget::smallBytes,
                       24999u * 32 * sizeof (std::string_view) + 24999u * sizeof (ReaperNode));
        });
    reader.join();
    // The order matters: the join ends the tree's life, this wait lets the pool finish its
    // discards, and only then can held() be expected back at 0.
    WorkerPool::waitForDiscarded();
    EXPECT_EQ (budget.held(), 0u);

    // One line more makes 25,000 * 32 + 3 = 800,003 tokens, three over the limit.
    const auto beyond = projectOf (25000);
    const auto refused = tokenizeReaperProject (beyond.data(), beyond.size(), small);
    EXPECT_FALSE (refused.root);
    EXPECT_EQ (refused.error, "Zu viele Werte: mehr als 800000");
}

TEST (ReaperText, aLineOfMoreTokensThanTheTreeMayHoldIsRefusedBeforeItsTokensAreHad)
{
    // A budget of 10,000 lines allows 80,000 tokens, whose views take less than a block
    // the budget counts; one line of a million tokens would take 16 MB of views.
    ImportBudget small;
    small.elements = 10000;
    small.notes = 0;
    struct Case
    {
        const char* what;
        int tokens;
        const char* error;
    };
    // The limit itself is still accepted: 79,997 tokens and the header's three make 80,000, and
    // one more is refused. The million shows that the size of the line does not change the
    // outcome.
    const Case cases[] = {
        { "a line of the tokens the tree may hold", 80000 - 3, "" },
        { "a line of one token more", 80000 - 2, "Zu viele Werte: mehr als 80000" },
        { "a line of a million tokens", 1000000, "Zu viele Werte: mehr als 80000" },
    };
    for (const auto& c : cases)
    {
        std::string text = "<REAPER_PROJECT 0.1 \"7.0/win64\" 1700000000\n<TRACK\nZZ";
        for (int token = 0; token < c.tokens; ++token)
            text += " 1";
        text += "\n>\n>\n";

        MemoryBudget budget (std::uint64_t (1) << 30);
        std::thread reader (
            [&]
            {
                const MemoryBudget::Read read (budget);
                const auto tree = tokenizeReaperProject (text.data(), text.size(), small);
                EXPECT_EQ (tree.error, c.error) << c.what;
                // A refused line has no tree, so its error is all there is to compare.
                if (tree.root)
                    EXPECT_EQ (tree.root->children.at (0).children.at (0).tokens.size(), (std::size_t) c.tokens) << c.what;
            });
        reader.join();
        // The peak is checked, not what is held now, because views taken and given back during a
        // refusal would leave no trace in held().
        EXPECT_LT (budget.peak(), MemoryBudget::smallBytes) << c.what;
    }
}

// Blanks and tabs separate tokens, and the closing quote after b c does so too, which makes d a
// token of its own. The 3 is only the line number to name in an error.
TEST (ReaperText, aLineSplitsIntoItsTokensOrNoneOnAnOpenQuote)
{
    std::string error;
    EXPECT_EQ (tokenizeReaperLine ("a  \"b c\"d\t'e'", 3, error),
               (std::vector<std::string_view>{"a", "b c", "d", "e"}));
    EXPECT_EQ (error, "");
    // The open quote also discards the complete token a before it, so a caller gets no half line.
    EXPECT_TRUE (tokenizeReaperLine ("a `b", 3, error).empty());
    EXPECT_EQ (error, "Zeile 3: Anfuehrungszeichen offen");
}
} // namespace
} // namespace sarnik
