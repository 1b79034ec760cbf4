#include "Core/Readers/Retro/GoatTracker/GoatTrackerImport.h"

#include "Core/Readers/Retro/Frame/RetroFrame.h"
#include "Core/Readers/Retro/GoatTracker/GoatTrackerConversion.h"

namespace sarnik
{
namespace
{
const std::string prefix = "GoatTracker file could not be read: ";

class GoatTrackerFamily : public RetroFamily
{
public:
    GoatTrackerFamily() : RetroFamily ("c64", prefix + "Converted GoatTracker project could not be read", false) {}

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        auto parsed = parseGoatTrackerSong (input.data, input.size);
        if (! parsed.song.has_value())
        {
            converted.error = prefix + parsed.error;
            return converted;
        }
        auto conversion = GoatTrackerSongToProject (*parsed.song);
        if (! conversion.document.has_value())
        {
            converted.error = prefix + "GoatTracker file contains no readable notes";
            return converted;
        }
        converted.document = std::move (conversion.document);
        converted.findings = std::move (parsed.findings);
        converted.findings.insert (converted.findings.end(), conversion.findings.begin(), conversion.findings.end());
        return converted;
    }
};
} // namespace

void importGoatTrackerSong (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    GoatTrackerFamily family;
    runRetroImport (result, file, family, index, choices, std::move (label), context,
                    { prefix + "The GoatTracker file could not be read", prefix });
}

} // namespace sarnik
