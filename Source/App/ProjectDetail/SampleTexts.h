#pragma once

// The texts of the samples tab and of the sample facts that the filter
// studio's file details share with it: length, tempo and key with where each
// comes from, the tracks and instruments that use a sample, how it was found,
// and the user texts of the reasons a value is missing.

#include "Core/Database/Queries/ProjectDetail/DetailData.h"
#include "App/ProjectDetail/DetailRows.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace sarnik
{

DetailFact unknownFact (const std::string& code);
DetailFact reasonFact (const std::string& code);
DetailFact originFact (const juce::String& value, std::int32_t origin);
DetailFact sampleLengthText (const KnownNumber& seconds);
DetailFact sampleTempoText (const KnownNumber& bpm);
DetailFact sampleKeyText (const KnownText& key, const ListOutcome<Key>& keyFits);
DetailFact samplePlaceText (const DetailSample& sample);
DetailFact sampleUsesText (const DetailSample& sample);

void sampleFolderNote (SampleRow& row, const DetailSample& sample);
void sampleChoiceNote (SampleRow& row, const DetailSample& sample);

juce::String originSourceText (std::int32_t origin);
juce::String lengthSourceText (std::int32_t origin);
juce::String matchMethodText (const std::string& code);
juce::String instrumentUseText (const InstrumentSampleUse& use);
/** Fixed notation with exactly that many decimals, in the interface language. */
juce::String fixedNumberText (double value, int decimals);
juce::String fileNameReasonText (const std::string& code);
juce::String fileNameReasonTextOf (const juce::String& code);
juce::String samplerPartText (const std::string& device, const std::string& part);

DetailFact sampleLengthFact (std::optional<double> value, std::optional<std::int32_t> origin, const std::string& reason);
DetailFact sampleTempoFact (std::optional<double> value, std::optional<std::int32_t> origin, const std::string& reason);
DetailFact sampleKeyFact (const std::optional<std::string>& key, std::optional<std::int32_t> origin,
                          const std::string& reason, const ListOutcome<Key>& keyFits);

} // namespace sarnik
