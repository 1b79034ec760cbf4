#include "Core/Analysis/ImportAnalysis.h"

namespace sarnik
{

void analyseImportedProject (Project& project, [[maybe_unused]] const DawNode& projectNode,
                             [[maybe_unused]] const std::vector<ClipLocator>& clipLocators,
                             [[maybe_unused]] std::string& findings, [[maybe_unused]] bool& firstFinding)
{
    // No clip is analysed yet: every outer clip gets a record whose values all
    // carry the reason "nicht gerechnet", and no calculation is recorded, so
    // nothing counts as computed.
    project.clipAnalyses.clear();
    project.clipAnalyses.resize (project.clips.size());
}

} // namespace sarnik
