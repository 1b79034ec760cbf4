#pragma once

// The cue markers of a Bitwig arrangement as "Marker" elements, and the clip
// launcher as "Scene" elements whose slots hold the clips each track keeps in
// that scene, matched by position: the i-th slot of every track belongs to the
// i-th scene.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Bitwig/BitwigAudioClips.h"
#include "Core/Readers/Bitwig/BitwigTracks.h"

#include <vector>

namespace sarnik
{

std::vector<XmlNode> convertBitwigCueMarkers (const BwObjectTable& table, const BwObject* trackGroup,
                                              const BwObject* transport, std::vector<ImportFinding>& findings);

std::vector<XmlNode> convertBitwigClipLauncher (const BwObjectTable& table, const BwObject* trackGroup,
                                                const std::vector<BitwigTrackEntry>& tracks,
                                                BitwigAudioContext& context, std::vector<ImportFinding>& findings);

} // namespace sarnik
