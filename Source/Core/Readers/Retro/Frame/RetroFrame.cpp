#include "Core/Readers/Retro/Frame/RetroFrame.h"

#include "Core/Formats/NumberText.h"
#include "Core/Platform/WholeFile.h"

#include <exception>
#include <new>

namespace sarnik
{

void RetroFindingCounts::add (const std::string& code, std::int64_t count)
{
    if (count > 0)
        counts[code] += count;
}

void RetroFindingCounts::set (const std::string& code, std::int64_t count)
{
    counts[code] = count;
}

std::int64_t RetroFindingCounts::count (const std::string& code) const
{
    const auto found = counts.find (code);
    return found == counts.end() ? 0 : found->second;
}

std::vector<ImportFinding> RetroFindingCounts::findings() const
{
    std::vector<ImportFinding> out;
    for (const auto& [code, count] : counts)
        if (count > 0)
            out.push_back ({ code, std::to_string (count), count });
    return out;
}

std::string retroNumberText (double value)
{
    return formatNumberText (value, true).value_or ("0");
}

RetroFamily::RetroFamily (std::string formatKey, std::string text, bool quote)
    : key (std::move (formatKey)), validationText (std::move (text)), quoteFirstError (quote)
{
}

std::string RetroFamily::checkFailureText (const DawDocumentCheck& check) const
{
    if (quoteFirstError && ! check.errors.empty())
        return validationText + check.errors.front();
    return validationText;
}

SampleHeaderReader RetroFamily::sampleHeaderReader (const Project&, ImportInput&)
{
    // Retro songs reference no audio files.
    return [] (const std::string&, AudioHeader&) { return std::string ("no sample files"); };
}

void runRetroImport (ScanResult& result, const juce::File& file, ImportFamily& family, SampleFolderIndex* index,
                     const SampleChoiceTable* choices, std::string label, ScanContext* context,
                     const RetroWrapperTexts& texts)
{
    const auto fail = [&] (const juce::String& message)
    {
        result = ScanResult();
        result.error = juce::String::fromUTF8 (texts.failurePrefix.c_str()) + message;
    };
    // What a parser or converter throws (out of memory above all) would end the
    // program on the scan thread; it ends this file's import instead.
    try
    {
        runImport (result, file, family, index, choices, std::move (label), context);
        if (! texts.loadingFailed.empty() && result.error == "Datei nicht lesbar: " + file.getFullPathName())
        {
            result = ScanResult();
            result.error = juce::String::fromUTF8 (texts.loadingFailed.c_str());
        }
    }
    catch (const std::bad_alloc&)
    {
        fail ("not enough memory");
    }
    catch (const std::exception& failure)
    {
        fail (juce::String::fromUTF8 (failure.what()));
    }
    catch (...)
    {
        fail ("unknown failure");
    }
}

RetroFileHead readRetroFileHead (const juce::File& file, std::size_t headCount, bool withTail)
{
    RetroFileHead read;
    const auto stream = openRegularFile (file);
    if (stream == nullptr)
        return read;
    read.opened = true;
    read.size = stream->getTotalLength();
    read.head.resize (headCount);
    const auto got = stream->read (read.head.data(), (int) headCount);
    read.head.resize (got > 0 ? (std::size_t) got : 0);
    if (withTail && read.size >= 8 && stream->setPosition (read.size - 8))
    {
        read.tail.resize (8);
        if (stream->read (read.tail.data(), 8) != 8)
            read.tail.clear();
    }
    return read;
}

} // namespace sarnik
