// The program's own FTS5 trigram tokenizer, for SQLite builds whose built-in
// one does not take remove_diacritics. It registers through the fts5_api that
// SQLite hands out for "SELECT fts5(?1)".

#include "Core/Database/FtsTokenizers.h"

#include "Core/Platform/UnicodeFoldTable.h"
#include "Core/Formats/Utf8.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
using sarnik::appendUtf8;

using sarnik::Fts5TokenizerHandle;
using sarnik::Fts5TokenizerMethods;

// The rest of the FTS5 extension interface (version 2), declared from its documented
// form; the system header is not installed with the library.
struct Fts5Api
{
    // SQLite owns the object and this struct only overlays its start, so these members must keep
    // the order and types of the real interface.
    int iVersion;
    int (*xCreateTokenizer) (Fts5Api*, const char* zName, void* pUserData, Fts5TokenizerMethods* pTokenizer,
                             void (*xDestroy) (void*));
    // Further members follow; they are not used here.
};

// SQLite numbers a version as major * 1000000 + minor * 1000 + patch, so 3.45.0 is 3045000.
constexpr int builtInTrigramTakesDiacriticsFrom = 3045000;

// Binary search over a table that must be sorted ascending by from; a code point without an entry
// yields the fallback.
std::uint32_t lookup (const sarnik::unicodefold::FoldEntry* begin, const sarnik::unicodefold::FoldEntry* end,
                      std::uint32_t c, std::uint32_t fallback)
{
    const auto* found = std::lower_bound (begin, end, c, [] (const auto& e, std::uint32_t v) { return e.from < v; });
    return (found != end && found->from == c) ? found->to : fallback;
}

struct TrigramTokenizer
{
    bool foldCase = true;
    bool removeDiacritics = false;
};

/** Reads one code point; invalid or cut sequences count as one code point per byte. */
std::uint32_t readUtf8 (const unsigned char*& p, const unsigned char* end)
{
    // Reads without a check, so the caller must ensure p < end.
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;

    int extra = 0;
    std::uint32_t c = 0;
    if ((lead & 0xE0) == 0xC0) { extra = 1; c = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; c = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; c = lead & 0x07; }
    else
        return 0xFFFD;

    // Reads ahead on a copy, so that a failure leaves p just behind the lead byte and the next
    // call starts there: the cut sequence E2 82 gives 0xFFFD twice, once per byte.
    const unsigned char* q = p;
    for (int i = 0; i < extra; ++i)
    {
        if (q == end || (*q & 0xC0) != 0x80)
            return 0xFFFD;
        // Each continuation byte adds six bits: C3 A4 starts with c = 3 and becomes (3 << 6) |
        // 0x24 = 0xE4.
        c = (c << 6) | (*q++ & 0x3F);
    }
    p = q;
    return c;
}

/** Writes the code point as one to four UTF-8 bytes; their count. */
int writeUtf8 (char* out, std::uint32_t c)
{
    if (c < 0x80)
    {
        out[0] = (char) c;
        return 1;
    }
    std::string bytes;
    appendUtf8 (bytes, c);
    std::memcpy (out, bytes.data(), bytes.size());
    return (int) bytes.size();
}

int trigramCreate (void*, const char** args, int argCount, Fts5TokenizerHandle** out)
{
    *out = nullptr;
    // The arguments are name and value pairs, so an odd count means a name without its value.
    if (argCount % 2 != 0)
        return SQLITE_ERROR;

    int caseSensitive = 0;
    int diacritics = 0;
    for (int i = 0; i < argCount; i += 2)
    {
        const char* name = args[i];
        const char* value = args[i + 1];
        // The first test guards the second: in an empty value, value[1] would lie behind the
        // terminator.
        const bool oneDigit = value[0] != 0 && value[1] == 0;
        if (std::strcmp (name, "case_sensitive") == 0 && oneDigit && (value[0] == '0' || value[0] == '1'))
            caseSensitive = value[0] - '0';
        else if (std::strcmp (name, "remove_diacritics") == 0 && oneDigit && value[0] >= '0' && value[0] <= '2')
            diacritics = value[0] - '0';
        else
            return SQLITE_ERROR;
    }

    // Removing diacritics means folding; with case kept there is nothing to fold.
    if (caseSensitive == 1 && diacritics != 0)
        return SQLITE_ERROR;

    auto* tokenizer = new TrigramTokenizer();
    tokenizer->foldCase = caseSensitive == 0;
    // The values 1 and 2 have the same effect here.
    tokenizer->removeDiacritics = diacritics != 0;
    *out = reinterpret_cast<Fts5TokenizerHandle*> (tokenizer);
    return SQLITE_OK;
}

void trigramDelete (Fts5TokenizerHandle* handle)
{
    delete reinterpret_cast<TrigramTokenizer*> (handle);
}

