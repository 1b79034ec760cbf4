/*
 * Checks the trigram tokenizer that sarnik::registerFtsTokenizers puts on a SQLite connection, at
 * three depths: the folding of one code point, the raw tokens with their byte ranges, and the hits
 * of MATCH on real FTS5 tables. Tests that need SQLite own an in-memory connection, which
 * registers the tokenizers before a table can name them. The table tests then go from exec to
 * insert to match, while the token test asks SQLite for the tokenizer by name and calls its
 * functions directly. No state passes from one test to the next.
 */
#include "Core/Database/FtsTokenizers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace
{
class MemoryConnection
{
public:
    MemoryConnection()
    {
        sqlite3_open_v2 (":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Tokenizers belong to a single connection, so this must run before a CREATE VIRTUAL TABLE
        // names one. An empty string means success.
        registrationError = sarnik::registerFtsTokenizers (db);
    }
    ~MemoryConnection() { sqlite3_close_v2 (db); }

    bool exec (const char* sql)
    {
        char* message = nullptr;
        const int rc = sqlite3_exec (db, sql, nullptr, nullptr, &message);
        // SQLite leaves the message null on success, so lastMessage then becomes empty and speaks
        // for the latest call alone.
        lastMessage = message != nullptr ? message : "";
        sqlite3_free (message);
        return rc == SQLITE_OK;
    }

    void insert (const char* table, const char* name)
    {
        sqlite3_stmt* stmt = nullptr;
        const auto sql = juce::String ("INSERT INTO ") + table + " (name) VALUES (?1)";
        sqlite3_prepare_v2 (db, sql.toRawUTF8(), -1, &stmt, nullptr);
        // Length -1 binds up to the first zero byte, and the bytes go in unchecked, which lets
        // tests store broken UTF-8.
        sqlite3_bind_text (stmt, 1, name, -1, SQLITE_TRANSIENT);
        EXPECT_EQ (sqlite3_step (stmt), SQLITE_DONE) << sqlite3_errmsg (db);
        sqlite3_finalize (stmt);
    }

    // Rows come back in rowid order, which here is the order of insertion, so tests can compare
    // whole lists.
    std::vector<std::string> match (const char* table, const char* query)
    {
        std::vector<std::string> names;
        sqlite3_stmt* stmt = nullptr;
        const auto sql = juce::String ("SELECT name FROM ") + table + " WHERE " + table + " MATCH ?1 ORDER BY rowid";
        EXPECT_EQ (sqlite3_prepare_v2 (db, sql.toRawUTF8(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg (db);
        // The quotes make the query one FTS5 phrase, spaces included. Quotes inside it are not
        // doubled, so a query must not hold one.
        const auto phrase = "\"" + std::string (query) + "\"";
        sqlite3_bind_text (stmt, 1, phrase.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step (stmt) == SQLITE_ROW)
            names.emplace_back (reinterpret_cast<const char*> (sqlite3_column_text (stmt, 0)));
        sqlite3_finalize (stmt);
        return names;
    }

    sqlite3* db = nullptr;
    juce::String registrationError;
    std::string lastMessage;
};

std::string utf8 (const char* s)
{
    return s;
}

// The FTS5 interface as SQLite hands a tokenizer out by name; the tokenizer's half is
// the program's own declaration, so that its functions are called through their own type.
using TokenizerMethods = sarnik::Fts5TokenizerMethods;
using TokenizerHandle = sarnik::Fts5TokenizerHandle;
// The members must keep the order and types of the start of SQLite's fts5_api, because SQLite's
// own object is read through this type. createTokenizer is not called; it keeps findTokenizer at
// its offset.
struct FtsApi
{
    int version;
    int (*createTokenizer) (FtsApi*, const char*, void*, TokenizerMethods*, void (*) (void*));
    int (*findTokenizer) (FtsApi*, const char*, void**, TokenizerMethods*);
};

// The text is the folded token, but start and end count bytes of the original input, end
// exclusive. The two lengths can differ: "fe!" from "Caf\xc3\x89!" has three bytes and the range 2
// to 6.
struct Token
{
    std::string text;
    int start, end;
    bool operator== (const Token& o) const { return text == o.text && start == o.start && end == o.end; }
};

std::ostream& operator<< (std::ostream& out, const Token& t)
{
    return out << "'" << t.text << "' " << t.start << "-" << t.end;
}

/** The tokens the connection's "trigram remove_diacritics 1" makes of a text, with their byte ranges. */
std::vector<Token> trigramTokensOf (sqlite3* db, const std::string& text)
{
    FtsApi* api = nullptr;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2 (db, "SELECT fts5(?1)", -1, &stmt, nullptr);
    // fts5() writes its API pointer through this address while the statement is stepped, so api
    // stays null until then. The type tag must match exactly, or SQLite passes on a null pointer.
    sqlite3_bind_pointer (stmt, 1, (void*) &api, "fts5_api_ptr", nullptr);
    sqlite3_step (stmt);
    sqlite3_finalize (stmt);
    std::vector<Token> tokens;
    void* userData = nullptr;
    TokenizerMethods methods {};
    if (api == nullptr || api->findTokenizer (api, "trigram", &userData, &methods) != SQLITE_OK)
        return tokens;
    // Option names and values alternate, and the count given to xCreate is the number of strings,
    // not of pairs.
    const char* args[] = { "remove_diacritics", "1" };
    TokenizerHandle* handle = nullptr;
    if (methods.xCreate (userData, args, 2, &handle) != SQLITE_OK)
        return tokens;
    // The size is passed explicitly, so a zero byte inside the text reaches the tokenizer. The
    // callback may not capture, as it becomes a plain function pointer; the vector travels as its
    // first argument.
    methods.xTokenize (handle, &tokens, 0, text.data(), (int) text.size(),
                      [] (void* out, int, const char* token, int size, int start, int end)
                      {
                          // The token is not zero-terminated for us, so it is copied by its size;
                          // the copies outlive the handle deleted below.
                          static_cast<std::vector<Token>*> (out)->push_back ({ std::string (token, (size_t) size), start, end });
                          return SQLITE_OK;
                      });
    methods.xDelete (handle);
    return tokens;
}
} // namespace

TEST (FtsTokenizers, foldsCaseAndDiacriticsCodePointByCodePoint)
{
    struct Case
    {
        juce::juce_wchar in;
        bool removeDiacritics;
        juce::juce_wchar out;
    };
    // An output of 0 means that the code point is dropped. Without diacritics removal only the
    // case changes: 0xC9 becomes 0xE9, and with it 'e'.
    const Case cases[] = {
        { 'A', false, 'a' },       { 'z', true, 'z' },        { 0xC9, false, 0xE9 }, // É -> é
        { 0xC9, true, 'e' },       { 0xE9, true, 'e' },       { 0x301, true, 0 },    // combining acute dropped
        { 0x301, false, 0x301 },   { 0xDF, true, 0xDF },      // ß has no base letter
        { 0xD8, true, 0xF8 },      { 0x3A9, true, 0x3C9 },    // Ø -> ø, Ω -> ω
        { 0x1EA5, true, 'a' },     { 0x4E2D, true, 0x4E2D },  // ấ -> a, CJK unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ (sarnik::foldCodePoint (c.in, c.removeDiacritics), c.out)
            << "U+" << juce::String::toHexString ((int) c.in) << " rd " << c.removeDiacritics;
}

TEST (FtsTokenizers, trigramWithoutDiacriticsFindsAccentedNamesAndBack)
{
    MemoryConnection c;
    ASSERT_TRUE (c.registrationError.isEmpty()) << c.registrationError;
    ASSERT_TRUE (c.exec ("CREATE VIRTUAL TABLE t USING fts5(name, tokenize = 'trigram remove_diacritics 1')"))
        << c.lastMessage;

    c.insert ("t", "Mein Caf\xc3\xa9 Noir");  // Café, precomposed
    c.insert ("t", "Cafe Latte");
    c.insert ("t", "Cafe\xcc\x81 Bleu");      // Café, e and combining acute
    c.insert ("t", "Tea Room");

    const std::vector<std::string> all = { utf8 ("Mein Caf\xc3\xa9 Noir"), "Cafe Latte", utf8 ("Cafe\xcc\x81 Bleu") };
    EXPECT_EQ (c.match ("t", "Cafe"), all);
    EXPECT_EQ (c.match ("t", "af\xc3\xa9"), all);        // "afé" finds "Cafe"
    EXPECT_EQ (c.match ("t", "CAF\xc3\x89"), all);       // upper case with accent
    // Trigrams run across the space: "ein", "in ", "n c", " ca" and "caf" must follow each other
    // in one row.
    EXPECT_EQ (c.match ("t", "ein caf"), std::vector<std::string> { utf8 ("Mein Caf\xc3\xa9 Noir") });
    // Both words are stored, but in different rows, so no row holds the phrase.
    EXPECT_TRUE (c.match ("t", "Latte Room").empty());
}

TEST (FtsTokenizers, caseSensitiveTrigramKeepsCaseAndAccents)
{
    MemoryConnection c;
    ASSERT_TRUE (c.exec ("CREATE VIRTUAL TABLE s USING fts5(name, tokenize = 'trigram case_sensitive 1')")) << c.lastMessage;
    c.insert ("s", "Caf\xc3\xa9");
    EXPECT_EQ (c.match ("s", "Caf\xc3\xa9").size(), 1u);
    EXPECT_TRUE (c.match ("s", "caf").empty());
    // The accent stays in the stored token, so "af\xc3\xa9" and "afe" differ even though the case
    // agrees.
    EXPECT_TRUE (c.match ("s", "Cafe").empty());
}

TEST (FtsTokenizers, refusesOptionsItDoesNotKnow)
{
    MemoryConnection c;
    EXPECT_FALSE (c.exec ("CREATE VIRTUAL TABLE a USING fts5(name, tokenize = 'trigram case_sensitive 1 remove_diacritics 1')"));
    EXPECT_FALSE (c.exec ("CREATE VIRTUAL TABLE b USING fts5(name, tokenize = 'trigram remove_diacritics 3')"));
    EXPECT_FALSE (c.exec ("CREATE VIRTUAL TABLE d USING fts5(name, tokenize = 'trigram colour 1')"));
    EXPECT_FALSE (c.exec ("CREATE VIRTUAL TABLE e USING fts5(name, tokenize = 'trigram case_sensitive')"));
    // The bare name is accepted, which shows that the refusals above come from the options and not
    // from a tokenizer that is absent.
    EXPECT_TRUE (c.exec ("CREATE VIRTUAL TABLE f USING fts5(name, tokenize = 'trigram')")) << c.lastMessage;
}

TEST (FtsTokenizers, brokenUtf8IsTokenizedWithoutReadingPastTheEnd)
{
    MemoryConnection c;
    ASSERT_TRUE (c.exec ("CREATE VIRTUAL TABLE t USING fts5(name, tokenize = 'trigram remove_diacritics 1')"));
    c.insert ("t", "ab\xc3");          // cut sequence at the end
    // The literal is split because a hex escape would take the letters a to c as further digits.
    c.insert ("t", "\xff\xfe" "abc"); // bytes that start nothing
    EXPECT_EQ (c.match ("t", "abc").size(), 1u);
}

TEST (FtsTokenizers, trigramsAreFoldedCodePointsWithTheBytesTheyCameFrom)
{
    MemoryConnection c;
    ASSERT_TRUE (c.registrationError.isEmpty()) << c.registrationError;
    struct Case
    {
        std::string text;
        std::vector<Token> tokens;
    };
    // Three kept code points make a token and the window moves on by one, so "Ab" gives none and
    // "AbC d" gives three. A dropped mark still counts in the range: "e\xcc\x81Xy" is "exy" over
    // bytes 0 to 5. A broken byte becomes the three bytes of U+FFFD, while its range covers the
    // one input byte.
    const Case cases[] = {
        { "", {} },
        { "Ab", {} },
        { "AbC d", { { "abc", 0, 3 }, { "bc ", 1, 4 }, { "c d", 2, 5 } } },
        { "Caf\xc3\x89!", { { "caf", 0, 3 }, { "afe", 1, 5 }, { "fe!", 2, 6 } } },             // É to e
        { "e\xcc\x81Xy", { { "exy", 0, 5 } } },                                                 // the mark is dropped
        { "\xc3\x9f\xc3\x9fS", { { "\xc3\x9f\xc3\x9fs", 0, 5 } } },                          // ß has no base letter
        { "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e" "A", { { "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 0, 9 },
                                                   { "\xe6\x9c\xac\xe8\xaa\x9e" "a", 3, 10 } } },
        { "\xf0\x9d\x84\x9e" "AB", { { "\xf0\x9d\x84\x9e" "ab", 0, 6 } } },                  // four bytes
        { "ab\xc3", { { "ab\xef\xbf\xbd", 0, 3 } } },                                          // cut at the end
        { "\xff" "ab", { { "\xef\xbf\xbd" "ab", 0, 3 } } },                                    // starts nothing
        { std::string ("abc\0def", 7), { { "abc", 0, 3 } } },                                   // ends at a zero
    };
    for (const auto& k : cases)
        EXPECT_EQ (trigramTokensOf (c.db, k.text), k.tokens) << k.text;
}
