/*
 * Turns two neighbouring columns of the current row into a key outcome. A list that is not NULL
 * decides alone; the reason column is read when the list is NULL.
 */
#include "Core/Database/Queries/SoundKeyColumns.h"

#include "Core/Analysis/Sound/KeyFromSound.h"
#include "Core/Database/RowWriter.h"
#include "Core/Model/Known.h"

#include <sqlite3.h>

namespace sarnik
{

ListOutcome<Key> readSoundKeyColumns (sqlite3_stmt* row, int column)
{
    // Tested before the text is read: a NULL replaced by an empty text would pass for the known
    // empty list.
    if (sqlite3_column_type (row, column) == SQLITE_NULL)
    {
        if (sqlite3_column_type (row, column + 1) == SQLITE_NULL)
            return ListOutcome<Key>::failed (notComputedReason);
        const auto reason = columnOptionalString (row, column + 1);
        return ListOutcome<Key>::failed (reason.value_or (std::string()));
    }

    const auto text = columnOptionalString (row, column).value_or (std::string());
    auto keys = parseKeyNames (text);
    if (! keys.has_value())
        return ListOutcome<Key>::failed ("fehler");
    return ListOutcome<Key>::of (std::move (*keys), 1);
}

} // namespace sarnik
