/*
 * Carries out the picture window's two buttons and remembers where the window and the saved files
 * went. wirePluginLookWindowActions ties the buttons to one picture file; copying ends at once
 * with a status text, while saving runs through a chooser that answers later in
 * finishSavePluginLookPicture, which may open another chooser before it writes. The state and the
 * settings are held by plain pointers across that wait and must outlive it, whereas the window is
 * held weakly and may go at any time.
 */
#include "UI/Views/PluginLook/PluginLookActions.h"

#include "App/Service/DownloadsFolder.h"
#include "Core/Platform/ClipboardImage.h"
#include "Core/Platform/SafeFileName.h"
#include "UI/Views/PluginLook/PluginLookRoad.h"

#include <juce_gui_basics/juce_gui_basics.h>


namespace sarnik
{
namespace
{
/** The file chooser of the framework, kept alive by the state until the next one. */
class NativeLookSaveChooser : public LookSaveChooser
{
public:
    void launch (const juce::String& title, const juce::File& suggested, const juce::String& pattern,
                 bool warnAboutOverwriting, std::function<void (const juce::File&)> answer) override
    {
        chooser = std::make_unique<juce::FileChooser> (title, suggested, pattern, true);
        auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
        if (warnAboutOverwriting)
            flags |= juce::FileBrowserComponent::warnAboutOverwriting;
        chooser->launchAsync (flags, [answer] (const juce::FileChooser& done) { answer (done.getResult()); });
    }

private:
    std::unique_ptr<juce::FileChooser> chooser;
};

/** Opens a new chooser on the suggested file; it replaces (and so deletes) the old one. */
void askWhereToSave (PluginLookState& state, SettingsStore& settings, const std::weak_ptr<PluginLookWindowPort>& window,
                     const juce::File& pictureFile, const juce::File& suggested)
{
    if (! state.makeChooser)
        return;
    state.chooser = state.makeChooser();
    if (state.chooser == nullptr)
        return;
    auto* owner = &state;
    auto* store = &settings;
    state.chooser->launch (TRANS ("Save as..."), suggested, "*.png", true,
                           [owner, store, window, pictureFile] (const juce::File& chosen) {
                               finishSavePluginLookPicture (*owner, *store, window, pictureFile, chosen);
                           });
}

/** The copy goes to a temporary file beside the target and then replaces it, so a
    failed copy leaves the old file as it was. */
bool replaceWithCopy (const juce::File& source, const juce::File& target)
{
    if (! source.existsAsFile() || target.isDirectory())
        return false;
    // The temporary sits in the target's folder, so the last step can be a move within it, and its
    // destructor deletes it on the early return below.
    juce::TemporaryFile temporary (target);
    if (! source.copyFileTo (temporary.getFile()) || ! temporary.getFile().existsAsFile())
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

std::vector<std::uint8_t> clipboardDibBytes (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    const auto argb = image.convertedToFormat (juce::Image::ARGB);
    // Filled row by row from the top: pixel (x, y) lands at index y * width + x, as 0xAARRGGBB.
    std::vector<std::uint32_t> pixels;
    pixels.reserve ((std::size_t) argb.getWidth() * (std::size_t) argb.getHeight());
    // getPixelAt gives the colour without premultiplied alpha.
    for (int y = 0; y < argb.getHeight(); ++y)
        for (int x = 0; x < argb.getWidth(); ++x)
            pixels.push_back (argb.getPixelAt (x, y).getARGB());
    return platform::packedDibBytes (argb.getWidth(), argb.getHeight(), pixels);
}

bool copyImageToClipboard (const juce::File& pictureFile, void* /*ownerWindow*/)
{
    if (! pictureFile.existsAsFile())
        return false;
    // Decoding comes first even though a PNG is passed on as raw bytes: it turns away files that
    // are no picture.
    const auto image = juce::ImageFileFormat::loadFrom (pictureFile);
    if (! image.isValid())
        return false;
    // This system's clipboard takes the picture as PNG: a PNG goes as it is, so
    // no colour is rounded on the way; any other picture is written as one.
    juce::MemoryBlock bytes;
    juce::PNGImageFormat format;
    if (pictureFile.loadFileAsData (bytes))
    {
        juce::MemoryInputStream in (bytes, false);
        if (format.canUnderstand (in))
            return platform::offerClipboardPng (bytes);
    }
    juce::MemoryOutputStream png;
    if (! format.writeImageToStream (image.convertedToFormat (juce::Image::ARGB), png))
        return false;
    return platform::offerClipboardPng (png.getMemoryBlock());
}

void copyPluginLookPicture (PluginLookWindowPort& window, const juce::File& pictureFile)
{
    const auto copied = copyImageToClipboard (pictureFile, window.nativeHandle());
    // The empty text on success wipes an earlier failure message.
    window.setStatusText (copied ? juce::String() : TRANS ("The picture could not be copied."));
}

void savePluginLookPicture (PluginLookState& state, SettingsStore& settings,
                            const std::shared_ptr<PluginLookWindowPort>& window, const juce::File& pictureFile,
                            const juce::String& title)
{
    const auto stored = settings.read ("plugin_look_folder");
    // A stored value that is empty, relative or no longer a folder falls through to the downloads
    // folder. juce::File expects an absolute path, hence the test before it is built.
    auto folder = stored.isNotEmpty() && juce::File::isAbsolutePath (stored) ? juce::File (stored) : juce::File();
    if (! folder.isDirectory())
        folder = downloadsFolder();
    const auto name = juce::String (safeFileName (title.toStdString(), "Plugin")) + ".png";
    askWhereToSave (state, settings, window, pictureFile, folder.getChildFile (name));
}

void finishSavePluginLookPicture (PluginLookState& state, SettingsStore& settings,
                                  const std::weak_ptr<PluginLookWindowPort>& window, const juce::File& pictureFile,
                                  const juce::File& chosen)
{
    // The answer may come after the window has gone, and a cancelled chooser answers with the
    // empty file; in both cases nothing is written, not even the folder setting.
    const auto shown = window.lock();
    if (chosen == juce::File() || shown == nullptr)
        return;
    auto target = chosen;
    if (! chosen.getFileExtension().equalsIgnoreCase (".png"))
    {
        // A typed look.jpg becomes look.png, whereas look.PNG is kept. If look.png exists, the
        // chooser opens again with that name, so its own overwrite warning covers the file really
        // replaced.
        target = chosen.withFileExtension (".png");
        // The chooser warned about the name the user typed, not about this one.
        if (target.exists())
        {
            askWhereToSave (state, settings, window, pictureFile, target);
            return;
        }
    }
    // Stored before the copy, so the folder is remembered even when the copy fails.
    settings.write ("plugin_look_folder", target.getParentDirectory().getFullPathName());
    const auto saved = replaceWithCopy (pictureFile, target);
    shown->setStatusText (saved ? juce::String() : TRANS ("The picture could not be saved."));
}

void storeLookWindowPosition (PluginLookState& state, SettingsStore& settings, juce::Point<int> position)
{
    // The state serves the next picture shown, while the setting keeps the place as text, x first,
    // such as 120,-40.
    state.rememberedPosition = position;
    settings.write ("plugin_look_window_pos", juce::String (position.x) + "," + juce::String (position.y));
}

void wirePluginLookWindowActions (const std::shared_ptr<PluginLookWindowPort>& window, PluginLookState& state,
                                  SettingsStore& settings, const juce::File& pictureFile, const juce::String& title)
{
    if (window == nullptr)
        return;
    // The callbacks live in the window itself, so a shared pointer here would keep it alive for
    // ever. Each one locks it for the length of the call. Wiring again for another picture
    // replaces both, so the buttons act on the file passed last.
    std::weak_ptr<PluginLookWindowPort> weak = window;
    auto* owner = &state;
    auto* store = &settings;
    window->onCopy = [weak, pictureFile] {
        if (auto shown = weak.lock())
            copyPluginLookPicture (*shown, pictureFile);
    };
    window->onSaveAs = [weak, owner, store, pictureFile, title] {
        if (auto shown = weak.lock())
            savePluginLookPicture (*owner, *store, shown, pictureFile, title);
    };
}

std::unique_ptr<LookSaveChooser> makeNativeLookSaveChooser()
{
    return std::make_unique<NativeLookSaveChooser>();
}

} // namespace sarnik
