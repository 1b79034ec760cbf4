#pragma once

// What the seven retro import wrappers share: their family base with the
// format key and the validation text, the import road around the pipeline
// (the format's own text for a file that cannot be loaded, and a text instead
// of an exception for whatever a parser, converter or the common reader
// throws on the scan thread), the ordered finding counts, the cap on the notes
// one file may give, the number text of their attributes, and the project
// document and converted import that their conversions end in.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

class SampleFolderIndex;

/** Finding code to count, in byte order of the codes. */
class RetroFindingCounts
{
public:
    /** Adds a count above 0; 0 or less changes nothing. */
    void add (const std::string& code, std::int64_t count);
    /** Sets the code's count, whatever it held (also 0). */
    void set (const std::string& code, std::int64_t count);
    std::int64_t count (const std::string& code) const;
    /** One finding per code whose count is above 0, in code order, the count as detail and count. */
    std::vector<ImportFinding> findings() const;

private:
    std::map<std::string, std::int64_t> counts;
};

/** The most notes one retro file gives: orderlists, copies and shared event
    lists multiply a few bytes into millions of notes otherwise. */
inline constexpr std::int64_t retroNoteCap = 200000;

/** The notes a conversion may still write; the ones past the cap are counted. */
class RetroNoteBudget
{
public:
    explicit RetroNoteBudget (std::int64_t cap = retroNoteCap) : left (cap) {}
    /** True while the cap leaves room for one more note, which it then takes;
        a refused one is counted unless it is no note of its own (a key-off). */
    bool take (bool countRefusal = true) noexcept
    {
        if (left > 0)
        {
            --left;
            return true;
        }
        if (countRefusal)
            ++dropped;
        return false;
    }
    /** No note is taken any more. */
    bool exhausted() const noexcept { return left <= 0; }
    /** Counts notes refused without offering them one by one. */
    void refuse (std::int64_t count) noexcept { dropped += count; }
    /** Notes refused so far. */
    std::int64_t droppedNotes() const noexcept { return dropped; }

private:
    std::int64_t left;
    std::int64_t dropped = 0;
};

/** The attribute text of a number: the shortest text that reads back to it, exponent form allowed; "0" for a value
    that is not finite. */
std::string retroNumberText (double value);

/** The project document of a note-only conversion: the application and its
    version, the transport's children, the tracks, the arrangement's clip lanes
    (no arrangement without any) and the scenes (none without any). */
XmlNode retroProjectDocument (const std::string& application, const std::string& version,
                              std::vector<XmlNode> transport, std::vector<XmlNode> tracks, std::vector<XmlNode> lanes,
                              std::vector<XmlNode> scenes);

/** A conversion that ends with the text as its error. */
ConvertedImport retroConversionFailure (std::string error);

/** The converted import of a conversion's document and findings; without a
    document, the text as its error. */
ConvertedImport retroConverted (std::optional<XmlNode> document, std::vector<ImportFinding> findings,
                                std::string noDocumentText);

/** The text of an 8-byte name field: up to its first 0, a byte from 0x80 read
    as '?', trailing spaces dropped. */
std::string retroFieldName (const std::uint8_t* field);

/** The family of one retro format: the format key, the validation failure
    text (with the first error quoted behind it, or alone), and no samples. */
class RetroFamily : public ImportFamily
{
public:
    RetroFamily (std::string key, std::string validationText, bool quoteFirstError);

    std::string formatKey() const override { return key; }
    std::string checkFailureText (const DawDocumentCheck& check) const override;
    SampleHeaderReader sampleHeaderReader (const Project&, ImportInput&) override;

private:
    std::string key;
    std::string validationText;
    bool quoteFirstError;
};

/** The texts of one wrapper around the pipeline. */
struct RetroWrapperTexts
{
    /** Replaces the pipeline's "Datei nicht lesbar: " and path; empty keeps it. */
    std::string loadingFailed;
    /** Put in front of the message of anything thrown on the way. */
    std::string failurePrefix;
};

/** Runs the import through the pipeline; never throws: a thrown exception
    leaves the default project and the prefix with its message (out of memory
    included) as the error. */
void runRetroImport (ScanResult& result, const juce::File& file, ImportFamily& family, SampleFolderIndex* index,
                     const SampleChoiceTable* choices, std::string label, ScanContext* context,
                     const RetroWrapperTexts& texts);

/** Ends an import before the pipeline runs: the default project with the text as its error. */
void refuseRetroFile (ScanResult& result, const std::string& error);

/** What a header test reads of a file before the whole file is loaded. */
struct RetroFileHead
{
    /** The file could be opened as a regular file. */
    bool opened = false;
    /** The first bytes, at most the count asked for. */
    std::vector<std::uint8_t> head;
    /** The size stated at the open. */
    std::int64_t size = 0;
    /** The last 8 bytes when asked for, the file has at least 8 and all 8 arrived; else empty. */
    std::vector<std::uint8_t> tail;
};

RetroFileHead readRetroFileHead (const juce::File& file, std::size_t headCount, bool withTail);

} // namespace sarnik
