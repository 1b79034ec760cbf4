#pragma once

// Two boxed lists side by side under the usage question: on the left what is
// shared, each item with a green tick, on the right what is never shared, each
// with a grey cross. It takes its height from its width.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sarnik
{
struct ConsentList
{
    juce::String heading;
    juce::StringArray items;
};

class ConsentLists : public juce::Component
{
public:
    ConsentLists (ConsentList shared, ConsentList never);

    /** The taller column's height when the component is this wide. */
    int preferredHeight (int width) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The lists of the usage question, translated. */
    static std::shared_ptr<ConsentLists> usageLists();

private:
    ConsentList sharedList;
    ConsentList neverList;
};
} // namespace sarnik
