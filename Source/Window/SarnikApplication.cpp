#include "Window/SarnikApplication.h"

#include "App/Shell/QuitSignals.h"
#include "App/Shell/SingleInstance.h"
#include "Window/JuceNativeChoosers.h"

#include <unistd.h>

namespace sarnik
{
namespace
{
void logLine (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

/** The folder choosers of one and the file-open choosers of another. */
class SplitChoosers : public NativeChoosers
{
public:
    SplitChoosers (std::shared_ptr<NativeChoosers> folderSide, std::shared_ptr<NativeChoosers> fileSide)
        : folders (std::move (folderSide)), files (std::move (fileSide))
    {
    }
    void chooseFolders (const juce::String& title, ChooserResult done) override { folders->chooseFolders (title, std::move (done)); }
    void chooseFoldersIn (const juce::String& title, const juce::File& startFolder, ChooserResult done) override
    {
        folders->chooseFoldersIn (title, startFolder, std::move (done));
    }
    void chooseFileToOpen (const juce::String& title, const juce::String& patterns, ChooserResult done) override
    {
        files->chooseFileToOpen (title, patterns, std::move (done));
    }
    void chooseFileToOpenIn (const juce::String& title, const juce::String& patterns, const juce::File& startFolder,
                             ChooserResult done) override
    {
        files->chooseFileToOpenIn (title, patterns, startFolder, std::move (done));
    }
    void chooseFileToSave (const juce::String& title, const juce::File& proposal, ChooserResult done) override
    {
        folders->chooseFileToSave (title, proposal, std::move (done));
    }
    void chooseFolderIn (const juce::String& title, const juce::File& startFolder, ChooserResult done) override
    {
        folders->chooseFolderIn (title, startFolder, std::move (done));
    }

private:
    std::shared_ptr<NativeChoosers> folders, files;
};

std::shared_ptr<NativeChoosers> scriptedChoosers (const juce::String& answer, const juce::File& dataFolder);

/** The system's choosers; with SARNIK_CHOOSER_ANSWER set (one path a line, a line "--"
    between successive answers), the folder chooser answers with those entries instead, and
    with SARNIK_FILE_CHOOSER_ANSWER the file chooser, as the window tests script them. */
std::shared_ptr<NativeChoosers> makeChoosers (const juce::File& dataFolder)
{
    const auto answer = juce::SystemStats::getEnvironmentVariable ("SARNIK_CHOOSER_ANSWER", {});
    const auto fileAnswer = juce::SystemStats::getEnvironmentVariable ("SARNIK_FILE_CHOOSER_ANSWER", {});
    auto folders = answer.isEmpty() ? std::make_shared<JuceNativeChoosers>() : scriptedChoosers (answer, dataFolder);
    if (fileAnswer.isEmpty())
        return folders;
    return std::make_shared<SplitChoosers> (folders, scriptedChoosers (fileAnswer, dataFolder));
}

std::shared_ptr<NativeChoosers> scriptedChoosers (const juce::String& answer, const juce::File& dataFolder)
{
    auto scripted = std::make_shared<RecordingPlatformShell> (dataFolder);
    juce::StringArray lines;
    lines.addLines (answer);
    lines.removeEmptyStrings();
    // A line "--" ends one answer and starts the next; the last answer repeats.
    std::vector<juce::Array<juce::File>> answers (1);
    for (const auto& line : lines)
    {
        if (line.trim() == "--")
            answers.emplace_back();
        else if (juce::File::isAbsolutePath (line))
            answers.back().add (juce::File (line));
    }
    for (int i = 0; i < 64; ++i)
        scripted->scriptChooser (answers[(size_t) juce::jmin (i, (int) answers.size() - 1)]);
    logLine ("Start | chooser scripted | " + juce::String (answers.front().size()) + " entries");
    return scripted;
}

/** The steps once the window shows, of which the tour and the library update belong to
    later builds; the update check comes last. */
void afterWindowAppeared (MainContent& content)
{
    content.maybeStartTour();
    content.connectLibraryUpdateControls();
    content.retryUnreadFolders();
    content.askUsageConsent();
    content.startAutomaticUpdateCheck();
}
} // namespace

SarnikApplication::SarnikApplication() : dataFolder (dataFolderPath()) {}

SarnikApplication::~SarnikApplication()
{
    mainWindow.reset();
    libraryStart.reset();
    library.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    runMarker.reset();
    if (juce::Logger::getCurrentLogger() == log.get())
        juce::Logger::setCurrentLogger (nullptr);
    log.reset();
}

void SarnikApplication::initialise (const juce::String&)
{
    log = std::make_unique<SarnikLog> (dataFolder);
    juce::Logger::setCurrentLogger (log.get());
    logLine ("Start | data folder " + dataFolder.getFullPathName());

    const auto reset = runPendingFactoryReset (dataFolder);
    if (reset.isNotEmpty())
        logLine ("Factory reset | " + reset);

    runMarker = std::make_unique<RunMarker> (dataFolder);
    lastRunUnclean = runMarker->existedBefore();
    if (lastRunUnclean)
        logLine ("Start | last run did not end cleanly");

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    shell = std::make_unique<LinuxPlatformShell> (dataFolder, makeChoosers (dataFolder));

    installQuitSignals ([this] { systemRequestedQuit(); }, [this] (int requester) { showRequested (requester); });
    // From here a second start is answered; one that came before had no window to see.
    SingleInstance::declareWindowAnswers();

    startTime = nowMs();
    library = std::make_unique<LibraryStore> (dataFolder);
    libraryStart = std::make_unique<LibraryStart> ([store = library.get()] { return store->open(); },
                                                   [this] (const juce::String& error) { onLibraryReady (error); }, 0.5);
    libraryStart->start();
}

void SarnikApplication::onLibraryReady (const juce::String& error)
{
    const auto elapsed = juce::String (juce::roundToInt (nowMs() - startTime));
    if (error.isEmpty())
        logLine ("Database | open | " + library->databaseFile().getFullPathName() + " | ms " + elapsed);
    else
        logLine ("Database | not open | " + error + " | ms " + elapsed);

    if (quitProtocol.libraryReady())
    {
        quitProtocol.requestQuit (quitState(), nowMs()) == QuitProtocol::Step::startPolling
            ? startTimer (QuitProtocol::pollMs)
            : quit();
        return;
    }

    const double windowStart = nowMs();
    mainWindow.reset();
    mainWindow = std::make_unique<MainWindow> (
        getApplicationName(), *library, *shell, lastRunUnclean, [this] { systemRequestedQuit(); }, afterWindowAppeared);
    logLine ("Start | window | ms " + juce::String (juce::roundToInt (nowMs() - windowStart)));
    answerShowRequests();
}

void SarnikApplication::showRequested (int requester)
{
    showRequesters.push_back (requester);
    if (mainWindow != nullptr)
        answerShowRequests();
}

void SarnikApplication::answerShowRequests()
{
    if (mainWindow == nullptr || showRequesters.empty())
        return;
    mainWindow->toFront (true);
    for (const int requester : showRequesters)
        SingleInstance::answerShowRequest (requester);
    logLine ("Start | window brought to the front for a second start");
    showRequesters.clear();
}

QuitProtocol::State SarnikApplication::quitState() const
{
    QuitProtocol::State state;
    state.startPending = libraryStart != nullptr && !libraryStart->isDelivered();
    auto* queue = library != nullptr ? library->writeQueue() : nullptr;
    state.writerBusy = queue != nullptr && queue->isBusy();
    return state;
}

void SarnikApplication::systemRequestedQuit()
{
    switch (quitProtocol.requestQuit (quitState(), nowMs()))
    {
    case QuitProtocol::Step::startPolling:
        logLine ("Quit | waiting for the writer");
        startTimer (QuitProtocol::pollMs);
        break;
    case QuitProtocol::Step::quitNow:
        quit();
        break;
    case QuitProtocol::Step::wait:
        break;
    }
}

void SarnikApplication::timerCallback()
{
    if (quitProtocol.poll (quitState(), nowMs()) == QuitProtocol::Step::quitNow)
    {
        stopTimer();
        quit();
    }
}

void SarnikApplication::endProcessNow (const juce::String& line)
{
    runMarker.reset();
    logLine (line);
    ::_exit (0);
}

void SarnikApplication::stopWriterOrExit()
{
    auto* queue = library != nullptr ? library->writeQueue() : nullptr;
    if (queue == nullptr)
        return;
    // Queued user data is written here; a thread that does not stop within the
    // writer's time limit is never ended by force. The process then ends without
    // freeing what the thread uses: SQLite's write-ahead log keeps the library whole.
    queue->stop();
    if (queue->isThreadRunning())
        endProcessNow ("Quit | process ends with writer thread left behind");
}

void SarnikApplication::shutdown()
{
    removeQuitSignals();
    stopTimer();

    mainWindow.reset();
    libraryStart.reset();

    if (scanThreadLeftBehind())
    {
        // The scan still runs and may still use the writer: the holder stays alive to
        // the end of the process, its writer stopped so that queued user data lands.
        if (auto* queue = library != nullptr ? library->writeQueue() : nullptr)
            queue->stop();
        endProcessNow ("Quit | process ends with scan thread left behind");
    }

    stopWriterOrExit();
    library.reset();
    runMarker.reset();

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Logger::setCurrentLogger (nullptr);
    log.reset();
}
} // namespace sarnik
