// The framework's X11 declarations come with its GUI module on request; the
// display connection is the framework's, so that every request here is ordered
// after the ones that made the window.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "Look/HiddenLookWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <set>

namespace juce
{
// Defined inside the framework and declared here by hand, so the signature must match the
// framework's. The result tells whether a message was dispatched.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace sarnik
{
namespace
{
// Xlib hands an error handler no context of the caller's, so the code passes through this one
// variable. A new trap resets it, so traps must not be nested.
int lastXError = 0;

int dropXError (::Display*, XErrorEvent*)
{
    return 0;
}

int recordXError (::Display*, XErrorEvent* event)
{
    lastXError = event != nullptr ? event->error_code : 1;
    return 0;
}

/** Collects the errors of the requests made while it lives instead of handing
    them to the framework's handler. */
class XErrorTrap
{
public:
    explicit XErrorTrap (::Display* display) : dpy (display)
    {
        // Errors of earlier requests arrive here, while the previous handler is still set, and are
        // not counted against this trap.
        XSync (dpy, False);
        lastXError = 0;
        previous = XSetErrorHandler (recordXError);
    }
    ~XErrorTrap()
    {
        // Waits for the replies to the last requests, whose errors would otherwise reach the
        // restored handler.
        XSync (dpy, False);
        XSetErrorHandler (previous);
    }
    bool failed()
    {
        // Requests are only queued, so an error is known after a round trip to the server. The
        // answer covers everything since the trap began: once true, it stays true.
        XSync (dpy, False);
        return lastXError != 0;
    }

private:
    ::Display* dpy;
    XErrorHandler previous = nullptr;
};

::Display* frameworkDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

bool hasComposite (::Display* dpy)
{
    // -1 until the server has been asked, then 0 or 1 for the rest of the process. Version 0.1
    // gives 0; 0.4 and 1.0 give 1.
    static int known = -1;
    if (known < 0)
    {
        int event = 0, error = 0, major = 0, minor = 2;
        // Naming the window's pixmap came with version 0.2.
        known = XCompositeQueryExtension (dpy, &event, &error) && XCompositeQueryVersion (dpy, &major, &minor)
                        && (major > 0 || minor >= 2)
                    ? 1
                    : 0;
    }
    return known == 1;
}

// The windows whose redirection succeeded; captureWindowImage() names a pixmap only for these and
// reads the others directly.
std::set<LookWindowHandle>& redirectedWindows()
{
    static std::set<LookWindowHandle> windows;
    return windows;
}

// Null when no component on the desktop owns the window any more; callers then leave it alone.
juce::ComponentPeer* peerOf (LookWindowHandle window)
{
    if (window == 0)
        return nullptr;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i);
            peer != nullptr && reinterpret_cast<LookWindowHandle> (peer->getNativeHandle()) == window)
            return peer;
    return nullptr;
}

// 0.0 stands for an unknown scale, when the peer or its display is not found.
double scaleOf (juce::ComponentPeer* peer)
{
    if (peer == nullptr)
        return 0.0;
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect (peer->getComponent().getScreenBounds());
    return display != nullptr ? display->scale : 0.0;
}

/** Keeps the window's whole tree in a pixmap of its own, whether on screen or not,
    and asks a compositing manager to show it at 1 of 255. */
void redirectAndFade (::Display* dpy, LookWindowHandle window)
{
    // Taken before the trap, so it is released after the trap's closing sync and no other thread's
    // request on this display falls in between.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XErrorTrap trap (dpy);
    if (hasComposite (dpy))
    {
        // Automatic redirection leaves the server to keep painting the window on the screen from
        // its pixmap.
        XCompositeRedirectWindow (dpy, window, CompositeRedirectAutomatic);
        if (!trap.failed())
            redirectedWindows().insert (window);
    }
    // Full opacity is 0xffffffff, so this is 0x01010101. It is a long because Xlib reads
    // properties of format 32 as an array of longs, whatever their size.
    const unsigned long opacity = 0xffffffffUL / 255;
    XChangeProperty (dpy, window, XInternAtom (dpy, "_NET_WM_WINDOW_OPACITY", False), XA_CARDINAL, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (&opacity), 1);
}

// The number of zero bits below the mask: 0xff00 gives 8. An empty mask gives 0, as the loop would
// not end on it.
int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Stretches a channel of any width to 0..255, rounded to nearest. With the mask 0xf800 the
// channel's highest value is 31, so 16 becomes (16 * 255 + 15) / 31 = 132 and 31 becomes 255. An
// empty mask would divide by zero.
std::uint32_t scaledChannel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const auto shift = shiftOf (mask);
    const auto most = mask >> shift;
    return static_cast<std::uint32_t> ((((pixel & mask) >> shift) * 255u + most / 2) / most);
}

juce::Image imageOf (XImage& captured)
{
    juce::Image picture (juce::Image::ARGB, captured.width, captured.height, false);
    const juce::Image::BitmapData to (picture, juce::Image::BitmapData::writeOnly);
    // This layout already matches the picture's pixels, so rows are copied whole; any other goes
    // through XGetPixel, which knows the image's depth and byte order.
    const bool plain = captured.bits_per_pixel == 32 && captured.byte_order == LSBFirst
                       && captured.red_mask == 0xff0000 && captured.green_mask == 0xff00 && captured.blue_mask == 0xff;
    for (int y = 0; y < captured.height; ++y)
    {
        auto* row = reinterpret_cast<std::uint32_t*> (to.getLinePointer (y));
        if (plain)
        {
            const auto* from = reinterpret_cast<const std::uint32_t*> (captured.data + y * captured.bytes_per_line);
            // The top byte is not covered by the colour masks, so it is set to opaque instead of
            // being taken as alpha.
            for (int x = 0; x < captured.width; ++x)
                row[x] = from[x] | 0xff000000u;
            continue;
        }
        for (int x = 0; x < captured.width; ++x)
        {
            const auto pixel = XGetPixel (&captured, x, y);
            row[x] = 0xff000000u | (scaledChannel (pixel, captured.red_mask) << 16)
                     | (scaledChannel (pixel, captured.green_mask) << 8) | scaledChannel (pixel, captured.blue_mask);
        }
    }
    return picture;
}
} // namespace

