#pragma once

// The box inside the message dialog that reports saved files: up to six items
// that could not be saved, each with its reason, an optional line for the rest,
// and a framed line with the folder and, in bold, the file name. It is 400 px
// wide, exactly as high as its content, and takes no mouse input.

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace sarnik
{
class SaveResultBox : public juce::Component
{
public:
    /** Keeps the first six failures (name, reason); sizes itself. */
    SaveResultBox (std::vector<std::pair<juce::String, juce::String>> failures, const juce::String& prefix,
                   const juce::String& folder, const juce::String& fileName, const juce::String& moreText);
    ~SaveResultBox() override;

    static constexpr int maxFailures = 6;
    static constexpr int rowHeight = 26;

    const std::vector<std::pair<juce::String, juce::String>>& keptFailures() const noexcept { return failures; }
    int failuresHeight() const noexcept { return failuresH; }
    int pathHeight() const noexcept { return pathH; }

    /** The path line's text for the room left beside the file name: the first characters go,
        and "…" stands in front once any went. */
    static juce::String fittedPath (const juce::String& path, const juce::Font& font, float room);

    void paint (juce::Graphics& g) override;

private:
    std::vector<std::pair<juce::String, juce::String>> failures;
    juce::String prefix, folder, fileName, moreText;
    int failuresH = 0;
    int pathH = 0;
};
} // namespace sarnik
