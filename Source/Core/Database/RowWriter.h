#pragma once

#include "Core/Database/SarnikDatabase.h"

#include <optional>
#include <string>
#include <vector>

/** Writes rows through one prepared INSERT, UPDATE or DELETE: bind a whole row
    through chained calls, run it, and check once. Only the first failure is
    kept; after it every bind and run does nothing. */
class RowWriter
{
public:
    RowWriter (SarnikDatabase& database, const char* sql);

    RowWriter& bindString (const std::string& value);
    RowWriter& bindOptionalString (const std::optional<std::string>& value);
    /** Like bindString, but SQLite reads the caller's bytes instead of a copy
        of its own: the string must stay alive and unchanged until run()
        returns. For rows written by the hundred thousand from a model that
        outlives them, where the copy was most of the bind. */
    RowWriter& bindKeptString (const std::string& value);
    RowWriter& bindKeptOptionalString (const std::optional<std::string>& value);
    /** A zero-terminated UTF-8 text (the UTF-8 form of a juce::String). */
    RowWriter& bindText (const char* utf8);
    RowWriter& bindInt (juce::int64 value);
    RowWriter& bindReal (double value);
    /** An empty vector binds NULL, as SQLite treats a blob without data. */
    RowWriter& bindBlob (const std::vector<juce::uint8>& value);
    RowWriter& bindNull();

    /** Steps once, resets for the next row; true when the row was written. */
    bool run();

    void noteBindError (int resultCode, const char* bindName);
    juce::String sqliteMessage() const;

    SarnikDatabase& db;
    SarnikDatabase::Statement statement;
    int boundCount = 0;
    juce::String firstError;

private:
    bool canBind() const { return statement.stmt != nullptr && firstError.isEmpty(); }

    JUCE_DECLARE_NON_COPYABLE (RowWriter)
};

/** The column's text up to its first zero byte; NULL gives the empty text. */
juce::String columnText (sqlite3_stmt* stmt, int column);
/** The column's full bytes; none for NULL. */
std::optional<std::string> columnOptionalString (sqlite3_stmt* stmt, int column);
bool columnIsNull (sqlite3_stmt* stmt, int column);
/** The statement's connection message, or "Abfrage abgebrochen" when it is empty. */
juce::String queryErrorText (sqlite3_stmt* stmt);
