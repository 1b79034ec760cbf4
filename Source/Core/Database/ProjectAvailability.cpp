/*
 * Runs one prepared UPDATE per project id and reports failures as text. An id without a row
 * changes nothing and is no error, and an empty list succeeds.
 */
#include "Core/Database/ProjectAvailability.h"

#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

namespace sarnik
{

juce::String setProjectAvailable (SarnikDatabase& connection, const std::vector<juce::int64>& ids, bool available)
{
    SarnikDatabase::Statement update (connection, "UPDATE projects SET available = ?1 WHERE id = ?2");
    if (update.stmt == nullptr)
        return connection.lastError();

    for (const auto id : ids)
    {
        if (sqlite3_bind_int (update.stmt, 1, available ? 1 : 0) != SQLITE_OK ||
            sqlite3_bind_int64 (update.stmt, 2, id) != SQLITE_OK)
            return queryErrorText (update.stmt);
        const int rc = sqlite3_step (update.stmt);
        if (rc != SQLITE_DONE)
        {
            connection.lastFailureBusy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
            return queryErrorText (update.stmt);
        }
        // SQLite refuses new bindings on a stepped statement until it is reset, so the next id
        // depends on this.
        update.reset();
    }
    return {};
}

} // namespace sarnik
