/*
 * Runs as a small JUCE application that shows one message box and quits when it is closed. The
 * language is settled first, then the typeface and look, and only then is the text built and the
 * box opened.
 */
#include "Window/FolderInUseNotice.h"

#include "App/Shell/UiLanguage.h"
#include "Core/Database/AppConfig.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
juce::String folderInUseText (int holderProcessId)
{
    // The number goes in after the translation lookup, so each translation has to keep the token
    // PID; 4711 gives "(process 4711)". Zero or a negative id takes the text without a number.
    if (holderProcessId > 0)
        return TRANS ("Sarnik cannot start: its data folder is in use by another program (process PID). Start Sarnik "
                      "again once that program has ended.")
            .replace ("PID", juce::String (holderProcessId));
    return TRANS ("Sarnik cannot start: its data folder is in use by another program. Start Sarnik again once that "
                  "program has ended.");
}

FolderInUseNotice::FolderInUseNotice (juce::File folder, int holderProcessId)
    : dataFolder (std::move (folder)), holder (holderProcessId)
{
}

void FolderInUseNotice::initialise (const juce::String&)
{
    // The language the user chose, as the running program reads it; the system's without one.
    auto language = readSettingOf (dataFolder.getChildFile ("sarnik.db"), "language");
    if (language.isEmpty())
        language = "auto";
    // Must come before folderInUseText and TRANS below, which look up their texts in the language
    // set here.
    applyUiLanguage (language);
    useInterfaceTypefaceFor (currentUiLanguage());
    look = std::make_unique<SarnikLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (look.get());
    setApplicationReturnValue (exitCode);
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Sarnik",
                                            folderInUseText (holder) + "\n\n" + dataFolder.getFullPathName(),
                                            TRANS ("OK"), nullptr,
                                            juce::ModalCallbackFunction::create ([this] (int) { quit(); }));
}

void FolderInUseNotice::shutdown()
{
    // JUCE keeps only a plain pointer to the default look, so it is cleared before the object is
    // destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    look.reset();
}
} // namespace sarnik
