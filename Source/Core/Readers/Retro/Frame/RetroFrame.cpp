/*
 * Holds the steps that retro imports share around the common pipeline: reading a header before the
 * load, running the import so that exceptions become error texts, counting findings, and building
 * the document and result a conversion ends in. A refusal or a thrown exception replaces the whole
 * ScanResult, so no half-filled project stays behind the error text. Findings gather in a sorted
 * map during a conversion and are turned into a list at its end.
 */
#include "Core/Readers/Retro/Frame/RetroFrame.h"

#include "Core/Formats/NumberText.h"
#include "Core/Platform/WholeFile.h"

#include <exception>
#include <new>

namespace sarnik
{

// Since 0 is dropped here, callers can pass a total such as droppedNotes() without testing it
// first.
void RetroFindingCounts::add (const std::string& code, std::int64_t count)
{
    if (count > 0)
        counts[code] += count;
}

// Overwriting lets a caller use a code as a flag: setting 1 at each occurrence still reports 1.
void RetroFindingCounts::set (const std::string& code, std::int64_t count)
{
    counts[code] = count;
}

std::int64_t RetroFindingCounts::count (const std::string& code) const
{
    // Looked up with find because operator[] would insert a missing code, which a const method
    // cannot do.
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
    // The empty test guards front(); a failed check without error texts falls back to the plain
    // text.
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
        // A fresh ScanResult drops whatever the pipeline had written before the throw.
        result = ScanResult();
        result.error = juce::String::fromUTF8 (texts.failurePrefix.c_str()) + message;
    };
    // What a parser or converter throws (out of memory above all) would end the
    // program on the scan thread; it ends this file's import instead.
    try
    {
        runImport (result, file, family, index, choices, std::move (label), context);
        // A load failure can only be told by its text, so this compares the exact wording and
        // path. If the pipeline's wording changes, the format's own text is no longer put in its
        // place.
        if (! texts.loadingFailed.empty() && result.error == "Datei nicht lesbar: " + file.getFullPathName())
        {
            result = ScanResult();
            result.error = juce::String::fromUTF8 (texts.loadingFailed.c_str());
        }
    }
    catch (const std::bad_alloc&)
    {
        // bad_alloc derives from std::exception, so its handler has to stand before the general
        // one to give this fixed text.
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
    // The buffer gets its full size for the read and is then cut to what arrived, so callers
    // recognise a short file by head.size(). A read result of 0 or less leaves the head empty.
    read.head.resize (headCount);
    const auto got = stream->read (read.head.data(), (int) headCount);
    read.head.resize (got > 0 ? (std::size_t) got : 0);
    // The size test keeps the seek position from going below 0. In a file of 20 bytes the tail is
    // read from offset 12.
    if (withTail && read.size >= 8 && stream->setPosition (read.size - 8))
    {
        read.tail.resize (8);
        if (stream->read (read.tail.data(), 8) != 8)
            read.tail.clear();
    }
    return read;
}

std::string retroFieldName (const std::uint8_t* field)
{
    std::string name;
    // The field needs no closing 0, since the loop ends after 8 bytes. Replacing bytes from 0x80
    // keeps the name plain ASCII and so valid UTF-8.
    for (int i = 0; i < 8 && field[i] != 0; ++i)
        name.push_back (field[i] >= 0x80 ? '?' : (char) field[i]);
    while (! name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

XmlNode retroProjectDocument (const std::string& application, const std::string& version,
                              std::vector<XmlNode> transport, std::vector<XmlNode> tracks, std::vector<XmlNode> lanes,
                              std::vector<XmlNode> scenes)
{
    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Application", { { "name", application }, { "version", version } }, {}));
    // Transport and Structure are written even without children; only Arrangement and Scenes
    // depend on having content.
    children.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    children.push_back (makeXmlNode ("Structure", {}, std::move (tracks)));
    if (! lanes.empty())
    {
        std::vector<XmlNode> arrangement;
        arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
        children.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    }
    if (! scenes.empty())
        children.push_back (makeXmlNode ("Scenes", {}, std::move (scenes)));
    return makeXmlNode ("Project", { { "version", "1.0" } }, std::move (children));
}

ConvertedImport retroConversionFailure (std::string error)
{
    ConvertedImport converted;
    converted.error = std::move (error);
    return converted;
}

ConvertedImport retroConverted (std::optional<XmlNode> document, std::vector<ImportFinding> findings,
                                std::string noDocumentText)
{
    // Without a document the findings are dropped too, and only the error text is returned.
    if (! document.has_value())
        return retroConversionFailure (std::move (noDocumentText));
    ConvertedImport converted;
    converted.document = std::move (document);
    converted.findings = std::move (findings);
    return converted;
}

void refuseRetroFile (ScanResult& result, const std::string& error)
{
    result = ScanResult();
    result.error = juce::String::fromUTF8 (error.c_str());
}

} // namespace sarnik
