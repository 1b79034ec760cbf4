// The sound feature rows of a project's samples and their calculation record.

#include "Core/Update/Store/SoundFeatureRows.h"

#include "Core/Database/AnalysisRows.h"
#include "Core/Model/CalcVersions.h"

namespace sarnik
{

// Stops at the first failed write, so the calculation is recorded only after all the rows went in.
juce::String writeSoundFeatures (SarnikDatabase& connection, juce::int64 projectId,
                                 const std::vector<SampleFeatureRecord>& records, juce::int64 computedAt,
                                 bool writeCalc)
{
    SoundFeatureRowWriter rows (connection);
    for (const auto& record : records)
    {
        const auto& outcome = record.outcome;
        bool written = false;
        if (outcome.ok)
        {
            // The timbre is written for every successful outcome, the image only when there is
            // one: an empty image is passed as null, not as an empty text.
            const auto timbre = timbreFeaturesText (outcome.timbre);
            const auto image = outcome.image.empty() ? std::string()
                                                     : imageFeaturesText (outcome.image, outcome.envelope);
            written = rows.write (record.sampleKey, record.sourceSize, record.sourceModified, &timbre,
                                  outcome.image.empty() ? nullptr : &image, nullptr);
        }
        else
        {
            // A refusal has neither timbre nor image, only its reason.
            written = rows.write (record.sampleKey, record.sourceSize, record.sourceModified, nullptr, nullptr,
                                  &outcome.reason);
        }
        if (! written)
            return rows.firstError();
    }
    // With no records the loop never asks the writer for an error, so it is asked here.
    if (! rows.firstError().isEmpty())
        return rows.firstError();

    // The rows stay valid for their files even when the project is not recorded as computed.
    if (! writeCalc)
        return {};
    return writeProjectCalc (connection, projectId, soundFeaturesCalc, currentCalcVersion (soundFeaturesCalc), computedAt);
}

} // namespace sarnik
