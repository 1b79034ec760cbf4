/*
 * Reads the project file and the list of sequences and songs into plain records, and recognises
 * sequence and program files by name. Both readers parse the bytes, check for the element that
 * marks the expected document and then copy what they find. They return either a filled record or
 * an error text. Missing details inside a valid document don't fail the read: they become empty
 * texts, empty lists or -1, so later steps must test for these.
 */
#include "Core/Readers/Mpc/MpcProjectFile.h"

#include "Core/Formats/XmlLoader.h"

namespace sarnik
{
namespace
{
// Accepts a null node so that a lookup can be chained; a missing child and an empty one look the
// same in the result.
std::string childText (const XmlNode* node, std::string_view name)
{
    if (node == nullptr)
        return {};
    const auto* child = findChild (*node, name);
    return child != nullptr ? child->text : std::string();
}

// Unlike childText, keeps an absent element apart from one that is present but empty.
std::optional<std::string> optionalChildText (const XmlNode& node, std::string_view name)
{
    if (const auto* child = findChild (node, name))
        return child->text;
    return std::nullopt;
}

// Folds the letters A to Z of the text but not of the ending, so the ending must be passed in
// lower case.
bool endsWithIgnoringCase (std::string_view text, std::string_view ending)
{
    if (text.size() < ending.size())
        return false;
    for (std::size_t i = 0; i < ending.size(); ++i)
    {
        char c = text[text.size() - ending.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (c != ending[i])
            return false;
    }
    return true;
}
} // namespace

std::int32_t mpcSmallDecimal (const std::string* text)
{
    // Six digits at most keep the value at 999999 or less, far from overflow. Signs and spaces are
    // refused, and leading zeros are allowed.
    if (text == nullptr || text->empty() || text->size() > 6)
        return -1;
    std::int32_t value = 0;
    for (const char c : *text)
    {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

MpcProjectFileRead readMpcProjectXml (const void* bytes, std::size_t length)
{
    MpcProjectFileRead result;
    const auto* data = static_cast<const std::uint8_t*> (bytes);
    // Checked before parsing, since compressed data would otherwise fail as XML and be reported as
    // no MPC project. The length test comes first to keep the two reads inside the buffer.
    if (length >= 2 && data[0] == 0x1F && data[1] == 0x8B)
    {
        result.isMpc3 = true;
        result.error = "MPC 3 project";
        return result;
    }
    auto parsed = parseXmlBytes (bytes, length);
    if (!parsed.root.has_value() || parsed.root->name != "Project")
    {
        result.error = "not an MPC project";
        return result;
    }
    const auto& root = *parsed.root;
    MpcProjectFile project;
    const auto* version = findChild (root, "Version");
    project.fileVersion = childText (version, "File_Version");
    project.applicationVersion = childText (version, "Application_Version");
    if (const auto* list = findChild (root, "FileList"))
        for (const auto& child : list->children)
            if (child.name == "File")
                project.fileList.push_back (child.text);
    project.masterTempoEnabled = optionalChildText (root, "MasterTempo.Enabled");
    project.masterTempoValue = optionalChildText (root, "MasterTempo.Value");
    if (const auto* mixer = findChild (root, "Mixer"))
        for (const auto& child : mixer->children)
        {
            // Drops submix 0 as well as the -1 of a missing or unreadable number. If a number
            // occurs twice, the later name replaces the earlier.
            if (child.name == "Mixer.Submix")
                if (const auto number = mpcSmallDecimal (findAttribute (child, "number")); number > 0)
                    project.submixPrograms[number] = childText (&child, "ProgramName");
            // This also matches "Mixer.Submix", so one element can supply both a submix name and a
            // channel with inserts. Elements without inserts add no channel.
            if (child.name.compare (0, 6, "Mixer.") == 0)
                if (auto inserts = readMpcInserts (child); !inserts.empty())
                    project.mixerChannels.push_back ({childText (&child, "ProgramName"), std::move (inserts)});
        }
    result.project = std::move (project);
    return result;
}

MpcSequenceListRead readMpcSequenceList (const void* bytes, std::size_t length)
{
    MpcSequenceListRead result;
    auto parsed = parseXmlBytes (bytes, length);
    // The root's own name is not checked; what matters is its "AllSeqSamps" child. If "Sequences"
    // or "Songs" is missing inside it, the read still succeeds with that list empty.
    const auto* all = parsed.root.has_value() ? findChild (*parsed.root, "AllSeqSamps") : nullptr;
    if (all == nullptr)
    {
        result.error = "the list of sequences is not readable";
        return result;
    }
    MpcSequenceList list;
    if (const auto* sequences = findChild (*all, "Sequences"))
        for (const auto& child : sequences->children)
        {
            if (child.name != "Sequence")
                continue;
            MpcSequenceEntry entry;
            // An entry with an unreadable number is kept with -1 instead of being dropped.
            entry.number = mpcSmallDecimal (findAttribute (child, "number"));
            const auto* active = findChild (child, "Active");
            // The comparison is exact: "true", "1" or a missing element all mean inactive.
            entry.active = active != nullptr && active->text == "True";
            entry.name = childText (&child, "Name");
            list.sequences.push_back (std::move (entry));
        }
    if (const auto* songs = findChild (*all, "Songs"))
        for (const auto& child : songs->children)
        {
            if (child.name != "Song")
                continue;
            MpcSong song;
            song.name = childText (&child, "Name");
            song.tempoIgnore = childText (&child, "TempoIgnore");
            // The step's text is its index and the attribute its repeat count. Unreadable steps
            // stay as -1, so the following steps keep their positions in the song.
            for (const auto& step : child.children)
                if (step.name == "SeqIndex")
                    song.steps.push_back ({mpcSmallDecimal (&step.text), mpcSmallDecimal (findAttribute (step, "repeat"))});
            list.songs.push_back (std::move (song));
        }
    result.list = std::move (list);
    return result;
}

std::optional<std::int32_t> mpcSequenceFileNumber (std::string_view fileName)
{
    if (!endsWithIgnoringCase (fileName, ".sxq"))
        return std::nullopt;
    // Cutting four characters cannot underflow, as the ending has matched. A bare ".sxq" leaves an
    // empty stem and gives no number, as does "Song1.sxq".
    const std::string stem (fileName.substr (0, fileName.size() - 4));
    const auto number = mpcSmallDecimal (&stem);
    if (number < 0)
        return std::nullopt;
    return number;
}

bool isMpcProgramFileName (std::string_view fileName)
{
    return endsWithIgnoringCase (fileName, ".xpm");
}

} // namespace sarnik
