/*
 * Checks the root and the meta entries of an object table and then builds the "Project" document
 * from it section by section. The track conversion fills the track list that routing, clips,
 * launcher, instruments and devices work with, so it has to run first. One audio context passes
 * through the clip, launcher and instrument steps and is reported after them. A failed check
 * returns early with error set and no document.
 */
#include "Core/Readers/Bitwig/BitwigConversion.h"

#include "Core/Readers/Bitwig/BitwigAudioClips.h"
#include "Core/Readers/Bitwig/BitwigDevices.h"
#include "Core/Readers/Bitwig/BitwigHelpers.h"
#include "Core/Readers/Bitwig/BitwigLauncher.h"
#include "Core/Readers/Bitwig/BitwigNoteClips.h"
#include "Core/Readers/Bitwig/BitwigTempo.h"
#include "Core/Readers/Bitwig/BitwigTracks.h"
#include "Core/Readers/Common/ConversionFindings.h"

#include <cmath>

namespace sarnik
{
namespace
{
// Gives null unless the value is exactly one text; the pointer refers into the table and lives as
// long as it does.
const std::string* singleText (const BwObjectTable& table, const BwValue& value)
{
    if (value.kind != BwValueKind::text || value.count != 1)
        return nullptr;
    return &table.texts[(std::size_t) value.first];
}
} // namespace

BitwigConversion convertBitwigProject (const BwObjectTable& table, const std::string& projectFolder,
                                       std::function<bool (const std::string& path)> lookupFile,
                                       const std::vector<std::string>& packageRoots)
{
    BitwigConversion result;
    BitwigAudioContext context;
    context.projectFolder = projectFolder;
    context.lookupFile = std::move (lookupFile);
    context.packageRoots = packageRoots;
    context.noteBudget = importNoteBudget;
    std::vector<BitwigTrackEntry> tracks;

    const auto* root = bwObjectAt (table, table.root);
    if (root == nullptr || root->classId != 46)
    {
        result.error = "Wurzel ist kein Bitwig-Dokument";
        return result;
    }

    std::optional<std::string> type;
    bool typeSeen = false;
    // Of several entries with the same key the last readable version counts, and for the type the
    // last entry, readable or not.
    for (const auto& entry : table.meta)
    {
        const auto* text = singleText (table, entry.value);
        if (entry.key == "application_version_name" && text != nullptr)
            result.applicationVersion = *text;
        else if (entry.key == "type")
        {
            typeSeen = true;
            type = text != nullptr ? std::optional<std::string> (*text) : std::nullopt;
        }
    }
    // Only a readable type that names something else is refused. A missing type, or one that is
    // not a single text, lets the conversion go on.
    if (typeSeen && type && *type != "application/bitwig-project")
    {
        result.error = "keine Bitwig-Projektdatei, sondern " + *type;
        return result;
    }
    // Unlike the type, the version is required: without it nothing is converted.
    if (result.applicationVersion.empty())
    {
        result.error = "Bitwig-Version fehlt im Angabenblock";
        return result;
    }

    std::vector<XmlNode> projectChildren;
    projectChildren.push_back (
        makeXmlNode ("Application", { { "name", "Bitwig Studio" }, { "version", result.applicationVersion } }, {}));

    const auto* transport = bwFindChildOfClass (table, root, 215);
    std::vector<XmlNode> transportChildren;
    if (const auto* tempo = bwFindChildOfClass (table, transport, 1217))
    {
        const auto value = bwNumberField (table, tempo, 712);
        // A tempo of 0 or below, or not a number, is no tempo: left unknown.
        const auto text = value && std::isfinite (*value) && *value > 0.0 ? numberTextOrEmpty (*value) : std::string();
        // The finding is written only when a tempo object exists but gives no usable number; a
        // project without that object gets neither element nor finding.
        if (! text.empty())
            transportChildren.push_back (makeXmlNode ("Tempo", { { "unit", "bpm" }, { "value", text } }, {}));
        else
            result.findings.push_back (makeImportFinding ("tempo_nicht_lesbar", "Projekt-Tempo fehlt", std::nullopt));
    }
    if (const auto* signature = bwFindChildOfClass (table, transport, 2036))
    {
        const auto packed = bwIntegerField (table, signature, 7358);
        // A packed number that cannot be split leaves the time signature out and adds a finding
        // instead of an assumed meter.
        const auto meter = packed ? unpackBitwigTimeSignature (*packed) : std::nullopt;
        if (meter)
            transportChildren.push_back (makeXmlNode ("TimeSignature",
                                                      { { "numerator", std::to_string (meter->first) },
                                                        { "denominator", std::to_string (meter->second) } },
                                                      {}));
        else
            result.findings.push_back (makeImportFinding (
                "taktart_nicht_lesbar",
                "Projekt-Taktart nicht uebernommen: die gepackte Zahl passt nicht zu bitwig-taktart@1", std::nullopt));
    }
    if (! transportChildren.empty())
        projectChildren.push_back (makeXmlNode ("Transport", {}, std::move (transportChildren)));

    // The track group is indispensable, while a missing transport merely leaves out its element.
    const auto* trackGroup = bwFindChildOfClass (table, root, 477);
    if (trackGroup == nullptr)
    {
        result.error = "das Dokument hat keine Spurgruppe";
        return result;
    }

    auto trackElements = convertBitwigTracks (table, trackGroup, tracks, result.findings);
    // Routing works on the finished elements, so it must come before they are moved into
    // "Structure".
    applyBitwigRouting (table, tracks, trackElements);
    projectChildren.push_back (makeXmlNode ("Structure", {}, std::move (trackElements)));

    auto arrangement = convertBitwigTempoAndMeter (table);
    // An element without children stands for automation that was not carried over. The loop must
    // run before lanes and markers join the arrangement, or it would judge them too.
    for (const auto& element : arrangement)
        if (element.children.empty())
            result.tempoComplete = false;
    // The note budget was set once at the start and is not refilled here, so arrangement and
    // launcher share the same context and budget.
    auto lanes = convertBitwigNoteClips (table, tracks, context, result.findings);
    if (! lanes.empty())
        arrangement.push_back (makeXmlNode ("Lanes", { { "timeUnit", "beats" } }, std::move (lanes)));
    auto markers = convertBitwigCueMarkers (table, trackGroup, transport, result.findings);
    if (! markers.empty())
        arrangement.push_back (makeXmlNode ("Markers", {}, std::move (markers)));
    if (! arrangement.empty())
        projectChildren.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));

    auto scenes = convertBitwigClipLauncher (table, trackGroup, tracks, context, result.findings);
    if (! scenes.empty())
        projectChildren.push_back (makeXmlNode ("Scenes", {}, std::move (scenes)));

    convertBitwigInstruments (table, tracks, context, result.sampleUses, result.findings);
    collectBitwigDevices (table, tracks, result.devices);
    // Both reports read the totals in the context and therefore follow the last step that can
    // change them.
    reportBitwigAudioFindings (context, result.findings);
    reportBitwigNoteBudget (context, result.findings);

    // Moved out last, as the context's list is spent afterwards.
    result.missingSamples = std::move (context.missingSamples);
    result.document = makeXmlNode ("Project", { { "version", "1.0" } }, std::move (projectChildren));
    return result;
}

} // namespace sarnik
