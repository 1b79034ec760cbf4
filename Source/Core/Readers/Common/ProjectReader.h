#pragma once

// The common last step of every import: a checked DAWproject-form document
// becomes one complete project model. Source facts, application, transport with
// its tempo and time-signature points, metadata, tracks and channels, scenes,
// clips and the parts that were not taken over; then, after the import
// pipeline's music analysis, devices and markers, in that order, with one
// findings text built along the way. Values
// are taken over as the document writes them; only the places the steps name
// turn them into other texts. Nothing here fails on a checked document: what
// cannot be taken over becomes a finding.

#include "Core/Document/DawNode.h"
#include "Core/Model/Project.h"
#include "Core/Readers/Common/ClipReader.h"
#include "Core/Readers/Common/ReaderFindings.h"

#include <cstdint>
#include <string>

namespace sarnik
{

/** The facts of the source file, filled by the import wrapper. */
struct SourceFacts
{
    /** Full path of the project file. */
    std::string path;
    /** The wrapper's format key ("dawproject" for .dawproject files); may be empty. */
    std::string format;
    std::string checksum;
    /** Milliseconds since 1970. */
    std::int64_t modified = 0;
    /** Bytes. */
    std::int64_t size = 0;
};

/** A checked document read up to its clips: the project so far, the clips'
    elements and locators, and the findings text still open. */
struct ClipsRead
{
    Project project;
    ClipRegistry registry;
    ReaderFindings findings;
};

/** The steps up to the clips and the parts not taken over: `projectNode` is
    the check's project tree, `metadataNode` its metadata tree or null. Call it
    only when the check reported no errors. The nodes are only read; the result
    holds copies of every text it keeps. */
ClipsRead readDawProjectToClips (const DawNode& projectNode, const DawNode* metadataNode, const SourceFacts& facts);

/** The devices and markers of the same project tree; closes the findings and
    hands the project over. */
Project finishDawProject (ClipsRead read, const DawNode& projectNode);

/** Tempo and time-signature points of the project's first "Arrangement", in
    document order, each with the given origin. */
void readTempoPoints (const DawNode& projectNode, Project& project, const std::string& origin);

/** Title, Artist, Genre and Comment texts; a later element of a name wins. */
void readMetadata (const DawNode& metadataNode, Project& project);

/** One finding per left-out automation entry of every node, and per node one
    "dawproject_teil_ausgelassen" with the sum of its left-out part counts. */
void addLeftOutFindings (const DawNode& node, ReaderFindings& findings);

/** The markers below the element, outside clips, in document order, with
    `unit` the time unit in force at the element. Only markers in beats whose
    time is a usable number are kept; others give a finding. */
void readMarkers (const DawNode& element, const std::string& unit, Project& project, ReaderFindings& findings);

} // namespace sarnik
