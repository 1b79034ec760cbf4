#pragma once

// A display of its own for the window tests: an Xvfb server on a free display
// number, a client connection to look for windows by title, take their picture,
// send keys through the XTest extension and ask a window to close as a window
// manager would.

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <optional>
#include <set>

namespace sarnik::test
{
class X11Session
{
public:
    /** Starts Xvfb with one screen of the size; check isReady(). */
    X11Session (int width = 1280, int height = 800);
    ~X11Session();

    bool isReady() const { return display != nullptr; }
    /** ":N", for the DISPLAY of the program under test. */
    juce::String displayName() const { return name; }

    struct Window
    {
        unsigned long id = 0;
        juce::Rectangle<int> bounds;
        juce::String title;
    };

    /** The mapped top-level windows whose title is the text. */
    std::vector<Window> windowsTitled (const juce::String& title) const;

    /** Waits until a window of the title meets the test; none when the time runs out. */
    std::optional<Window> waitForWindow (const juce::String& title, const std::function<bool (const Window&)>& test,
                                         int timeoutMs) const;

    /** The window's picture as it is on the screen. */
    juce::Image capture (const Window& window) const;

    /** Gives the window the input focus and sends a key (an X keysym) with Ctrl when asked. */
    void sendKey (const Window& window, unsigned long keysym, bool ctrl) const;

    /** Asks the window to close (WM_DELETE_WINDOW). */
    void requestClose (const Window& window) const;

    /** From now on, notes every top-level window put on the screen and the sizes it takes. */
    void watchWindows() const;
    /** The windows put on the screen since watchWindows that took at least the size at some time. */
    int windowsMappedAtLeast (int width, int height) const;

    /** Moves the pointer to a point of the window without pressing a button. */
    void movePointer (const Window& window, juce::Point<int> point) const;

    /** Moves the pointer to a point of the window and clicks there. */
    void click (const Window& window, juce::Point<int> point, bool right = false) const;

    /** Presses the left button at a point of the window, moves to another in small steps, runs
        holding while the button is still down, and releases it there. */
    void dragMouse (const Window& window, juce::Point<int> from, juce::Point<int> to,
                    const std::function<void()>& holding) const;

    /** Two clicks in quick succession at a point of the window. */
    void doubleClick (const Window& window, juce::Point<int> point) const;

    /** Turns the wheel at a point of the window by the notches (positive away from the
        user), holding Ctrl when asked. */
    void wheel (const Window& window, juce::Point<int> point, int notches, bool ctrl) const;

    /** Types the text's lower-case letters, digits and blanks into the window with the focus. */
    void typeText (const Window& window, const juce::String& text) const;

    /** Drags the paths in from another program, as a file manager does, to a point of the
        window; runs hovering while the drag is over the window, then drops them or takes
        the drag away again. False when the window never answered the drag. */
    bool dragFiles (const Window& window, const juce::StringArray& paths, juce::Point<int> point, bool drop,
                    const std::function<void()>& hovering) const;

private:
    int serverPid = -1;
    juce::String name;
    void* display = nullptr;
    // Of the windows watched: the largest size each took, and those put on the screen.
    mutable std::map<unsigned long, juce::Point<int>> largestSizes;
    mutable std::set<unsigned long> mapped;
};

/** Writes the picture as a PNG under build/screenshots. */
juce::File saveScreenshot (const juce::Image& image, const juce::String& name);
} // namespace sarnik::test
