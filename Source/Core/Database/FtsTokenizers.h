#pragma once

#include <juce_core/juce_core.h>

struct sqlite3;

namespace sarnik
{
/** The tokenizer's half of the FTS5 extension interface (version 2), declared from its
    documented form; the system header is not installed with the library. Declared
    here once, so that every caller of a tokenizer calls it through its own type. */
struct Fts5TokenizerHandle;

struct Fts5TokenizerMethods
{
    int (*xCreate) (void*, const char** azArg, int nArg, Fts5TokenizerHandle** ppOut);
    void (*xDelete) (Fts5TokenizerHandle*);
    int (*xTokenize) (Fts5TokenizerHandle*, void* pCtx, int flags, const char* pText, int nText,
                      int (*xToken) (void* pCtx, int tflags, const char* pToken, int nToken, int iStart, int iEnd));
};

/** Registers the program's own FTS5 tokenizers on a connection.

    When the linked SQLite is older than 3.45 its trigram tokenizer refuses the
    option remove_diacritics, which the schema's search_fts_inner needs; then a
    tokenizer of our own is registered under the name "trigram", which takes
    precedence over the built-in one on this connection. It takes
    "case_sensitive" and "remove_diacritics" and behaves like the newer
    built-in: trigrams of code points, case folded unless case_sensitive is 1,
    diacritics removed as unicode61 removes them.

    Returns the empty text on success, else the reason. */
juce::String registerFtsTokenizers (sqlite3* connection);

/** The code point as the trigram tokenizer folds it: lower case, and with
    removeDiacritics the base letter; 0 for a combining mark that is removed. */
juce::juce_wchar foldCodePoint (juce::juce_wchar c, bool removeDiacritics);
} // namespace sarnik
