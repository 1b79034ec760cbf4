#include "Core/Database/RowWriter.h"

#include "Core/Formats/NumberText.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace sarnik
{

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
/** "(?,?,?),(?,?,?)": the VALUES of `rows` rows of `columns` columns each. */
std::string valuesText (int columns, std::size_t rows)
{
    std::string row (1, '(');
    for (int c = 0; c < columns; ++c)
        row.append (c == 0 ? "?" : ",?");
    row.push_back (')');

    std::string text;
    text.reserve (rows * (row.size() + 1));
    for (std::size_t r = 0; r < rows; ++r)
    {
        if (r > 0)
            text.push_back (',');
        text.append (row);
    }
    return text;
}

std::string insertText (const std::string& head, int columns, std::size_t rows)
{
    return head + " VALUES " + valuesText (columns, rows);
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

RowWriter& RowWriter::bindOptionalInt (const std::optional<std::int64_t>& value)
{
    if (value.has_value())
        return bindInt (*value);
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

RowWriter& RowWriter::bindKeptBlob (const std::vector<juce::uint8>& value)
{
    if (canBind())
        noteBindError (sqlite3_bind_blob (statement.stmt, ++boundCount, value.data(), (int) value.size(), SQLITE_STATIC),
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

    const int parameters = sqlite3_bind_parameter_count (statement.stmt);
    if (bindingsKept)
        for (int index = boundCount + 1; index <= parameters; ++index)
            sqlite3_bind_null (statement.stmt, index);
    const int rc = sqlite3_step (statement.stmt);
    // The message belongs to the step; reset would keep it, but read it first.
    const auto message = rc == SQLITE_DONE ? juce::String() : sqliteMessage();
    // A row that bound every parameter is bound whole again by the next: clearing would
    // only free the copies that the next row's binds allocate again. A next row that
    // binds fewer gets NULL for the rest before its step, as after a clear.
    bindingsKept = boundCount == parameters;
    if (bindingsKept)
        sqlite3_reset (statement.stmt);
    else
        statement.reset();
    boundCount = 0;

    if (rc == SQLITE_DONE)
        return true;

    firstError = "Zeile nicht geschrieben: " + message;
    return false;
}

RowGroupWriter::RowGroupWriter (SarnikDatabase& database, std::string insertHead, int columns, int rowsPerStatement)
    : db (database),
      head (std::move (insertHead)),
      columnCount (columns),
      perStatement ((std::size_t) std::max (1, rowsPerStatement))
{
}

RowWriter& RowGroupWriter::one()
{
    if (single == nullptr)
        single = std::make_unique<RowWriter> (db, insertText (head, columnCount, 1).c_str());
    return *single;
}

RowWriter& RowGroupWriter::group()
{
    if (grouped == nullptr)
        grouped = std::make_unique<RowWriter> (db, insertText (head, columnCount, perStatement).c_str());
    return *grouped;
}

// A row that binds fewer or more values than the table has columns would
// shift every later row of its group; the one-row INSERT would take it
// with NULL for the rest. Both are a fault of the caller: refused alike.
bool RowGroupWriter::runGroup()
{
    auto& rows = *grouped;
    if (rows.firstError.isEmpty() && (std::size_t) rows.boundCount != perStatement * (std::size_t) columnCount)
        rows.firstError = "Zeilengruppe mit " + juce::String (rows.boundCount) + " statt "
                          + juce::String ((juce::int64) (perStatement * (std::size_t) columnCount)) + " Werten";
    return rows.run();
}

bool RowGroupWriter::runSingle()
{
    auto& row = *single;
    if (row.firstError.isEmpty() && row.boundCount != columnCount)
        row.firstError = "Zeile mit " + juce::String (row.boundCount) + " statt " + juce::String (columnCount)
                         + " Werten";
    return row.run();
}

juce::String RowGroupWriter::firstError() const
{
    if (grouped != nullptr && grouped->firstError.isNotEmpty())
        return grouped->firstError;
    return single != nullptr ? single->firstError : juce::String();
}

juce::String columnText (sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (stmt, column));
    return text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
}

std::optional<std::string> columnOptionalString (sqlite3_stmt* stmt, int column)
{
    const auto type = sqlite3_column_type (stmt, column);
    if (type == SQLITE_NULL)
        return std::nullopt;
    // SQLite writes a real with 15 digits, which does not always read back as the
    // stored number (a pan of 0.21428570149999998 came back as 0.2142857015).
    if (type == SQLITE_FLOAT)
        if (auto exact = sarnik::formatNumberText (sqlite3_column_double (stmt, column), true))
            return exact;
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

} // namespace sarnik
