/*
 * Supplies the Live-specific steps of the shared import pipeline. convert loads the bytes and
 * keeps the conversion in the family object, findSamples resolves the references held there, and
 * complete moves the remaining results into the scan result. Because each step reads what an
 * earlier one left behind, they have to run in that order, and one object serves one import.
 */
#include "Core/Readers/Ableton/AbletonImport.h"

#include "Core/Platform/PathRules.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Ableton/AbletonConversion.h"
#include "Core/Readers/Ableton/AbletonSampleSearch.h"
#include "Core/Readers/Ableton/AbletonFile.h"
#include "Core/Readers/Common/ImportPipeline.h"

namespace sarnik
{
namespace
{
class AbletonFamily : public ImportFamily
{
public:
    std::string formatKey() const override { return "ableton"; }

    /** Slash form: only the system's own separator is one. */
    std::string sourcePath (const juce::File& file) const override
    {
        return platform::nativeSlashPath (file.getFullPathName()).toStdString();
    }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        juce::String loadError;
        std::vector<ImportFinding> loaderFindings;
        auto document = loadAbletonSetDocument (input.data, input.size, loadError, loaderFindings, oldFormat);
        if (! document.has_value())
        {
            converted.error = loadError.toStdString();
            return converted;
        }

        conversion = convertAbletonSet (std::move (*document), input.path);
        // The set's own tree is spent: freeing it walks every element.
        WorkerPool::discard (XmlNode::move (*document));
        // A non-empty message means failure. The findings are taken over only after this check, so
        // a failed conversion reports its error alone.
        if (! conversion.message.empty())
        {
            converted.error = "Ableton nicht umwandelbar: " + conversion.message;
            return converted;
        }
        converted.findings = std::move (conversion.findings);
        // The converter's findings come first, then those from loading an old binary set.
        converted.findings.insert (converted.findings.end(), loaderFindings.begin(), loaderFindings.end());
        converted.document = std::move (conversion.document);
        // The old sets' automation is not carried over, so no tempo or signature change is trusted.
        converted.tempoTrusted = ! oldFormat;
        return converted;
    }

    void findSamples (ConvertedImport& converted, ImportInput& input) override
    {
        // Dereferences the document without a check, so it may run only after convert has
        // succeeded.
        samples = findAbletonSamples (conversion, *converted.document, converted.findings, input, found);
        if (! samples.error.empty())
            converted.error = "Sampleaufloesung gescheitert: " + samples.error;
    }

    void complete (ScanResult& result, ImportInput&) override
    {
        auto& project = result.project;
        // Both are marked as automated although no change was read, so the single values are not
        // taken as constant. Tempo changes are cleared because the list cannot be complete.
        if (oldFormat)
        {
            project.tempoAutomated = true;
            project.timeSigAutomated = true;
            project.tempoChanges.clear();
        }
        // These moves empty the conversion and the samples, so nothing may read them afterwards.
        project.devices = std::move (conversion.devices);
        project.declaredKey = std::move (conversion.key);
        project.sampleRefs = std::move (samples.rows);
        result.addSampleFiles (std::move (samples.instrumentSamples));
    }

private:
    // The loader sets this to true for a binary set and otherwise leaves it alone, so it has to
    // start as false.
    bool oldFormat = false;
    AbletonConversion conversion;
    AbletonSamples samples;
};
} // namespace

void importAbletonSet (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                       const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    AbletonFamily family;
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik
