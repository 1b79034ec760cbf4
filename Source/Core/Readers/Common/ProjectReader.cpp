#include "Core/Readers/Common/ProjectReader.h"

#include "Core/Document/ClipLanes.h"
#include "Core/Readers/Common/ClipReader.h"
#include "Core/Readers/Common/DeviceReader.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/Common/TrackReader.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Platform/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace sarnik
{
namespace
{

constexpr std::string_view partsLeftOutPrefix = "DAWproject-Teil: ";

/** An integer attribute as the checker lets it through (optional sign, digits,
    32-bit range); 0 when absent or not such a number. */
std::int32_t wholeNumber (const DawNode& node, std::string_view name)
{
    const auto* text = findAttribute (node, name);

    if (text == nullptr || text->empty())
        return 0;

    std::string_view digits = *text;
    const bool negative = digits.front() == '-';

    if (digits.front() == '-' || digits.front() == '+')
        digits.remove_prefix (1);

    if (digits.empty())
        return 0;

    std::int64_t value = 0;

    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return 0;

        value = value * 10 + (c - '0');

        if (value > 2147483648LL)
            return 0;
    }

    value = negative ? -value : value;

    if (value < -2147483648LL || value > 2147483647LL)
        return 0;

    return (std::int32_t)value;
}

/** The count after the prefix of a parts-left-out entry; 0 when it is not a plain decimal. */
std::int64_t partsLeftOutCount (std::string_view digits)
{
    if (digits.empty() || digits.size() > 18)
        return 0;

    std::int64_t value = 0;

    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return 0;

        value = value * 10 + (c - '0');
    }

    return value;
}

/** Whether a beat time converts into whole ticks (960 per beat, halves away
    from zero) that stay within the exactly representable range of a double. */
bool isUsableBeatTime (const std::string& text)
{
    const auto beats = parseNumberText (text);

    if (! beats.has_value())
        return false;

    constexpr double maxTicks = 9007199254740991.0; // 2^53 - 1
    const double ticks = std::round (*beats * 960.0);
    return std::isfinite (ticks) && std::abs (ticks) <= maxTicks;
}

/** One finding with its leading comma; the merge drops the comma of the very first. */
void appendFindingWithComma (std::string& json, const char* code, std::string_view detail, std::int64_t count)
{
    json += ',';
    bool first = true;
    findingJson (json, first, code, detail, count);
}

/** The node's own findings, each entry with its leading comma. */
void appendOwnLeftOutFindings (const DawNode& node, std::string& json)
{
    std::int64_t partsLeftOut = 0;

    for (const auto& entry : node.automationLeftOut)
    {
        if (std::string_view (entry).starts_with (partsLeftOutPrefix))
            partsLeftOut += partsLeftOutCount (std::string_view (entry).substr (partsLeftOutPrefix.size()));
        else
            appendFindingWithComma (json, "automation_nicht_uebernommen", entry, -1);
    }

    if (partsLeftOut > 0)
        appendFindingWithComma (json, "dawproject_teil_ausgelassen", std::to_string (partsLeftOut), partsLeftOut);
}

void appendLeftOutFindingsBelow (const DawNode& node, std::string& json)
{
    appendOwnLeftOutFindings (node, json);

    forEachNodeAhead (node.children,
                      [&json] (const DawNode& child)
                      {
                          // Most children (notes) are leaves with nothing left out.
                          if (! child.automationLeftOut.empty() || ! child.children.empty())
                              appendLeftOutFindingsBelow (child, json);
                      });
}

/** The findings of the node and of the nodes above `depth` levels below it go into the
    pieces in document order; each subtree that deep gets a piece of its own, to be filled
    side by side, and is listed with that piece's index. */
void splitLeftOutFindings (const DawNode& node, int depth, std::vector<std::string>& pieces,
                           std::vector<std::pair<const DawNode*, std::size_t>>& subtrees)
{
    appendOwnLeftOutFindings (node, pieces.back());

    for (const auto& child : node.children)
    {
        if (child.automationLeftOut.empty() && child.children.empty())
            continue;

        if (depth > 1)
        {
            splitLeftOutFindings (child, depth - 1, pieces, subtrees);
            continue;
        }

        subtrees.emplace_back (&child, pieces.size());
        pieces.emplace_back();
        pieces.emplace_back();
    }
}

bool holdsEntry (const std::vector<std::string>& list, std::string_view entry)
{
    return std::find (list.begin(), list.end(), entry) != list.end();
}

} // namespace

