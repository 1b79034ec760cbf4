#include "App/Shell/Workstations.h"

namespace sarnik
{
namespace
{
struct Workstation
{
    const char* id;
    const char* badge;
    juce::uint32 colour;
};

const Workstation workstations[] = {
    {"acid", "AC", 0xffe0457b},       {"sonar", "SO", 0xffd88b3e},    {"mixcraft", "MX", 0xff00c400},
    {"tracktion", "TW", 0xff2fb8c6},  {"audition", "AU", 0xff79b8ff}, {"renoise", "RN", 0xffd44b5e},
    {"maschine", "MA", 0xffc9a0ff},   {"ableton", "AL", 0xffe8eaed},  {"bitwig", "BW", 0xfff26a1b},
    {"cubase", "CB", 0xff2aa6c8},     {"nuendo", "NU", 0xff4f7a86},   {"flstudio", "FL", 0xfff2b633},
    {"reaper", "RE", 0xff6cc234},     {"logic", "LO", 0xff8e969f},    {"garageband", "GB", 0xffa8552a},
    {"dawproject", "DP", 0xff9aa3ad}, {"protools", "PT", 0xff9150ec}, {"studioone", "S1", 0xff3d63d6},
    {"reason", "RS", 0xffff5222},     {"mpc", "MP", 0xffd8262e},      {"digitalperformer", "DG", 0xffe29bbd},
    {"morningdaw", "MD", 0xffff9a76}, {"kcs", "KC", 0xffb5c23a},      {"tracker", "TK", 0xff3fd0b0},
    {"c64", "64", 0xffb38b5c},        {"luna", "LU", 0xff8fa8ff},
};

const Workstation* find (const juce::String& id)
{
    for (const auto& w : workstations)
        if (id == w.id)
            return &w;
    return nullptr;
}
} // namespace

juce::String dawBadgeText (const juce::String& workstationId)
{
    const auto* w = find (workstationId);
    return w != nullptr ? juce::String (w->badge) : juce::String();
}

juce::uint32 dawColour (const juce::String& workstationId)
{
    const auto* w = find (workstationId);
    return w != nullptr ? w->colour : 0u;
}

bool dawBadgeHasLightText (const juce::String& workstationId)
{
    for (const auto* id : {"garageband", "studioone", "protools", "bitwig", "nuendo", "mpc"})
        if (workstationId == id)
            return true;
    return false;
}
} // namespace sarnik
