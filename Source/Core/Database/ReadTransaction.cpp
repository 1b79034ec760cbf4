#include "Core/Database/ReadTransaction.h"

namespace sarnik
{
bool beginRead (SarnikDatabase& db)
{
    return db.exec ("BEGIN");
}

bool commitRead (SarnikDatabase& db)
{
    return db.exec ("COMMIT");
}

juce::String runReadTransaction (SarnikDatabase& db, const std::function<juce::String()>& body)
{
    if (! beginRead (db))
        return db.lastError();

    const auto text = body();
    // A reader's COMMIT can meet a busy writer once; the second try then passes.
    bool committed = commitRead (db);
    if (! committed)
        committed = commitRead (db);

    if (text.isNotEmpty())
        return text;
    return committed ? juce::String() : db.lastError();
}
} // namespace sarnik
