#pragma once

// The palette of Sarnik's one dark look: eighteen named ARGB roles.

#include <juce_graphics/juce_graphics.h>

namespace sarnik::palette
{
inline constexpr juce::uint32 background = 0xff17191c;
inline constexpr juce::uint32 panel = 0xff212429;
inline constexpr juce::uint32 panelLight = 0xff1a1d21;
inline constexpr juce::uint32 panelDark = 0xff121417;
inline constexpr juce::uint32 line = 0xff333840;
inline constexpr juce::uint32 lineHi = 0xff454b56;
inline constexpr juce::uint32 text = 0xffe6e8ea;
inline constexpr juce::uint32 textSoft = 0xffb4b9c0;
inline constexpr juce::uint32 textDim = 0xff8b9099;
inline constexpr juce::uint32 textFaint = 0xff6a7078;
inline constexpr juce::uint32 accent = 0xffff8c00;
inline constexpr juce::uint32 accentHi = 0xffffa12e;
inline constexpr juce::uint32 accentDark = 0xffa85c00;
inline constexpr juce::uint32 onAccent = 0xff1c1206;
inline constexpr juce::uint32 accentSoft = 0xff2a1f10;
inline constexpr juce::uint32 good = 0xff4caf50;
inline constexpr juce::uint32 warning = 0xffecd23c;
inline constexpr juce::uint32 error = 0xffe04040;

/** White at alpha 9 of 255: the hover veil of quiet controls. */
inline constexpr juce::uint32 hoverVeil = 0x09ffffff;

/** The alpha factor of a disabled control. */
inline constexpr float disabledAlpha = 0.38f;

inline juce::Colour colour (juce::uint32 argb)
{
    return juce::Colour (argb);
}
} // namespace sarnik::palette