ClipsRead readDawProjectToClips (const DawNode& projectNode, const DawNode* metadataNode, const SourceFacts& facts)
{
    ClipsRead read;
    auto& project = read.project;

    project.path = facts.path;
    project.available = true;
    project.sourceFormat = facts.format;
    project.sourceChecksum = facts.checksum;
    project.sourceModified = facts.modified;
    project.sourceSize = facts.size;
    project.creator.reset();
    project.schemaBuild.reset();
    project.converterVersion.reset();

    if (const auto* application = findChild (projectNode, "Application"))
    {
        project.applicationName = attributeText (*application, "name");
        project.applicationVersion = attributeText (*application, "version");
    }

    if (const auto* transport = findChild (projectNode, "Transport"))
    {
        if (const auto* tempo = findChild (*transport, "Tempo"))
            project.tempo = attributeText (*tempo, "value");

        if (const auto* signature = findChild (*transport, "TimeSignature"))
        {
            project.timeSigNum = attributeText (*signature, "numerator");
            project.timeSigDen = attributeText (*signature, "denominator");
        }
    }

    project.tempoAutomated = holdsEntry (projectNode.leftOut, "Tempo-Automation");
    project.timeSigAutomated = holdsEntry (projectNode.leftOut, "Taktart-Automation");

    readTempoPoints (projectNode, project, facts.format.empty() ? std::string ("dawproject") : facts.format);

    if (metadataNode != nullptr)
        readMetadata (*metadataNode, project);

    auto& findings = read.findings;
    addLeftOutFindings (projectNode, findings);

    readStructure (projectNode, project, findings);
    readScenes (projectNode, project, findings);

    readClips (projectNode, project, findings, read.registry);
    collectNotCaptured (projectNode, project, read.registry);
    return read;
}

Project finishDawProject (ClipsRead read, const DawNode& projectNode)
{
    auto& project = read.project;
    readDevices (projectNode, project);

    if (const auto* arrangement = findChild (projectNode, "Arrangement"))
        readMarkers (*arrangement, "beats", project, read.findings);

    project.importFindings = read.findings.close();
    return std::move (project);
}

namespace
{
/** A tempo point's row: its three attributes in one pass, the first of each name as
    findAttribute gives it, the texts copied straight into the row. */
void readTempoRow (const DawNode& point, TempoChangeRow& row, const std::string& origin)
{
    const std::string* time = nullptr;
    const std::string* value = nullptr;
    const std::string* interpolation = nullptr;
    for (const auto& [name, text] : point.attributes)
    {
        if (time == nullptr && name == "time")
            time = &text;
        else if (value == nullptr && name == "value")
            value = &text;
        else if (interpolation == nullptr && name == "interpolation")
            interpolation = &text;
    }
    row.kind.emplace ("tempo");
    if (value != nullptr)
        row.tempo.emplace (*value);
    row.form.emplace (interpolation != nullptr && *interpolation == "linear" ? "ramp" : "jump");
    if (time != nullptr)
        row.time.emplace (*time);
    row.origin = origin;
}

void readSignatureRow (const DawNode& point, TempoChangeRow& row, const std::string& origin)
{
    row.kind = "signature";
    row.numerator = wholeNumber (point, "numerator");
    row.denominator = wholeNumber (point, "denominator");
    row.time = attributeText (point, "time");
    row.origin = origin;
}

/** The points of one curve container, a tempo curve's or a metre curve's, as tempo change
    rows. A dense tempo course has a row per point: each row is made from its own point, so
    the rows of a long curve are made side by side. */
void readCurvePoints (const DawNode& container, bool tempo, Project& project, const std::string& origin)
{
    const auto& points = container.children;
    const auto makesRow = [tempo] (const DawNode& point)
    { return tempo ? isNamed (point, "RealPoint") : isNamed (point, "TimeSignaturePoint"); };

    // The points are cut into shares; each share's rows follow those of the shares before it.
    const auto shareCount = std::max<std::size_t> (1, WorkerPool::shares (points.size(), ShareSize::curvePoints));
    const auto bound = [&] (std::size_t share) { return points.size() * share / shareCount; };
    const auto eachShare = [shareCount] (const std::function<void (std::size_t)>& body)
    {
        if (shareCount == 1)
            body (0);
        else
            WorkerPool::parallelForRethrowingFirst (shareCount, body);
    };
    std::vector<std::size_t> firstRow (shareCount + 1, 0);
    eachShare (
        [&] (std::size_t share)
        {
            firstRow[share + 1] = (std::size_t) std::count_if (points.begin() + (std::ptrdiff_t) bound (share),
                                                                points.begin() + (std::ptrdiff_t) bound (share + 1), makesRow);
        });
    firstRow.front() = project.tempoChanges.size();
    for (std::size_t share = 0; share < shareCount; ++share)
        firstRow[share + 1] += firstRow[share];

    auto& changes = project.tempoChanges;
    // A dense course's rows are tens of megabytes of fresh memory: its pages are
    // touched side by side first.
    WorkerPool::resizeTouched (changes, firstRow.back());
    eachShare (
        [&] (std::size_t share)
        {
            auto row = firstRow[share];
            for (auto i = bound (share); i < bound (share + 1); ++i)
            {
                if (! makesRow (points[i]))
                    continue;
                if (tempo)
                    readTempoRow (points[i], changes[row++], origin);
                else
                    readSignatureRow (points[i], changes[row++], origin);
            }
        });
}

/** The id of the transport's first child of that name; null when it has none. */
const std::string* transportId (const DawNode& projectNode, std::string_view name)
{
    const auto* transport = findChild (projectNode, "Transport");
    const auto* element = transport != nullptr ? findChild (*transport, name) : nullptr;
    return element != nullptr ? findAttribute (*element, "id") : nullptr;
}

/** Points curves aimed at the transport's tempo or metre, as exporters write them into the
    arrangement's lanes; clips are not descended. */
void readLaneTempoCurves (const DawNode& lanes, const std::string* tempoId, const std::string* metreId,
                          Project& project, const std::string& origin)
{
    for (const auto& child : lanes.children)
    {
        if (isNamed (child, "Lanes"))
        {
            readLaneTempoCurves (child, tempoId, metreId, project, origin);
            continue;
        }

        if (! isNamed (child, "Points") || child.children.empty() || ! isNamed (child.children.front(), "Target"))
            continue;

        const auto* parameter = findAttribute (child.children.front(), "parameter");

        if (parameter == nullptr)
            continue;

        if (tempoId != nullptr && *parameter == *tempoId)
            readCurvePoints (child, true, project, origin);
        else if (metreId != nullptr && *parameter == *metreId)
            readCurvePoints (child, false, project, origin);
    }
}
} // namespace

void readTempoPoints (const DawNode& projectNode, Project& project, const std::string& origin)
{
    const auto* arrangement = findChild (projectNode, "Arrangement");

    if (arrangement == nullptr)
        return;

    const auto* tempoId = transportId (projectNode, "Tempo");
    const auto* metreId = transportId (projectNode, "TimeSignature");

    for (const auto& child : arrangement->children)
    {
        if (isNamed (child, "Lanes"))
        {
            if (tempoId != nullptr || metreId != nullptr)
                readLaneTempoCurves (child, tempoId, metreId, project, origin);

            continue;
        }

        const bool tempo = isNamed (child, "TempoAutomation");
        const bool signature = isNamed (child, "TimeSignatureAutomation");

        if (! tempo && ! signature)
            continue;

        const auto* points = findChild (child, "Points");
        readCurvePoints (points != nullptr ? *points : child, tempo, project, origin);
    }
}

void readMetadata (const DawNode& metadataNode, Project& project)
{
    for (const auto& child : metadataNode.children)
    {
        if (isNamed (child, "Title"))
            project.title = child.text;
        else if (isNamed (child, "Artist"))
            project.artist = child.text;
        else if (isNamed (child, "Genre"))
            project.genre = child.text;
        else if (isNamed (child, "Comment"))
            project.comment = child.text;
    }
}

void addLeftOutFindings (const DawNode& node, ReaderFindings& findings)
{
    // The walk visits every node of the checked tree: its subtrees three levels down (an
    // arrangement's clip lists, a scene's lanes) are walked side by side, one at a time each
    // so that a few long ones do not share a thread, and their texts joined in order.
    std::vector<std::string> pieces (1);
    std::vector<std::pair<const DawNode*, std::size_t>> subtrees;
    splitLeftOutFindings (node, 3, pieces, subtrees);
    const auto walk = [&] (std::size_t i) { appendLeftOutFindingsBelow (*subtrees[i].first, pieces[subtrees[i].second]); };
    if (WorkerPool::shares (subtrees.size(), ShareSize::checkedSubtrees) < 2)
        for (std::size_t i = 0; i < subtrees.size(); ++i)
            walk (i);
    else
        WorkerPool::parallelForRethrowingFirst (subtrees.size(), walk);

    std::size_t length = 0;
    for (const auto& piece : pieces)
        length += piece.size();
    std::string text;
    text.reserve (length);
    for (const auto& piece : pieces)
        text += piece;

    // Every entry begins with its comma; the very first finding has none.
    if (text.empty())
        return;

    if (findings.first)
    {
        findings.text.append (text, 1);
        findings.first = false;
    }
    else
    {
        findings.text += text;
    }
}

void readMarkers (const DawNode& element, const std::string& unit, Project& project, ReaderFindings& findings)
{
    for (const auto& child : element.children)
    {
        // Markers inside clips belong to the clip's content, not to the arrangement.
        if (isNamed (child, "Clip"))
            continue;

        // Nothing below a point of a long curve: its attributes are not looked at.
        if (child.children.empty() && ! isNamed (child, "Marker"))
            continue;

        const auto* ownUnit = findAttribute (child, "timeUnit");
        const std::string& childUnit = ownUnit != nullptr ? *ownUnit : unit;

        if (isNamed (child, "Marker"))
        {
            const auto* time = findAttribute (child, "time");

            if (time == nullptr)
                continue;

            if (childUnit != "beats")
            {
                findings.add ("marker_zeit_nicht_in_schlaegen", *time);
                continue;
            }

            if (! isUsableBeatTime (*time))
            {
                findings.add ("marker_zeit_keine_zahl", *time);
                continue;
            }

            ProjectMarker marker;
            marker.time = *time;
            marker.name = attributeText (child, "name");
            marker.color = attributeText (child, "color");
            marker.comment = attributeText (child, "comment");
            project.markers.push_back (std::move (marker));
        }

        readMarkers (child, childUnit, project, findings);
    }
}

} // namespace sarnik
