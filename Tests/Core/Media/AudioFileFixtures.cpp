/*
 * Makes the audio fixtures from a table that gives each file name either a tool command line or a
 * function. A request takes the lock, then returns the file if it exists, repeats a remembered
 * failure, or makes source.wav first and builds the wanted file from it. Folder, failures and lock
 * are one static object shared by all callers in the process. Every tool, including soxi for the
 * comparison values, runs through runTool.
 */
#include "Core/Media/AudioFileFixtures.h"

#include "Support/TestSupport.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>

namespace sarnik::test
{
namespace
{
// Holds one of two ways to make a file. build stays empty for tool recipes, and makeFixture
// chooses by that.
struct Recipe
{
    using Build = std::function<bool (const juce::File& folder, const juce::File& out, std::string& failure)>;

    Recipe (std::vector<std::string> arguments) : command (std::move (arguments)) {}
    // The first argument is dropped; it only lets a table entry write {} where the tool arguments
    // would stand.
    Recipe (std::vector<std::string>, Build code) : build (std::move (code)) {}

    /** Tool arguments; "{src}" is the source sound, "{out}" the file made. */
    std::vector<std::string> command;
    /** A file made from another fixture in code instead of by a tool. */
    Build build;
};

// The key is also the name of the file made, so its extension tells sox the output format wherever
// no -t is given. An entry may use "{src}" freely, since source.wav is made before any other file.
const std::map<std::string, Recipe>& recipes()
{
    // The length of the source sound is tied to fixtureSourceFrames: 0.25 s x 44,100 = 11,025, so
    // change both together. The type wavpcm keeps sox from writing the extensible layout for 24
    // bits and more; the format tag test expects tag 1 for pcm24.wav.
    static const std::map<std::string, Recipe> table = {
        {"source.wav",
         {{"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-t", "wavpcm", "{out}", "synth", "0.25", "sine",
           "440"}}},
        {"pcm8.wav", {{"sox", "{src}", "-t", "wavpcm", "-b", "8", "{out}"}}},
        {"pcm16.wav", {{"sox", "{src}", "-t", "wavpcm", "-b", "16", "{out}"}}},
        {"pcm24.wav", {{"sox", "{src}", "-t", "wavpcm", "-b", "24", "{out}"}}},
        {"pcm32.wav", {{"sox", "{src}", "-t", "wavpcm", "-b", "32", "{out}"}}},
        {"float32.wav", {{"sox", "{src}", "-t", "wavpcm", "-e", "floating-point", "-b", "32", "{out}"}}},
        {"float64.wav", {{"sox", "{src}", "-t", "wavpcm", "-e", "floating-point", "-b", "64", "{out}"}}},
        // sox writes WAVE_FORMAT_EXTENSIBLE for more than two channels.
        {"extensible.wav", {{"sox", "{src}", "-c", "4", "-b", "24", "{out}"}}},
        {"aiff.aiff", {{"sox", "{src}", "{out}"}}},
        {"aifc.aifc", {{"sox", "{src}", "-t", "aifc", "{out}"}}},
        {"mulaw.wav", {{"sox", "{src}", "-e", "mu-law", "{out}"}}},
        {"msadpcm.wav", {{"sox", "{src}", "-e", "ms-adpcm", "{out}"}}},
        {"xing.mp3", {{"lame", "--quiet", "-V", "5", "{src}", "{out}"}}},
        {"info.mp3", {{"lame", "--quiet", "-b", "128", "{src}", "{out}"}}},
        {"noxing.mp3", {{"lame", "--quiet", "-t", "-b", "128", "{src}", "{out}"}}},
        {"flac.flac", {{"flac", "--silent", "-f", "{src}", "-o", "{out}"}}},
        {"vorbis.ogg", {{"oggenc", "--quiet", "{src}", "-o", "{out}"}}},
        {"trailing.wav",
         {{},
          [] (const juce::File& folder, const juce::File& out, std::string& failure)
          {
              // The source with a LIST chunk behind its data and the RIFF size fixed.
              juce::MemoryBlock bytes;
              if (! folder.getChildFile ("source.wav").loadFileAsData (bytes))
              {
                  failure = "source.wav unreadable";
                  return false;
              }
              // The chunk size 12 covers "INFO", "ISFT" and an empty 4-byte length; with its own
              // 8-byte header the chunk adds 20 bytes.
              const char list[] = {'L', 'I', 'S', 'T', 12, 0, 0, 0, 'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 0, 0, 0, 0};
              bytes.append (list, sizeof (list));
              // The RIFF size at offset 4 leaves out the first 8 bytes of the file, so it must be
              // computed after the append.
              const auto riffSize = (juce::uint32) (bytes.getSize() - 8);
              bytes.copyFrom (&riffSize, 4, 4);
              return out.replaceWithData (bytes.getData(), bytes.getSize());
          }}},
    };
    return table;
}

struct FixtureFolder
{
    TempFolder folder;
    std::mutex lock;
    // Reason by file name, so that a missing tool is not started again for every test that wants
    // the file.
    std::map<std::string, std::string> failures;
};

FixtureFolder& fixtureFolder()
{
    static FixtureFolder instance;
    return instance;
}

// The caller must hold the lock. The function calls itself for source.wav, and std::mutex cannot
// be locked twice by one thread, so locking belongs in audioFixture.
bool makeFixture (FixtureFolder& fixtures, const std::string& name, std::string& failure)
{
    const auto out = fixtures.folder.file (name);
    if (out.existsAsFile())
        return true;
    if (const auto known = fixtures.failures.find (name); known != fixtures.failures.end())
    {
        failure = known->second;
        return false;
    }

    const auto recipe = recipes().find (name);
    if (recipe == recipes().end())
    {
        failure = "no recipe for " + name;
        return false;
    }

    const bool needsSource = name != "source.wav";
    // If the source fails, its reason is passed on, and only source.wav is entered in failures.
    // Asking for flac.flac without sox therefore reports that source.wav could not be made.
    if (needsSource && ! makeFixture (fixtures, "source.wav", failure))
        return false;

    bool made = false;
    if (recipe->second.build != nullptr)
    {
        made = recipe->second.build (fixtures.folder.folder, out, failure);
    }
    else
    {
        juce::StringArray command;
        // A placeholder is replaced only when it is the whole argument. Each path stays an
        // argument of its own, so spaces in it need no quoting.
        for (const auto& part : recipe->second.command)
        {
            if (part == "{src}")
                command.add (fixtures.folder.file ("source.wav").getFullPathName());
            else if (part == "{out}")
                command.add (out.getFullPathName());
            else
                command.add (part);
        }
        std::string output;
        // Exit code 0 alone is not enough; the file must also be there.
        made = runTool (command, &output) && out.existsAsFile();
        if (! made)
            failure = "could not make " + name + " with " + command.joinIntoString (" ").toStdString() + ": " + output;
    }

    if (! made)
        fixtures.failures[name] = failure;
    return made;
}
} // namespace

bool isContinuousIntegration()
{
    const char* ci = std::getenv ("CI");
    // A CI variable that is set but empty counts as not set.
    return ci != nullptr && *ci != '\0';
}

bool runTool (const juce::StringArray& command, std::string* output)
{
    juce::ChildProcess process;
    // Error output is captured too, because it ends up in the failure text of the fixture.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        if (output != nullptr)
            *output = "the tool " + command[0].toStdString() + " is not installed";
        return false;
    }
    // Read before waiting: a tool that fills the pipe would block and never finish if nobody
    // emptied it.
    const auto text = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (60000))
    {
        process.kill();
        if (output != nullptr)
            *output = "timed out";
        return false;
    }
    if (output != nullptr)
        *output = text.toStdString();
    return process.getExitCode() == 0;
}

std::optional<juce::File> audioFixture (const std::string& name, std::string& failure)
{
    auto& fixtures = fixtureFolder();
    // Held while the tool runs, so a second thread asking for the same file waits and then finds
    // it made.
    std::lock_guard<std::mutex> guard (fixtures.lock);
    if (! makeFixture (fixtures, name, failure))
        return std::nullopt;
    return fixtures.folder.file (name);
}

std::optional<std::string> soxiValue (const juce::File& file, const char* option)
{
    std::string output;
    if (! runTool ({"soxi", option, file.getFullPathName()}, &output))
        return std::nullopt;
    // soxi ends its value with a newline; without the trim "11025\n" would not equal the header's
    // "11025".
    return juce::String (output).trim().toStdString();
}

} // namespace sarnik::test
