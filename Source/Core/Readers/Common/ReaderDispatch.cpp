// The scan dispatcher, the categories of read errors and the failure records.

#include "Core/Readers/Common/ReaderDispatch.h"

#include "Core/Platform/BuildInfo.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/WholeFile.h"

#include <cstdint>
#include <exception>
#include <initializer_list>

namespace sarnik
{
namespace
{
bool startsWithAny (const juce::String& text, std::initializer_list<const char*> prefixes)
{
    for (const auto* prefix : prefixes)
        if (text.startsWith (prefix))
            return true;
    return false;
}

bool containsAny (const juce::String& text, std::initializer_list<const char*> parts)
{
    for (const auto* part : parts)
        if (text.contains (part))
            return true;
    return false;
}

// Without a blank in the build text, the whole text is returned. The result goes into the failure
// key, so a file that failed under one program version gets a different key under another.
juce::String programVersionText()
{
    // The build information begins with the version, then a blank.
    return buildInfoText().upToFirstOccurrenceOf (" ", false, false);
}
} // namespace

const ReaderRow* readerRowOf (std::string_view formatKey)
{
    for (const auto& row : readerTable())
        if (formatKey == row.formatKey)
            return &row;
    return nullptr;
}

std::string lowerExtensionOf (const juce::File& file)
{
    // The dot is cut off because the format tables are searched without it: "Song.ALS" gives
    // "als". A name without an extension stays empty.
    return file.getFileExtension().substring (1).toLowerCase().toStdString();
}

bool hasFormatExtension (const juce::File& file, std::string_view formatKey)
{
    const auto* format = findProjectFormat (formatKey);
    return format != nullptr && listsExtension (format->extensions, lowerExtensionOf (file));
}

// Probes run in table order and the first one that holds decides, so a file is opened at most by
// the probes of formats listing its extension.
const ProjectFormat* projectFormatOf (const juce::File& file)
{
    const auto extension = lowerExtensionOf (file);
    if (extension.empty())
        return nullptr;
    // The probed formats first: each shares its extension with at most one that
    // the extension alone decides, which takes every file the probes leave.
    for (const auto& workstation : workstationTable())
        for (const auto& format : workstation.projectFormats())
            if (format.has (formatFlag::probed) && listsExtension (format.extensions, extension))
                if (const auto* row = readerRowOf (format.key); row != nullptr && row->probe != nullptr
                                                                && row->probe (file))
                    return &format;
    // Reached when no probe held. A probed format without a row or without a probe function is
    // passed over above and does not stop the search.
    return plainFormatOf (extension);
}

ScanResult scanProjectFile (const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices,
                            const juce::String& storedUid, ScanContext* context)
{
    ScanResult result;
    const auto* format = projectFormatOf (file);
    if (format == nullptr)
    {
        result.error = "Unbekannte Endung: " + file.getFileName();
        return result;
    }
    const auto* row = readerRowOf (format->key);
    // The extension is known here, so the error names the format. A missing row and a row that
    // only brings a probe end the same way.
    if (row == nullptr || row->entry == nullptr)
    {
        result.error = notReadableYetPrefix + format->name;
        return result;
    }
    // This call and the probes above run outside the try block, so they must keep their promise
    // never to throw; otherwise the exception would leave this function.
    if (row->refusal != nullptr)
        if (const auto* reason = row->refusal (file))
        {
            result.error = juce::String::fromUTF8 (reason);
            return result;
        }
    try
    {
        // The wrapper fills the result in place, so on an exception it may already hold part of a
        // project.
        row->entry (result, file, index, choices, storedUid.toStdString(), context);
    }
    catch (const std::exception& failure)
    {
        // Starting afresh drops whatever the wrapper had filled in before it threw; the caller
        // sees only the error.
        result = ScanResult();
        result.error = "Lesefehler: " + juce::String::fromUTF8 (failure.what());
    }
    catch (...)
    {
        result = ScanResult();
        result.error = "Lesefehler: unbekannte Ausnahme";
    }
    return result;
}

bool hasGoatTrackerIdentifier (const juce::File& file)
{
    const auto stream = openRegularFile (file);
    if (stream == nullptr)
        return false;
    char head[4] {};
    // A file shorter than four bytes is no match. The buffer has no terminating zero, which is why
    // the length is passed along below.
    if (stream->read (head, 4) != 4)
        return false;
    const juce::String identifier (head, 4);
    return identifier == "GTS!" || identifier == "GTS2" || identifier == "GTS3" || identifier == "GTS4"
           || identifier == "GTS5";
}

// The first matching test wins, so the order is part of the rule: narrow texts come before the
// general words they contain. A new text has to be checked against every test above its own.
juce::String classifyScanError (const juce::String& error)
{
    // Must precede the next test, whose prefix "LUNA database" would turn this text into "reader".
    if (error == "LUNA database is cut off")
        return "truncated";
    if (startsWithAny (error, { "LUNA database", "LUNA package", "LUNA table", "LUNA root" }))
        return "reader";
    // Clip texts are settled early because the reason after " excluded: " is free text and could
    // contain words such as "not readable" that decide further down.
    if (startsWithAny (error, { "Audio playback settings cannot be resolved safely",
                                "Audio loop settings cannot be resolved safely", "Audio warp markers are invalid",
                                "Audio clip structure cannot be resolved safely",
                                "Audio clip length cannot be determined", "Audio clip contains unsupported content",
                                "Audio position cannot be resolved safely" })
        || (startsWithAny (error, { "Arrangement audio clip ", "Session audio clip ", "Ableton audio clip " })
            && error.contains (" excluded: "))
        || error.startsWith ("Sonar audio"))
        return "audio";
    // The walk's own finds (a name that is no UTF-8, a path too long, a folder
    // that cannot be listed) are failures of reading the disk as well.
    if (startsWithAny (error, {"Datei nicht lesbar", "Archiv nicht lesbar", "File not readable", "Archive not readable",
                               "Name kein UTF-8", "Pfad zu lang", "Ordner nicht lesbar", "Datei zu gross",
                               "Keine regulaere Datei"}))
        return "file_read";
    // The detail after the prefix is not looked at; tested later, a detail mentioning XML would
    // give "xml".
    if (error.startsWith ("DAWproject file not readable: ") || error == "corrupt Mixcraft block tree")
        return "reader";
    // A file name follows this prefix, so it has to be handled before the searches inside the
    // text: "Unbekannte Endung: locked.abc" would otherwise become "locked".
    if (startsWithAny (error, { "Unbekannte Endung", "Unknown file ending" }))
        return "other";
    if (containsAny (error, { "verschlossen", "locked" }))
        return "locked";
    if (containsAny (error, { "abgeschnitten", "cut off" }))
        return "truncated";
    if (error.contains ("ProjectData is missing"))
        return "no_data";
    // "Logic header not readable" also contains "not readable", which the last test would file
    // under "reader".
    if (containsAny (error, { "Logic header not readable", "unknown CPR header", "invalid CPR container",
                              "not an NSKeyedArchiver" }))
        return "bad_header";
    if (error.startsWith ("Cubase-Songdatei nicht lesbar"))
        return "song_file";
    if (error.contains ("unclear which alternative is active"))
        return "ambiguous";
    if (startsWithAny (error, { "Nicht entpackbar", "Archiv enthaelt" }))
        return "unpack";
    // The only test that ignores letter case. It also catches a file name ending in ".xml" within
    // the text.
    if (error.containsIgnoreCase ("XML"))
        return "xml";
    if (containsAny (error, { "nicht umwandelbar", "cannot be converted" })
        || startsWithAny (error, { "Umgewandeltes Projekt", "Converted project" }))
        return "convert";
    if (containsAny (error, { "-Audio", " audio:" }) || startsWithAny (error, { "Sampleaufloesung", "Session audio", "Sample resolution" }))
        return "audio";
    // The broad words come last. The dispatcher's own "Format noch nicht lesbar: " normally ends
    // here through "nicht lesbar".
    if (startsWithAny (error, { "SID file could not be read: ", "Digital Performer file not readable: ",
                                "MorningDAW file not readable: ", "GoatTracker file could not be read: ",
                                "The Sidplayer file " })
        || containsAny (error, { "nicht lesbar", "teilweise gelesen", "not readable", "partially read",
                                 "ohne lesbare Note" }))
        return "reader";
    // "Lesefehler: unbekannte Ausnahme" matches nothing above and lands here; other "Lesefehler: "
    // texts are sorted by the words of their message.
    return "other";
}

// The path is lower-cased, so spellings differing only in letter case share a key, while a changed
// size, time or version gives a new text to hash.
juce::String scanFailureKey (const juce::String& fullPath, juce::int64 sizeBytes, juce::int64 modifiedMs,
                             const juce::String& versionText)
{
    const auto text = fullPath.toLowerCase() + "|" + juce::String (sizeBytes) + "|" + juce::String (modifiedMs) + "|"
                      + versionText;
    // Unsigned arithmetic: the hash wraps modulo 2^64.
    std::uint64_t hash = 0;
    // Starting from 0, "ab" gives 97, then 97 * 101 + 98 = 9895.
    for (auto c = text.getCharPointer(); ! c.isEmpty();)
        hash = hash * 101u + (std::uint64_t) c.getAndAdvance();

    static const char* digits = "0123456789abcdef";
    juce::String hex;
    // The lowest four bits come first and each digit is put in front: 9895 yields 7, a, 6, 2 and
    // so "26a7". There are no leading zeros, so the length varies up to 16 digits; running the
    // body once makes a zero hash "0".
    do
    {
        hex = juce::String::charToString ((juce::juce_wchar) digits[hash & 15u]) + hex;
        hash >>= 4;
    } while (hash != 0);
    return hex;
}

ScanFailure makeScanFailure (const juce::File& file, const juce::String& error)
{
    ScanFailure failure;
    failure.key = scanFailureKey (file.getFullPathName(), file.getSize(),
                                  file.getLastModificationTime().toMilliseconds(), programVersionText());
    const auto name = file.getFileName();
    const auto dot = name.lastIndexOfChar ('.');
    // Unlike lowerExtensionOf, this keeps the dot. Without a dot the index is -1, which must not
    // reach substring.
    failure.extension = dot >= 0 ? name.substring (dot).toLowerCase() : juce::String();
    failure.category = classifyScanError (error);
    return failure;
}

ScanFailure makeScanFailure (const juce::String& pathText, juce::int64 sizeBytes, juce::int64 modifiedMs,
                             const juce::String& error)
{
    ScanFailure failure;
    failure.key = scanFailureKey (pathText, sizeBytes, modifiedMs, programVersionText());
    // The dot is searched in the name alone, since a folder such as "a.b" would otherwise supply
    // the extension of a file without one.
    const auto name = platform::nativeFileName (pathText);
    const auto dot = name.lastIndexOfChar ('.');
    failure.extension = dot >= 0 ? name.substring (dot).toLowerCase() : juce::String();
    failure.category = classifyScanError (error);
    return failure;
}

} // namespace sarnik
