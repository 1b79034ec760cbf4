/*
 * Turns raw tempo and denominator values into project fields, with the project itself as the
 * memory between events: a tempo already stored there turns later ones away. Each call either
 * writes the project or adds one finding, never both.
 */
#include "Core/Readers/FlStudio/FlpMeterTempo.h"

#include "Core/Formats/NumberText.h"

#include <cstdio>
#include <string>

namespace sarnik
{
namespace
{
std::string sixDecimals (double value)
{
    char text[64];
    std::snprintf (text, sizeof text, "%f", value);
    return text;
}
} // namespace

void checkFlTempo (std::uint8_t id, std::uint32_t value, FlpProject& project, std::vector<ImportFinding>& findings)
{
    // 0x9C with 128500 gives 128.5, 0x42 with 128 gives 128.
    const double bpm = id == 0x9C ? value / 1000.0 : (double)value;
    if (bpm < 10.0 || bpm > 522.0)
    {
        findings.push_back ({"tempo_unplausibel",
                             "Ereignis " + std::to_string (id) + " traegt " + std::to_string (value) + ", das sind " +
                                 sixDecimals (bpm) + " Schlaege je Minute; erlaubt sind 10 bis 522",
                             1});
        return;
    }
    const auto text = formatNumberText (bpm, false);
    if (!text.has_value())
    {
        findings.push_back ({"tempo_nicht_schreibbar", sixDecimals (bpm), 1});
        return;
    }
    // Tested last, so an implausible tempo neither blocks a later good one nor counts as a repeat.
    // A second plausible tempo is reported even when it equals the first.
    if (project.tempoText.has_value())
    {
        findings.push_back ({"tempo_mehrfach", "schon " + *project.tempoText + ", jetzt " + *text, 1});
        return;
    }
    project.tempoText = *text;
    project.tempo = bpm;
}

void checkFlMeter (std::uint32_t value, const FlpVersion& version, FlpProject& project,
                   std::vector<ImportFinding>& findings)
{
    // 4 reads the same both ways, since 16 / 4 is 4, so no version is needed.
    if (value == 4)
    {
        project.denominator = 4;
        return;
    }
    if (value == 1 || value == 2 || value == 8 || value == 16)
    {
        // The mirrored reading: 8 becomes 2, 1 becomes 16. Before version 12 both readings stay
        // possible, so the denominator is left unset.
        const auto other = (std::int32_t) (16 / value);
        if (version.major >= 12)
            project.denominator = other;
        else
            findings.push_back ({"taktart_nenner_mehrdeutig",
                                 "Wert " + std::to_string (value) + " in FL " + version.text +
                                     " heisst entweder Nenner " + std::to_string (value) + " oder Nenner " +
                                     std::to_string (other),
                                 1});
        return;
    }
    findings.push_back (
        {"taktart_nenner_unplausibel", "Wert " + std::to_string (value) + " ist keine Zweierpotenz von 1 bis 16", 1});
}

} // namespace sarnik
