#pragma once

// The gate between the format readers and the project reader: judges a
// DAWproject-form document element by element against the schema rules and
// builds, side by side, the checked tree that holds only what the reader
// understands. Clips, notes, markers and scenes that break the rules are
// dropped and counted instead of failing the document; content the reader
// cannot take over is dropped and named on the parent node; unknown attributes
// and (outside Transport) unknown children are dropped silently. Automation
// curves are judged by the automation curve check; an arrangement timed in
// seconds is rewritten to beats when the tempo is a single value.
//
// Error texts are English and name the element in angle brackets; the texts
// left on checked nodes are German. Nothing throws for bad input. The notes of
// a large document are checked on the analysis threads as well; the result is
// the same as that of a check on the calling thread alone.

#include "Core/Document/DawNode.h"
#include "Core/Document/DawSchemaRules.h"
#include "Core/Formats/XmlNode.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** Most error texts the result lists; one further entry says how many more there were. */
constexpr int maxListedDawErrors = 20;

/** Checks the project document (root Project) and, when given, the metadata
    document (root MetaData). When the result has errors, both trees are none;
    errorCount holds the real number of errors. The checked nodes take the
    project document's attribute storage over instead of copying it, so the
    document is left in a valid but unspecified state (element names and
    structure stay, attribute lists may be emptied, cut or reordered); the
    metadata document is only read. */
DawDocumentCheck validateDawProject (XmlNode&& projectRoot, const XmlNode* metadataRoot);

/** Checks one element and its subtree, taking its attribute storage over as
    validateDawProject does; none when it has no rule, or when it is a Clip,
    Note, Marker or Scene whose subtree broke the rules (its errors are then
    taken back and it counts as a part left out). */
std::optional<DawNode> checkDawElement (XmlNode&& element, DawCheckState& state);

/** The checked MetaData tree: Title, Artist, Genre and Comment with their texts;
    none when the root is not MetaData. Errors are appended to the list. */
std::optional<DawNode> checkDawMetadata (const XmlNode& metadataRoot, std::vector<std::string>& errors);

} // namespace sarnik
