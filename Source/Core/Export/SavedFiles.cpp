/*
 * Turns wished-for names into usable ones and copies files under them. copyFilesToFolder drives
 * the rest: it cleans the name, numbers it past the names already taken, then lets copyRegularFile
 * write the bytes and records the outcome. One bad source does not end the loop. shortenFileName
 * stands apart and limits a name by bytes rather than characters.
 */
#include "Core/Export/SavedFiles.h"

#include "Core/Export/FileIntoPlace.h"
#include "Core/Platform/SafeFileName.h"
#include "Core/Platform/WholeFile.h"

#include <set>

namespace sarnik
{

juce::String safeSaveFileName (const juce::String& text)
{
    juce::String name;
    // Replaced one for one, so "a/b:c" becomes "a_b_c".
    for (auto c : text)
        name += (isNameControl ((std::uint32_t) c) || juce::String ("<>:\"/\\|?*").containsChar (c)) ? juce::juce_wchar ('_') : c;
    // Trimming comes before the empty check, so a text such as ". ." ends as "Untitled".
    int end = name.length();
    while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '.'))
        --end;
    name = name.substring (0, end);
    if (name.isEmpty())
        name = "Untitled";
    name = name.substring (0, 180);

    // The name is judged by what precedes its first dot, in any case: "con.txt" becomes "_con.txt"
    // and "com1.wav" becomes "_com1.wav", while "COM10" has five characters and passes.
    const auto device = name.upToFirstOccurrenceOf (".", false, false).toUpperCase();
    static const juce::StringArray plain{"CON", "PRN", "AUX", "NUL"};
    const bool numbered = device.length() == 4 && (device.startsWith ("COM") || device.startsWith ("LPT"))
                          && device[3] >= '1' && device[3] <= '9';
    if (plain.contains (device) || numbered)
        name = "_" + name;
    return name;
}

juce::String shortenFileName (const juce::String& name, int maxBytes)
{
    if ((int) name.getNumBytesAsUTF8() <= maxBytes)
        return name;
    juce::String kept;
    int bytes = 0;
    for (auto c : name)
    {
        // Counts whole characters: "aé" with maxBytes 2 keeps "a", as the two bytes of "é" would
        // make 3.
        const auto size = (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (bytes + size > maxBytes)
            break;
        kept += c;
        bytes += size;
    }
    // "Mix 01" cut to 4 bytes leaves "Mix ", which becomes "Mix".
    int end = kept.length();
    while (end > 0 && (kept[end - 1] == ' ' || kept[end - 1] == '.'))
        --end;
    return kept.substring (0, end);
}

bool copyRegularFile (const juce::File& source, const juce::File& target)
{
    const auto in = openRegularFile (source);
    if (in == nullptr)
        return false;
    const auto size = in->getTotalLength();
    // Comparing with size also catches a source that shrank after it was opened: fewer bytes
    // arrive, the writer reports false and the copy counts as failed.
    return writeFileIntoPlace (target, [&in, size] (juce::OutputStream& out) { return out.writeFromInputStream (*in, size) == size; })
           == FilePlacing::placed;
}

SaveReport copyFilesToFolder (const std::vector<std::pair<juce::File, juce::String>>& files, const juce::File& folder)
{
    SaveReport report;
    report.total = (int) files.size();
    report.folder = folder;

    // Names are held in lower case, so "Kick.WAV" in the folder blocks "kick.wav".
    std::set<juce::String> taken;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        taken.insert (entry.getFile().getFileName().toLowerCase());

    for (const auto& [source, wanted] : files)
    {
        if (!source.existsAsFile())
        {
            ++report.failed;
            report.message = juce::translate ("the source file is missing");
            report.failures.emplace_back (wanted, report.message);
            continue;
        }
        auto name = safeSaveFileName (wanted.isNotEmpty() ? wanted : source.getFileName());
        // A dot in first place starts no extension: ".env" is numbered ".env 2", but "take.wav"
        // becomes "take 2.wav".
        const int dot = name.lastIndexOfChar ('.');
        const auto stem = dot >= 1 ? name.substring (0, dot) : name;
        const auto extension = dot >= 1 ? name.substring (dot) : juce::String();
        for (int n = 2; taken.count (name.toLowerCase()) > 0; ++n)
            name = stem + " " + juce::String (n) + extension;

        const auto target = folder.getChildFile (name);
        if (target.existsAsFile())
            target.deleteFile();
        if (folder.isDirectory() && copyRegularFile (source, target))
        {
            // Added only after a successful copy: later entries with the same name get a number,
            // and a failed one leaves its name free.
            taken.insert (name.toLowerCase());
            if (report.saved == 0)
                report.firstFile = target;
            ++report.saved;
        }
        else
        {
            ++report.failed;
            report.message = juce::translate ("the file could not be copied");
            report.failures.emplace_back (name, report.message);
        }
    }
    return report;
}

} // namespace sarnik
