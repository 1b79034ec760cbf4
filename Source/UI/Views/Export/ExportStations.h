#pragma once

// The five steps of a project-file export as stations: rows with icons, texts
// and small bars (full mode) or five columns (compact mode). The active step
// animates while it can be seen; the strip only shows what it is handed.

#include "App/Export/ExportViewRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace sarnik
{
class ExportStations : public juce::Component, private juce::Timer
{
public:
    enum Mode
    {
        full = 0,
        compact = 1,
    };
    static constexpr int rowHeight = 35;
    static constexpr int fullHeight = 5 * rowHeight;

    explicit ExportStations (int mode);
    ~ExportStations() override;

    std::function<void()> onTick;

    void setStations (const ExportStationArray& stations, int current);
    /** The panel's own main bar, with this strip's moving highlight. */
    void paintProgressBar (juce::Graphics& g, juce::Rectangle<float> area, double progress) const;

    /** The elapsed times: the new index against the last one seen, at the millisecond time now. */
    void recordTimes (ExportStationArray& stations, int current, juce::uint32 now);
    /** The strip's clock; tests set their own. */
    std::function<juce::uint32()> clock;

    const ExportStationArray& shownStations() const { return stations; }
    int currentIndex() const { return current; }
    const std::array<juce::String, 5>& elapsedTexts() const { return elapsed; }
    bool isAnimating() const { return isTimerRunning(); }
    float highlightPhase() const { return highlight; }

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The icon of a station state in a square. */
    static void drawStationIcon (juce::Graphics& g, juce::Rectangle<float> square, int state, float phase);

private:
    void timerCallback() override;
    void updateTimer();
    void paintRows (juce::Graphics& g);
    void paintColumns (juce::Graphics& g);
    void paintStationBar (juce::Graphics& g, juce::Rectangle<float> area, const ExportStation& station) const;

    const int mode;
    ExportStationArray stations;
    int current = -1;
    float iconPhase = 0.0f;
    float slide = 0.0f;
    float highlight = 0.0f;
    std::array<juce::String, 5> elapsed;
    int lastSeen = -1;
    juce::uint32 seenAt = 0;
};
} // namespace sarnik