void ignoreX11Errors()
{
    // The handler is process-wide. An XErrorTrap puts back whichever was set when it began, so
    // this one holds again after each trap.
    XSetErrorHandler (dropXError);
}

juce::Rectangle<int> primaryUserArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return {0, 0, 1280, 800};
}

LookWindowHandle prepareHiddenWindow (juce::Component& editor, bool centred)
{
    const auto area = primaryUserArea();
    const auto topLeft = centred ? juce::Point<int> (area.getX() + area.getWidth() / 2 - editor.getWidth() / 2,
                                                     area.getY() + area.getHeight() / 2 - editor.getHeight() / 2)
                                 : juce::Point<int> (lookOffScreenPosition, lookOffScreenPosition);
    // Placed before it gets its window, so that the window is made at this position and does not
    // first appear elsewhere.
    editor.setTopLeftPosition (topLeft);
    // Temporary: no window manager moves it back onto a screen or gives it the focus.
    editor.addToDesktop (juce::ComponentPeer::windowIgnoresMouseClicks | juce::ComponentPeer::windowIgnoresKeyPresses
                         | juce::ComponentPeer::windowIsTemporary);
    auto* peer = editor.getPeer();
    if (peer == nullptr)
        return 0;
    const auto window = reinterpret_cast<LookWindowHandle> (peer->getNativeHandle());
    // Done while the window is still hidden, so that its first showing is already redirected and
    // faded.
    if (auto* dpy = frameworkDisplay(); dpy != nullptr && window != 0)
        redirectAndFade (dpy, window);
    editor.setVisible (true);
    return window;
}

void centreOnPrimaryMonitor (LookWindowHandle window)
{
    auto* peer = peerOf (window);
    if (peer == nullptr)
        return;
    auto& editor = peer->getComponent();
    const auto area = primaryUserArea();
    // An editor wider than the area sticks out evenly: 1480 on an area of 1280 from 0 starts at
    // -100.
    editor.setTopLeftPosition (area.getX() + (area.getWidth() - editor.getWidth()) / 2,
                               area.getY() + (area.getHeight() - editor.getHeight()) / 2);
}

void hideLookWindow (LookWindowHandle window)
{
    // The component stays on the desktop and keeps its peer, so the handle remains valid for a
    // later call.
    if (auto* peer = peerOf (window))
        peer->getComponent().setVisible (false);
}

LookSnapshot captureWindowImage (LookWindowHandle window)
{
    auto* dpy = frameworkDisplay();
    if (dpy == nullptr || window == 0)
        return {};
    const double scale = scaleOf (peerOf (window));
    XImage* captured = nullptr;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XErrorTrap trap (dpy);
        XWindowAttributes attributes {};
        // A window that is unmapped, or has an unmapped ancestor, has no contents to read.
        if (XGetWindowAttributes (dpy, window, &attributes) == 0 || trap.failed() || attributes.width <= 0
            || attributes.height <= 0 || attributes.map_state != IsViewable)
            return {};
        const auto width = static_cast<unsigned int> (attributes.width);
        const auto height = static_cast<unsigned int> (attributes.height);
        if (redirectedWindows().count (window) != 0)
        {
            // The pixmap is named afresh each time: a resize or a new mapping replaces it.
            const auto pixmap = XCompositeNameWindowPixmap (dpy, window);
            if (!trap.failed())
                captured = XGetImage (dpy, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
            // This frees only the name made above, not the window's contents. If the naming
            // failed, the error of this call lands in the trap too.
            XFreePixmap (dpy, pixmap);
        }
        else
        {
            // Without the extension only a window on screen can be read.
            captured = XGetImage (dpy, window, 0, 0, width, height, AllPlanes, ZPixmap);
        }
        // One error anywhere in the reading discards the image, so the caller gets either a whole
        // picture or the empty snapshot.
        if (trap.failed() && captured != nullptr)
        {
            XDestroyImage (captured);
            captured = nullptr;
        }
        // An image of a pixmap knows no visual: the window's tells where the colours lie.
        if (captured != nullptr && captured->red_mask == 0 && captured->green_mask == 0 && captured->blue_mask == 0
            && attributes.visual != nullptr)
        {
            // With empty masks scaledChannel() would return 0 for each channel and the picture
            // would be black.
            captured->red_mask = attributes.visual->red_mask;
            captured->green_mask = attributes.visual->green_mask;
            captured->blue_mask = attributes.visual->blue_mask;
        }
    }
    if (captured == nullptr)
        return {};
    // The image is in this process's memory by now, so it is converted after the display lock is
    // released.
    const auto picture = imageOf (*captured);
    XDestroyImage (captured);
    return snapshotOfImage (picture, scale);
}

void dispatchMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        // At most 100 messages go between two looks at the clock, so a steady flood cannot hold
        // the loop past its time for long. An empty queue ends the round early, and the sleep
        // keeps the wait from spinning. A time of 0 dispatches nothing.
        for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        juce::Thread::sleep (2);
    }
}
} // namespace sarnik
