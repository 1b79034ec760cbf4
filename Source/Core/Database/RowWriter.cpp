#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

#include <cstring>

namespace
{
// A text without zero bytes goes in as zero-terminated (length -1), so that
// SQLite knows of the terminator: otherwise every CHECK or trigger that reads
// the text as a string (length() and the like) makes a terminated copy of it
// for each row. A text with zero bytes keeps its length, and all its bytes.
int bindTextBytes (sqlite3_stmt* stmt, int index, const std::string& value, sqlite3_destructor_type copy)
{
    const bool terminated = std::memchr (value.data(), 0, value.size()) == nullptr;
    return sqlite3_bind_text (stmt, index, value.c_str(), terminated ? -1 : (int) value.size(), copy);
}
} // namespace

RowWriter::RowWriter (SarnikDatabase& database, const char* sql)
    : db (database), statement (database, sql)
{
    if (statement.stmt == nullptr)
        firstError = database.lastError();
}

void RowWriter::noteBindError (int resultCode, const char* bindName)
{
    if (resultCode != SQLITE_OK && firstError.isEmpty())
        firstError = juce::String (bindName) + ": " + sqliteMessage();
}

juce::String RowWriter::sqliteMessage() const
{
    if (statement.stmt == nullptr)
        return {};
    return juce::String::fromUTF8 (sqlite3_errmsg (sqlite3_db_handle (statement.stmt)));
}

RowWriter& RowWriter::bindString (const std::string& value)
{
    if (canBind())
        noteBindError (bindTextBytes (statement.stmt, ++boundCount, value, SQLITE_TRANSIENT), "bind text");
    return *this;
}

RowWriter& RowWriter::bindKeptString (const std::string& value)
{
    if (canBind())
        noteBindError (bindTextBytes (statement.stmt, ++boundCount, value, SQLITE_STATIC), "bind text");
    return *this;
}

RowWriter& RowWriter::bindKeptOptionalString (const std::optional<std::string>& value)
{
    if (value.has_value())
        return bindKeptString (*value);
    return bindNull();
}

RowWriter& RowWriter::bindOptionalString (const std::optional<std::string>& value)
{
    if (value.has_value())
        return bindString (*value);
    return bindNull();
}

RowWriter& RowWriter::bindText (const char* utf8)
{
    if (canBind())
        noteBindError (sqlite3_bind_text (statement.stmt, ++boundCount, utf8, -1, SQLITE_TRANSIENT), "bind text");
    return *this;
}

RowWriter& RowWriter::bindInt (juce::int64 value)
{
    if (canBind())
        noteBindError (sqlite3_bind_int64 (statement.stmt, ++boundCount, (sqlite3_int64) value), "bind integer");
    return *this;
}

RowWriter& RowWriter::bindReal (double value)
{
    if (canBind())
        noteBindError (sqlite3_bind_double (statement.stmt, ++boundCount, value), "bind real");
    return *this;
}

RowWriter& RowWriter::bindBlob (const std::vector<juce::uint8>& value)
{
    if (canBind())
        noteBindError (sqlite3_bind_blob (statement.stmt, ++boundCount, value.data(), (int) value.size(), SQLITE_TRANSIENT),
                       "bind blob");
    return *this;
}

RowWriter& RowWriter::bindNull()
{
    if (canBind())
        noteBindError (sqlite3_bind_null (statement.stmt, ++boundCount), "bind null");
    return *this;
}

bool RowWriter::run()
{
    if (! canBind())
        return false;

    const int rc = sqlite3_step (statement.stmt);
    // The message belongs to the step; reset would keep it, but read it first.
    const auto message = rc == SQLITE_DONE ? juce::String() : sqliteMessage();
    statement.reset();
    boundCount = 0;

    if (rc == SQLITE_DONE)
        return true;

    firstError = "Zeile nicht geschrieben: " + message;
    return false;
}

juce::String columnText (sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (stmt, column));
    return text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
}

std::optional<std::string> columnOptionalString (sqlite3_stmt* stmt, int column)
{
    if (sqlite3_column_type (stmt, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (stmt, column));
    const int length = sqlite3_column_bytes (stmt, column);
    if (text == nullptr)
        return std::string();
    return std::string (text, (size_t) length);
}

bool columnIsNull (sqlite3_stmt* stmt, int column)
{
    return sqlite3_column_type (stmt, column) == SQLITE_NULL;
}

juce::String queryErrorText (sqlite3_stmt* stmt)
{
    const auto message = juce::String::fromUTF8 (sqlite3_errmsg (sqlite3_db_handle (stmt)));
    return message.isNotEmpty() ? message : juce::String ("Abfrage abgebrochen");
}
