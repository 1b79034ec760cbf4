#include "Core/Export/ClipProblemText.h"

#include <string_view>

namespace sarnik
{

std::string clipProblemText (const std::string& reason)
{
    const std::string_view code (reason);
    const auto startsWith = [&code] (std::string_view head) { return code.substr (0, head.size()) == head; };
    const auto endsWith = [&code] (std::string_view tail)
    { return code.size() >= tail.size() && code.substr (code.size() - tail.size()) == tail; };
    if (code == "nicht_unterstuetzt: Clip ohne duration und ohne playStop")
        return "The clip length cannot be determined";
    // An alias clip of a DAWproject file plays the content of another clip.
    if (startsWith ("nicht_unterstuetzt:") && code.find ("verweist auf anderen Inhalt") != std::string_view::npos)
        return "The clip plays the content of another clip, which the export does not follow";
    if (startsWith ("nicht_unterstuetzt:"))
        return "The clip's timing is not supported";
    if (code == "keine Analysezeile" || (startsWith ("Rechenweg ") && endsWith (" nicht vermerkt")))
        return "The clip has not been analysed";
    if (code == "keine_noten")
        return "The clip has no notes";
    // The library stores at most so many sounding notes of a clip ("mehr als 200000 klingende Noten").
    if (startsWith ("zu viele Noten") || (startsWith ("mehr als ") && endsWith (" klingende Noten")))
        return "The clip has too many notes";
    if (code == "leerer Anschlag, im Paket nicht darstellbar")
        return "A note of the clip has an empty velocity";
    if (code == "keine Analyse" || code == "nicht gerechnet")
        return "The clip has not been analysed";
    return "The clip's notes could not be read";
}

} // namespace sarnik
