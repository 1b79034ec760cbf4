#pragma once

// The project detail view of the library tab: a top bar with the back button,
// the project's head, the tab bar and one page per tab (arrangement, samples,
// MIDI clips, sessions, plugins, import notes, instruments). A pure view: the
// main content hands it a finished detail model and receives its events.

#include "App/ProjectDetail/ProjectDetails.h"
#include "App/Window/ArrangementView.h"
#include "App/Window/DetailRowsPage.h"
#include "App/Window/SamplesView.h"
#include "App/Window/ClipsView.h"
#include "App/Window/FindingsView.h"
#include "App/Window/InstrumentsView.h"
#include "App/Window/MasterStrip.h"
#include "App/Window/PluginsTabView.h"
#include "App/Window/SessionView.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SarnikTabBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace sarnik
{

class ProjectDetailView : public juce::Component
{
public:
    ProjectDetailView();
    ~ProjectDetailView() override;

    /** Shows the model; keeps the current tab when the project has it. */
    void showProject (std::shared_ptr<const ProjectDetails> details);
    /** A project that could not be read: only its name and the reason. */
    void showNameOnly (const juce::String& name, const juce::String& reason);
    /** The name while the project's data is read. */
    void showLoading (const juce::String& name);
    void setBackTitle (const juce::String& title);

    /** The tab id shown (0 arrangement, 1 samples, 2 MIDI, 3 sessions, 4 plugins, 5 import notes, 6 instruments). */
    int currentTabId() const;
    /** Switches to the tab with the id when the project has it; false otherwise. */
    bool showTab (int tabId);
    bool isLoading() const { return loading; }
    bool isUnreadable() const { return unreadable; }
    const ProjectDetails* details() const { return model.get(); }

    ArrangementView& arrangementView() { return arrangement; }
    SamplesView& samplesView() { return samples; }
    ClipsView& clipsPage() { return clips; }
    SessionView& sessionPage() { return session; }
    PluginsTabView& pluginsPage() { return plugins; }
    InstrumentsView& instrumentsPage() { return instruments; }
    FindingsView& notesPage() { return notes; }
    SarnikTabBar& tabs() { return tabBar; }
    SarnikButton& backButton() { return back; }
    MasterStrip& masterStrip() { return master; }

    std::function<void()> onBack;
    std::function<void (int)> onTabChanged;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void fillPages();
    void showPageOf (int tabId);
    juce::Component* pageOf (int tabId);

    std::shared_ptr<const ProjectDetails> model;
    std::vector<int> tabIds;
    int keptTabId = 0;
    juce::String name, facts, reason;
    bool loading = false;
    bool unreadable = false;

    SarnikButton back;
    SarnikTabBar tabBar;
    ArrangementView arrangement;
    SamplesView samples;
    ClipsView clips;
    InstrumentsView instruments;
    PluginsTabView plugins;
    SessionView session;
    FindingsView notes;
    MasterStrip master;
};

} // namespace sarnik
