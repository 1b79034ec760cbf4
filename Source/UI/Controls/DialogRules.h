#pragma once

// The rules of the message dialog apart from its drawing: the typed
// confirmation word, when confirming is allowed, what Escape, Return and a click
// outside do, and the geometry of the box.

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace sarnik
{
namespace dialogRules
{
/** True when the word is empty, else when the text trimmed at both ends equals it exactly. */
bool wordMatches (const juce::String& text, const juce::String& word);

/** The flags of a dialog that its rules read. */
struct Flags
{
    bool hasCancel = false;
    bool escapeCancels = false;
    /** Return does not confirm: only a click on the confirm button does. */
    bool clickOnlyConfirms = false;
};

/** The result a key finishes the dialog with, none when the key is not used. */
enum class Key
{
    escape,
    returnKey,
    other
};
std::optional<int> resultForKey (const Flags& flags, Key key, bool confirmEnabled);

/** The result a click on a blocked component finishes the dialog with, none when ignored. */
std::optional<int> resultForClickOutside (const Flags& flags);

/** The box width: the dialog's own, or 440 below 1. */
int boxWidth (int askedWidth);

/** Heights measured from the texts, and what the box holds. */
struct Content
{
    int titleHeight = 26;
    int messageHeight = 0;
    int contentHeight = 0;
    bool hasContent = false;
    bool hasField = false;
    bool hasIcon = false;
    int confirmIdealWidth = 0;
    int cancelIdealWidth = 0;
    bool hasCancel = false;
};

/** The width the title is measured at: the box less 44, and less another 32 beside an icon. */
int titleTextWidth (int boxWidth, bool hasIcon);

/** The title row's height from the measured title: at least 26. */
int titleRowHeight (int measuredTitle);

struct Layout
{
    juce::Rectangle<int> box, title, message, content, label, field, confirm, cancel, icon;
};

/** The box centred in the dialog's bounds and its parts filled from the top; the buttons
    on the inner bottom edge. Nothing is given a negative size. */
Layout layoutBox (juce::Rectangle<int> bounds, int width, const Content& content);
} // namespace dialogRules
} // namespace sarnik
