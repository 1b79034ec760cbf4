/*
 * Starts an X server for the session, connects to it and drives a program's windows there as a
 * user would. Callers first look a window up by title; the id and bounds they get back steer the
 * methods that capture, type, click, scroll and drag. Those bounds are a snapshot, and pointer
 * input is aimed by them, so a window that has since moved must be looked up again. All methods
 * share one connection and its event queue. Window counting needs watchWindows to run before the
 * windows of interest appear, and windowsMappedAtLeast then reads what has queued up.
 */
#include "Tests/Window/X11Session.h"

#include "Tests/Support/OwnDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sarnik::test
{
namespace
{
::Display* dpy (void* d)
{
    return static_cast<::Display*> (d);
}

// Tries both properties in order and returns the first text that is not empty, or an empty string
// when neither gives one.
juce::String windowTitle (::Display* d, ::Window w)
{
    // The framework sets WM_NAME as UTF-8 text; _NET_WM_NAME is read when a program sets it.
    for (const auto* property : {"_NET_WM_NAME", "WM_NAME"})
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A missing property also returns Success but leaves data null, so both are tested.
        // AnyPropertyType accepts plain and UTF-8 text alike, and the length of 1024 counts 32-bit
        // units, so at most 4096 bytes are read.
        if (XGetWindowProperty (d, w, XInternAtom (d, property, False), 0, 1024, False, AnyPropertyType, &type, &format,
                                &count, &after, &data) == Success &&
            data != nullptr)
        {
            const auto title = juce::String::fromUTF8 ((const char*)data, (int)count);
            XFree (data);
            if (title.isNotEmpty())
                return title;
        }
    }
    return {};
}

// Xlib's default handler ends the process on a protocol error. A window can vanish between being
// listed and being queried, so errors are swallowed here and callers rely on the return values of
// the X calls instead.
int ignoreErrors (::Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

X11Session::X11Session (int width, int height)
{
    // The handler is process-wide, so it covers other Xlib connections in the process too.
    XSetErrorHandler (ignoreErrors);
    // A width of 1280 and a height of 800 give "1280x800x24". The depth of 24 matches the three
    // 8-bit channels that capture unpacks.
    const auto screen = juce::String (width) + "x" + juce::String (height) + "x24";
    const auto started = startXvfb ({ "-screen", "0", screen.toStdString(), "-nolisten", "tcp" });
    if (started.pid <= 0)
        return;
    serverPid = (int) started.pid;
    name = ":" + juce::String (started.number);
    display = XOpenDisplay (name.toRawUTF8());
    // A window manager creates these atoms; the framework only looks them up, so
    // without them it would not know a request to close.
    if (display != nullptr)
        for (const auto* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_STATE",
                                  "WM_CHANGE_STATE", "_NET_WM_NAME", "UTF8_STRING" })
            XInternAtom (dpy (display), atom, False);
    // The server runs but cannot be reached, so it is stopped and reaped at once. Setting the pid
    // to -1 keeps the destructor from signalling a number that may belong to another process by
    // then.
    if (display == nullptr)
    {
        kill (serverPid, SIGTERM);
        waitpid (serverPid, nullptr, 0);
        serverPid = -1;
    }
}

X11Session::~X11Session()
{
    // The connection is closed while the server still lives; Xlib treats a lost server as a fatal
    // I/O error and would end the process.
    if (display != nullptr)
        XCloseDisplay (dpy (display));
    if (serverPid > 0)
    {
        kill (serverPid, SIGTERM);
        // Reaps the child, so that no zombie process stays behind for each session.
        waitpid (serverPid, nullptr, 0);
    }
}

// Looks only at the direct children of the root, where top-level windows sit as long as no window
// manager wraps them in frames. The title must match exactly. XQueryTree lists from bottom to top,
// so the lowest matching window comes first.
std::vector<X11Session::Window> X11Session::windowsTitled (const juce::String& title) const
{
    std::vector<Window> found;
    if (display == nullptr)
        return found;
    auto* d = dpy (display);
    ::Window root = DefaultRootWindow (d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree (d, root, &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        // The query fails when the window was destroyed after the listing; windows that exist but
        // are not mapped are passed over as well.
        if (!XGetWindowAttributes (d, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        const auto name = windowTitle (d, children[i]);
        if (name != title)
            continue;
        // Positions are relative to the parent, which is the root here, so they serve as screen
        // coordinates without translation.
        found.push_back ({children[i], {attributes.x, attributes.y, attributes.width, attributes.height}, name});
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

// Looks again every 50 ms and returns the first title match that passes the test; an empty test
// accepts any match. The loop checks its deadline last, so even a timeout of 0 gets one look.
std::optional<X11Session::Window> X11Session::waitForWindow (const juce::String& title,
                                                             const std::function<bool (const Window&)>& test,
                                                             int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    do
    {
        for (const auto& window : windowsTitled (title))
            if (!test || test (window))
                return window;
        juce::Thread::sleep (50);
    } while (juce::Time::getMillisecondCounter() < deadline);
    return std::nullopt;
}

juce::Image X11Session::capture (const Window& window) const
{
    if (display == nullptr)
        return {};
    auto* d = dpy (display);
    // Makes the server finish this connection's own requests first. It does not wait for the
    // program to repaint, so callers must allow time for that.
    XSync (d, False);
    // Where the window is now: a window may move after it is first seen mapped (centring).
    auto bounds = window.bounds;
    XWindowAttributes attributes;
    // An id of 0 stands for a plain screen area, and its bounds are used as given. They also serve
    // when the window can no longer be queried.
    if (window.id != 0 && XGetWindowAttributes (d, (::Window)window.id, &attributes))
        bounds = {attributes.x, attributes.y, attributes.width, attributes.height};
    // Reads from the root, so whatever lies over the window, such as a popup, is in the picture.
    // The rectangle must lie wholly on the screen: otherwise the server refuses it, and the result
    // is an empty image.
    auto* xi = XGetImage (d, DefaultRootWindow (d), bounds.getX(), bounds.getY(), (unsigned)bounds.getWidth(),
                          (unsigned)bounds.getHeight(), AllPlanes, ZPixmap);
    if (xi == nullptr)
        return {};
    juce::Image image (juce::Image::RGB, xi->width, xi->height, false);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < xi->height; ++y)
        for (int x = 0; x < xi->width; ++x)
        {
            // The pixel holds red, green and blue from high to low byte: 0x336699 splits into
            // 0x33, 0x66 and 0x99.
            const auto pixel = XGetPixel (xi, x, y);
            bitmap.setPixelColour (x, y,
                                   juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff),
                                                 (juce::uint8) ((pixel >> 8) & 0xff), (juce::uint8) (pixel & 0xff)));
        }
    XDestroyImage (xi);
    return image;
}

void X11Session::sendKey (const Window& window, unsigned long keysym, bool ctrl) const
{
    if (display == nullptr)
        return;
    auto* d = dpy (display);
    // Without a window manager nobody else raises or focuses the window, and faked keys go to
    // whichever window has the focus.
    XRaiseWindow (d, window.id);
    XSetInputFocus (d, window.id, RevertToParent, CurrentTime);
    XSync (d, False);
    // XSync proves only that the server has handled the focus change; the pause gives the program
    // time to react before the key arrives.
    juce::Thread::sleep (150);
    const auto control = XKeysymToKeycode (d, XK_Control_L);
    const auto code = XKeysymToKeycode (d, (KeySym)keysym);
    // Control goes down before the key and up after it, so the program sees the key with Ctrl
    // held. The server keeps key state between calls, so a missing release would alter all later
    // input.
    if (ctrl)
        XTestFakeKeyEvent (d, control, True, 0);
    XTestFakeKeyEvent (d, code, True, 0);
    XTestFakeKeyEvent (d, code, False, 0);
    if (ctrl)
        XTestFakeKeyEvent (d, control, False, 0);
    XSync (d, False);
}

// Sends the message a window manager sends when the user closes a window. The program decides what
// to do with it, and this returns without waiting for the window to go.
void X11Session::requestClose (const Window& window) const
{
    if (display == nullptr)
        return;
    auto* d = dpy (display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events it selected.
    XSendEvent (d, window.id, False, NoEventMask, &event);
    XSync (d, False);
}

void X11Session::watchWindows() const
{
    if (display == nullptr)
        return;
    auto* d = dpy (display);
    largestSizes.clear();
    mapped.clear();
    // Reports creation, resizing and mapping of the root's direct children from now on. The events
    // wait in the queue until windowsMappedAtLeast reads them.
    XSelectInput (d, DefaultRootWindow (d), SubstructureNotifyMask);
    XSync (d, False);
}

// Counts the distinct windows that were mapped since watchWindows and reached the given size,
// including those closed since. Results accumulate over calls, so a short-lived window is still
// counted later.
int X11Session::windowsMappedAtLeast (int width, int height) const
{
    if (display == nullptr)
        return 0;
    auto* d = dpy (display);
    // The round trip brings events already sent by the server into the queue; passing False keeps
    // them there for the loop below.
    XSync (d, False);
    const auto grow = [this] (unsigned long window, int w, int h)
    {
        // Width and height grow separately: a window that was 300x100 and then 200x400 is held as
        // 300x400.
        auto& largest = largestSizes[window];
        largest = { std::max (largest.x, w), std::max (largest.y, h) };
    };
    while (XPending (d) > 0)
    {
        XEvent event {};
        XNextEvent (d, &event);
        if (event.type == CreateNotify)
            grow (event.xcreatewindow.window, event.xcreatewindow.width, event.xcreatewindow.height);
        else if (event.type == ConfigureNotify)
            grow (event.xconfigure.window, event.xconfigure.width, event.xconfigure.height);
        else if (event.type == MapNotify)
            mapped.insert (event.xmap.window);
    }
    return (int) std::count_if (mapped.begin(), mapped.end(),
                                [&] (unsigned long window)
                                {
                                    const auto largest = largestSizes[window];
                                    return largest.x >= width && largest.y >= height;
                                });
}

void X11Session::movePointer (const Window& window, juce::Point<int> point) const
{
    if (display == nullptr)
        return;
    auto* d = dpy (display);
    // The point is relative to the window: with the window at (100, 50), the point (20, 30) lands
    // at (120, 80) on the screen. The -1 means the screen the pointer is on.
    XTestFakeMotionEvent (d, -1, window.bounds.getX() + point.x, window.bounds.getY() + point.y, 0);
    XSync (d, False);
}

void X11Session::click (const Window& window, juce::Point<int> point, bool right) const
{
    if (display == nullptr)
        return;
    auto* d = dpy (display);
    XRaiseWindow (d, window.id);
    XSetInputFocus (d, window.id, RevertToParent, CurrentTime);
    XTestFakeMotionEvent (d, -1, window.bounds.getX() + point.x, window.bounds.getY() + point.y, 0);
    XSync (d, False);
    // Lets the program handle the focus change and the pointer's arrival before the button goes
    // down.
    juce::Thread::sleep (100);
    // X numbers the left button 1 and the right button 3.
    const unsigned int button = right ? 3 : 1;
    XTestFakeButtonEvent (d, button, True, 0);
    XSync (d, False);
    // Held as a hand holds it: a popup menu polls the button state, and a press
    // and release between two polls is never seen as a click.
    juce::Thread::sleep (60);
    XTestFakeButtonEvent (d, button, False, 0);
    XSync (d, False);
}

void X11Session::dragMouse (const Window& window, juce::Point<int> from, juce::Point<int> to,
                            const std::function<void()>& holding) const
{
    if (display == nullptr)
        return;
    auto* d = dpy (display);
    XRaiseWindow (d, window.id);
    XSetInputFocus (d, window.id, RevertToParent, CurrentTime);
    const auto move = [&] (juce::Point<int> p)
    {
        XTestFakeMotionEvent (d, -1, window.bounds.getX() + p.x, window.bounds.getY() + p.y, 0);
        XSync (d, False);
    };
    move (from);
    juce::Thread::sleep (100);
    XTestFakeButtonEvent (d, 1, True, 0);
    XSync (d, False);
    juce::Thread::sleep (60);
    // Small steps, as a hand moves: a drag starts after a few pixels.
    constexpr int steps = 20;
    for (int i = 1; i <= steps; ++i)
    {
        // Multiplying before dividing makes the last step land exactly on the target. Over 50
        // pixels, step 1 moves 2 and step 20 moves the full 50; dividing first would stop at 40.
        move (from + (to - from) * i / steps);
        juce::Thread::sleep (20);
    }
    // Runs while the button is still down, so the caller can look at the program in mid-drag.
    if (holding)
        holding();
    XTestFakeButtonEvent (d, 1, False, 0);
    XSync (d, False);
}

void X11Session::doubleClick (const Window& window, juce::Point<int> point) const
{
    if (display == nullptr)
        return;
    click (window, point);
    auto* d = dpy (display);
    // The pointer stays put and the gap is short, so that the second press can pair with the first
    // as a double click.
    juce::Thread::sleep (60);
    XTestFakeButtonEvent (d, 1, True, 0);
    XTestFakeButtonEvent (d, 1, False, 0);
    XSync (d, False);
}

void X11Session::wheel (const Window& window, juce::Point<int> point, int notches, bool ctrl) const
{
    if (display == nullptr)
        return;
    auto* d = dpy (display);
    XRaiseWindow (d, window.id);
    XSetInputFocus (d, window.id, RevertToParent, CurrentTime);
    XTestFakeMotionEvent (d, -1, window.bounds.getX() + point.x, window.bounds.getY() + point.y, 0);
    XSync (d, False);
    juce::Thread::sleep (100);
    const auto control = XKeysymToKeycode (d, XK_Control_L);
    if (ctrl)
        XTestFakeKeyEvent (d, control, True, 0);
    // X reports the wheel as buttons, 4 for up and 5 for down, with one press and release per
    // notch. For example, -3 gives three clicks of button 5, and 0 sends none.
    const unsigned int button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs (notches); ++i)
    {
        XTestFakeButtonEvent (d, button, True, 0);
        XTestFakeButtonEvent (d, button, False, 0);
        XSync (d, False);
        juce::Thread::sleep (30);
    }
    if (ctrl)
        XTestFakeKeyEvent (d, control, False, 0);
    XSync (d, False);
}

void X11Session::typeText (const Window& window, const juce::String& text) const
{
    if (display == nullptr)
        return;
    auto* d = dpy (display);
    XSetInputFocus (d, window.id, RevertToParent, CurrentTime);
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        // For Latin-1 characters the keysym equals the character code, as with 'a', which is 0x61
        // in both, so the cast is the whole lookup.
        const KeySym sym = c == ' ' ? XK_space : (KeySym) c;
        const auto code = XKeysymToKeycode (d, sym);
        // A character that no key on the server's keyboard carries is left out, and typing goes on
        // with the next one.
        if (code == 0)
            continue;
        XTestFakeKeyEvent (d, code, True, 0);
        XTestFakeKeyEvent (d, code, False, 0);
        XSync (d, False);
        juce::Thread::sleep (30);
    }
}

// Plays the source side of the XDND protocol: enter, positions, then drop or leave, while serving
// the file list on request. The result is true only if each awaited reply came in time. What a
// status says is not examined, so a refusal counts as an answer too.
bool X11Session::dragFiles (const Window& window, const juce::StringArray& paths, juce::Point<int> point, bool drop,
                            const std::function<void()>& hovering) const
{
    if (display == nullptr)
        return false;
    auto* d = dpy (display);
    const auto atom = [d] (const char* name) { return XInternAtom (d, name, False); };
    const Atom selection = atom ("XdndSelection"), uriList = atom ("text/uri-list");
    // Never mapped; it exists to own the selection and to be the address for the program's
    // replies.
    const ::Window source = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner (d, selection, source, CurrentTime);
    juce::String uris;
    for (const auto& path : paths)
        uris << "file://" << path << "\r\n";

    const auto send = [&] (const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window.id;
        event.xclient.message_type = atom (type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) source;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent (d, window.id, False, NoEventMask, &event);
        XSync (d, False);
    };
    // Answers the program's request for the data and waits for a message of the type
    // (or, for an empty type, until the data was asked for once).
    bool dataServed = false;
    // Returns false once the time is up. Other events are read and dropped, including window
    // events that windowsMappedAtLeast would otherwise count.
    const auto serveUntil = [&] (const char* type, int timeoutMs)
    {
        const Atom wanted = atom (type);
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (XPending (d) == 0)
            {
                juce::Thread::sleep (10);
                continue;
            }
            XEvent event;
            XNextEvent (d, &event);
            if (event.type == SelectionRequest)
            {
                const auto& request = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                // None tells the requestor that its format is not supplied; it stays so for
                // everything but the file list.
                reply.xselection.property = None;
                if (request.target == uriList)
                {
                    // The data must be in place before the notification goes out, because the
                    // program reads the property on receiving it.
                    XChangeProperty (d, request.requestor, request.property, uriList, 8, PropModeReplace,
                                     (const unsigned char*) uris.toRawUTF8(), (int) uris.getNumBytesAsUTF8());
                    reply.xselection.property = request.property;
                }
                XSendEvent (d, request.requestor, False, NoEventMask, &reply);
                XSync (d, False);
                dataServed = dataServed || request.target == uriList;
                if (type[0] == 0)
                    return true;
            }
            else if (event.type == ClientMessage && event.xclient.message_type == wanted)
                return true;
        }
        return false;
    };

    // XDND packs screen coordinates into one value, x in the high 16 bits and y in the low: (120,
    // 80) becomes 7864400.
    const long position = ((long) (window.bounds.getX() + point.x) << 16) | (long) (window.bounds.getY() + point.y);
    // The high byte carries the protocol version, 3. The low bit is clear, meaning that the
    // offered types fit in this message; the list here has one.
    send ("XdndEnter", 3L << 24, (long) uriList, 0, 0);
    send ("XdndPosition", 0, position, CurrentTime, (long) atom ("XdndActionCopy"));
    bool answered = serveUntil ("XdndStatus", 15000);
    // The data is asked for after the first status, later on a busy machine, and a
    // request the server refuses is asked again at the next position: a few positions
    // after it was served let the drag show.
    if (!dataServed)
        serveUntil ("", 15000);
    for (int step = 1; step <= 4; ++step)
    {
        // No message of this type is expected, so the full 150 ms pass while data requests are
        // still answered. A plain sleep would leave them waiting.
        serveUntil ("__none__", 150);
        // Adding the step to the packed value raises y, so each position lies one pixel further
        // down than the last.
        send ("XdndPosition", 0, position + step, CurrentTime, (long) atom ("XdndActionCopy"));
        // The wait stands first in the condition so that it runs even after an earlier reply
        // failed to come; the other order would skip it and leave requests unserved.
        answered = serveUntil ("XdndStatus", 15000) && answered;
    }
    serveUntil ("__none__", 150);
    if (hovering)
        hovering();
    if (drop)
    {
        send ("XdndDrop", 0, CurrentTime, 0, 0);
        // The program may ask for the data again after the drop, so requests are served until it
        // reports that it is done. Only then may the source window go, since destroying it gives
        // up the selection.
        answered = serveUntil ("XdndFinished", 15000) && answered;
    }
    else
        send ("XdndLeave", 0, 0, 0, 0);
    XDestroyWindow (d, source);
    XSync (d, False);
    return answered;
}

// Writes the image as a PNG and returns its path, also when the file could not be opened, so the
// path alone does not prove that a picture was saved.
juce::File saveScreenshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (SARNIK_SCREENSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so an older picture of the same name has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
} // namespace sarnik::test