// Slides a window of three kept code points over the text and emits a token each time it is full:
// "Abcd" with case folded gives "abc" at 0 to 3 and "bcd" at 1 to 4. A text with fewer than three
// kept code points emits nothing.
int trigramTokenize (Fts5TokenizerHandle* handle, void* context, int, const char* text, int textLength,
                     int (*emit) (void*, int, const char*, int, int, int))
{
    const auto& tokenizer = *reinterpret_cast<TrigramTokenizer*> (handle);

    // The token is the last three kept code points' bytes side by side, each code point
    // encoded once.
    struct Kept
    {
        // Bytes in the folded token, while start and end are offsets in the original text; the two
        // lengths can differ once folding changes the encoding.
        int size;
        int start;
        int end;
    };
    Kept window[3];
    int filled = 0;
    // Three code points of at most four UTF-8 bytes each.
    char token[12];
    int tokenSize = 0;

    const auto* begin = reinterpret_cast<const unsigned char*> (text);
    const auto* p = begin;
    const auto* end = begin + std::max (0, textLength);

    while (p < end)
    {
        const int start = (int) (p - begin);
        std::uint32_t c = *p;
        if (c < 0x80)
        {
            ++p;
            if (c == 0)
                break;
            // The subtraction is unsigned, so characters below 'A' wrap to huge values and one
            // comparison covers both bounds.
            if (tokenizer.foldCase && c - 'A' < 26u)
                c += 32;
        }
        else
        {
            c = readUtf8 (p, end);
            // Must be tested before folding, which also returns 0, but for a removed mark: that
            // one is skipped, while a zero in the text ends it.
            if (c == 0)
                break;
            if (tokenizer.foldCase)
                c = (std::uint32_t) sarnik::foldCodePoint ((juce::juce_wchar) c, tokenizer.removeDiacritics);
            if (c == 0)
                continue; // a removed diacritic mark
        }

        if (filled == 3)
        {
            // Shrinks the size first, so that just the remaining bytes move; with sizes 1, 2, 1
            // the move takes 3 bytes from offset 1. The ranges overlap, hence memmove.
            tokenSize -= window[0].size;
            std::memmove (token, token + window[0].size, (std::size_t) tokenSize);
            window[0] = window[1];
            window[1] = window[2];
            filled = 2;
        }
        const int size = writeUtf8 (token + tokenSize, c);
        tokenSize += size;
        window[filled++] = { size, start, (int) (p - begin) };

        if (filled == 3)
        {
            // The range runs from the first to the last kept code point, so it includes marks
            // removed between them but none after the third.
            const int rc = emit (context, 0, token, tokenSize, window[0].start, window[2].end);
            if (rc != SQLITE_OK)
                return rc;
        }
    }
    return SQLITE_OK;
}

Fts5Api* fts5ApiOf (sqlite3* connection)
{
    Fts5Api* api = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2 (connection, "SELECT fts5(?1)", -1, &stmt, nullptr) == SQLITE_OK)
    {
        // SQLite passes the pointer on only under this exact type name; the step then makes fts5()
        // store the interface's address in api. If the prepare fails, api stays null.
        sqlite3_bind_pointer (stmt, 1, (void*) &api, "fts5_api_ptr", nullptr);
        sqlite3_step (stmt);
    }
    sqlite3_finalize (stmt);
    return api;
}
} // namespace

namespace sarnik
{
juce::juce_wchar foldCodePoint (juce::juce_wchar c, bool removeDiacritics)
{
    auto code = (std::uint32_t) c;
    if (code < 0x80)
        return (code >= 'A' && code <= 'Z') ? (juce::juce_wchar) (code + 32) : c;

    using namespace unicodefold;
    code = lookup (std::begin (lowerCase), std::end (lowerCase), code, code);
    // Runs on the lower-cased code, so the second table is searched with the result of the first:
    // U+00C4 becomes U+00E4, then 'a'.
    if (removeDiacritics)
        code = lookup (std::begin (withoutDiacritics), std::end (withoutDiacritics), code, code);
    return (juce::juce_wchar) code;
}

juce::String registerFtsTokenizers (sqlite3* connection)
{
    if (sqlite3_libversion_number() >= builtInTrigramTakesDiacriticsFrom)
        return {};

    auto* api = fts5ApiOf (connection);
    if (api == nullptr || api->iVersion < 2)
        return "FTS5 nicht verfuegbar";

    static Fts5TokenizerMethods trigram { trigramCreate, trigramDelete, trigramTokenize };
    const int rc = api->xCreateTokenizer (api, "trigram", nullptr, &trigram, nullptr);
    if (rc != SQLITE_OK)
        return "Tokenizer trigram nicht registriert: " + juce::String::fromUTF8 (sqlite3_errstr (rc));
    return {};
}
} // namespace sarnik
