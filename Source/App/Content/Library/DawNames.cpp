#include "App/Content/Library/DawNames.h"

namespace sarnik
{
juce::String dawDisplayName (const juce::String& key)
{
    static const char* const names[][2] = {
        {"acid", "ACID Pro"},           {"sonar", "Cakewalk Sonar"},       {"mixcraft", "Mixcraft"},
        {"tracktion", "Tracktion Waveform"}, {"audition", "Adobe Audition"}, {"renoise", "Renoise"},
        {"maschine", "Maschine"},       {"ableton", "Ableton Live"},       {"bitwig", "Bitwig Studio"},
        {"cubase", "Cubase"},           {"nuendo", "Nuendo"},             {"flstudio", "FL Studio"},
        {"garageband", "GarageBand"},   {"logic", "Logic Pro"},           {"mpc", "MPC"},
        {"digitalperformer", "Digital Performer"}, {"morningdaw", "MorningDAW"}, {"kcs", "Dr. T's KCS"},
        {"tracker", "Tracker"},         {"c64", "Commodore 64"},          {"luna", "LUNA"},
        {"protools", "Pro Tools"},      {"reaper", "REAPER"},             {"reason", "Reason"},
        {"studioone", "Studio One"},    {"dawproject", "DAWproject"},
    };
    for (const auto& entry : names)
        if (key == entry[0])
            return key == "reason" ? juce::String (entry[1]) : juce::translate (entry[1]);
    return key;
}
} // namespace sarnik
