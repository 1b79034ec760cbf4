// The key fit rows of a project's samples and their calculation record.

#include "Core/Update/Store/SampleKeyFits.h"

#include "Core/Analysis/Sound/KeyFromSound.h"
#include "Core/Database/AnalysisRows.h"
#include "Core/Database/KeyFitRows.h"
#include "Core/Model/CalcVersions.h"
#include "Core/Model/Known.h"

namespace sarnik
{

// Writes one row per record in list order and stops at the first failed write, returning its text
// before the calculation record is reached.
juce::String storeKeyFit (SarnikDatabase& connection, juce::int64 projectId, const std::vector<KeyFitRecord>& records,
                          juce::int64 computedAt, bool writeCalc)
{
    KeyFitRowWriter rows (connection);
    for (const auto& record : records)
    {
        bool written = false;
        if (record.keys.ok)
        {
            // A row gets either the encoded keys or the refusal's reason, with null for the other
            // one.
            const auto keyFits = encodeKeyFits (record.keys.items);
            written = rows.write (record.sampleKey, record.sourceSize, record.sourceModified, &keyFits, nullptr);
        }
        else
        {
            written = rows.write (record.sampleKey, record.sourceSize, record.sourceModified, nullptr,
                                  &record.keys.reason);
        }
        if (! written)
            return rows.firstError();
    }
    // Catches an error the writer holds without a failed write having shown it, as with an empty
    // record list, where the loop checks nothing.
    if (! rows.firstError().isEmpty())
        return rows.firstError();

    if (! writeCalc)
        return {};
    return writeProjectCalc (connection, projectId, sampleKeyFitsCalc, currentCalcVersion (sampleKeyFitsCalc), computedAt);
}

} // namespace sarnik
