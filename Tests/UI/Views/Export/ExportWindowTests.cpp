// The export panel without drawing: how it opens on the remembered target,
// its scope cards, the states its status drives, the tempo section and when
// "Export" waits for the start-tempo switch, the scale that fits it into the
// main content, and a layout table over sizes, states and targets in which
// every visible child lies inside the card and no two overlap.

#include "UI/Views/Export/ExportWindow.h"

#include "App/Shell/UiLanguage.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "Tests/UI/ViewShots.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Records what the panel tells, by callback. An options entry holds the target id, the copy choice
// and the start-tempo choice, in that order. The string list keeps the sequence of closing and
// cancel, which two counters could not show.
struct Heard
{
    std::vector<int> chosen, changed, scopes;
    std::vector<std::tuple<int, bool, bool>> options;
    int exports = 0, stops = 0, closing = 0, cancels = 0;
    juce::StringArray order;
};

// The callbacks keep a reference to the record, so it must stay at the same address for as long as
// the panel may call them.
void listen (ExportWindow& panel, Heard& heard)
{
    panel.onTargetChosen = [&heard] (int id) { heard.chosen.push_back (id); };
    panel.onTargetChanged = [&heard] (int id) { heard.changed.push_back (id); };
    panel.onOptionsChanged = [&heard] (int id, bool copy, bool tempo) { heard.options.emplace_back (id, copy, tempo); };
    panel.onScopeChosen = [&heard] (int i) { heard.scopes.push_back (i); };
    panel.onExport = [&heard] { ++heard.exports; };
    panel.onStop = [&heard] { ++heard.stops; };
    panel.onClosing = [&heard]
    {
        ++heard.closing;
        heard.order.add ("closing");
    };
    panel.onCancel = [&heard]
    {
        ++heard.cancels;
        heard.order.add ("cancel");
    };
}

// The parent is declared before the panel and is therefore destroyed after it, so the panel can
// still take itself out of a living parent.
struct Fixture
{
    juce::Component parent;
    ExportWindow panel;
    Heard heard;

    explicit Fixture (int width = 1200, int height = 1000)
    {
        parent.setSize (width, height);
        // Adds the panel hidden; setProjects() is what shows it.
        parent.addChildComponent (panel);
        // Listening starts before open(), so the callbacks sent while the panel opens are recorded
        // too.
        listen (panel, heard);
    }

    void open (const juce::StringArray& scopes = { "This project", "All projects" }, bool tempoChanges = false,
               bool tempoKnown = false, const juce::String& remembered = {})
    {
        // Must be set before setProjects(), which picks the opening target from it.
        panel.rememberedTarget = remembered;
        panel.setProjects (&parent, scopes, 0, "/tmp/out", tempoChanges, tempoKnown, { 1, 7 }, "Subtitle");
    }
};

// Rectangles that merely touch do not count: (0, 0, 10, 10) and (10, 0, 10, 10) meet in an area of
// width 0, so neighbours may share an edge.
bool overlap (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const auto both = a.getIntersection (b);
    return both.getWidth() > 0 && both.getHeight() > 0;
}
} // namespace

// Opening tells the target through onTargetChanged and onOptionsChanged but not through
// onTargetChosen, which is kept for a user's own choice. Otherwise opening alone would count as
// choosing.
TEST (ExportWindow, OpensOnTheRememberedTargetWithoutCallingItChosen)
{
    // The remembered name has to match exactly. An empty name, the unknown "Cubase" and the
    // lower-case "reaper" all fall back to target 0.
    struct Case
    {
        const char* remembered;
        int target;
    } cases[] = { { "REAPER", 2 }, { "", 0 }, { "Cubase", 0 }, { "reaper", 0 }, { "DAWproject", 5 } };
    for (const auto& c : cases)
    {
        Fixture f;
        f.open ({ "This project" }, false, false, c.remembered);
        EXPECT_EQ (f.panel.targetId, c.target) << c.remembered;
        EXPECT_EQ (f.panel.tiles().selectedTile(), c.target) << c.remembered;
        EXPECT_TRUE (f.heard.chosen.empty()) << c.remembered;
        ASSERT_FALSE (f.heard.changed.empty()) << c.remembered;
        // The last entry is compared, since opening may tell the target more than once.
        EXPECT_EQ (f.heard.changed.back(), c.target);
        ASSERT_FALSE (f.heard.options.empty()) << c.remembered;
        EXPECT_EQ (std::get<0> (f.heard.options.back()), c.target);
        EXPECT_TRUE (f.panel.isVisible());
    }
    Fixture f;
    f.open();
    // A tile picked by hand does reach onTargetChosen, which shows that the empty lists above are
    // no wiring mistake.
    f.panel.tiles().selectTile (1);
    EXPECT_EQ (f.heard.chosen, std::vector<int> { 1 });
}

// A pending target beats the remembered one for a single opening and is then used up.
TEST (ExportWindow, APendingTargetIsTakenOnceInsteadOfTheRememberedOne)
{
    Fixture f;
    // Has to come before the opening, because that is when it is taken.
    f.panel.setPendingTarget (1);
    f.open ({ "This project" }, false, false, "REAPER");
    EXPECT_EQ (f.panel.targetId, 1) << "a sound used in a new project opens on Ableton Live";
    EXPECT_TRUE (f.heard.chosen.empty());
    // The same call with nothing pending: the remembered "REAPER" gives target 2 again.
    f.open ({ "This project" }, false, false, "REAPER");
    EXPECT_EQ (f.panel.targetId, 2) << "the next opening takes the remembered target again";
}

// The panel has four cards but may get more scopes than that. The selected index is brought into
// range against the scope list, not against the cards.
TEST (ExportWindow, ScopeCardsAndTheirDescriptions)
{
    Fixture f;
    // With no scopes at all, index 3 must not be used to look one up. The label falls back to "All
    // projects" and the cards stay hidden.
    f.panel.setProjects (&f.parent, {}, 3, {}, false, false, {}, {});
    EXPECT_EQ (f.panel.scopeLabelText(), "All projects");
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (f.panel.scopeCard (i).isVisible()) << i;

    // Index 9 is past the end of five scopes and becomes 4, the last one, although that scope has
    // no card.
    f.panel.setProjects (&f.parent, { "A", "B", "C", "D", "E" }, 9, {}, false, false, { 1, 7, 2, 0, 9 }, {});
    EXPECT_EQ (f.panel.selectedScope(), 4);
    // A count is written only from two projects up: 1 and 0 give an empty description, 7 and 2
    // give "7 projects" and "2 projects".
    const char* descriptions[] = { "", "7 projects", "2 projects", "" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (f.panel.scopeCard (i).isVisible()) << i;
        EXPECT_EQ (f.panel.scopeCard (i).description, juce::String (descriptions[i])) << i;
    }
    // Neither index may reach the listener: 4 is the scope already selected and -1 is no scope.
    f.panel.chooseScope (4);
    f.panel.chooseScope (-1);
    EXPECT_TRUE (f.heard.scopes.empty());
    // Runs the card's handler as a click would. The choice is told once and the selection mark
    // moves to that card.
    f.panel.scopeCard (1).onClick();
    EXPECT_EQ (f.heard.scopes, std::vector<int> { 1 });
    EXPECT_TRUE (f.panel.scopeCard (1).selected);
    EXPECT_FALSE (f.panel.scopeCard (0).selected);
}

// The status text and the finished flag decide the state together: a text without the flag means
// running, the flag means finished even with an empty text, and neither means the panel is waiting
// for a choice.
TEST (ExportWindow, StatusDrivesTheState)
{
    // The first three fields go in and the other four are expected. Progress is limited to 0 to 1,
    // so 1.7 shows as 1.0 and -3.0 as 0.0.
    struct Step
    {
        const char* text;
        double progress;
        bool finished;
        bool running, isFinished;
        const char* button;
        double shown;
    } steps[] = {
        { "Preparing export", 0.0, false, true, false, "Export", 0.0 },
        { "Exporting", 1.7, false, true, false, "Export", 1.0 },
        { "Exporting", -3.0, false, true, false, "Export", 0.0 },
        { "", 0.5, false, false, false, "Export", 0.5 },
        { "Done", 1.0, true, false, true, "Done", 1.0 },
        { "", 0.0, true, false, true, "Done", 0.0 },
    };
    // One panel goes through all the steps, so each step also checks that the state before it is
    // left properly. The fourth one, for example, has to end the running state.
    Fixture f;
    f.open();
    for (const auto& step : steps)
    {
        f.panel.setStatusDetail (step.text, step.progress, step.finished, "detail");
        EXPECT_EQ (f.panel.isRunning(), step.running) << step.text << step.progress;
        EXPECT_EQ (f.panel.isFinished(), step.isFinished) << step.text;
        EXPECT_EQ (f.panel.exportButton().getButtonText(), juce::String (step.button)) << step.text;
        EXPECT_DOUBLE_EQ (f.panel.progressValue(), step.shown) << step.text;
        // Stop shows while running and Cancel while choosing. A finished export shows neither, as
        // its main button then reads "Done".
        EXPECT_EQ (f.panel.stopButton().isVisible(), step.running) << step.text;
        EXPECT_EQ (f.panel.cancelButton().isVisible(), !step.running && !step.isFinished) << step.text;
    }
    // NaN fails every comparison, so a limit made of comparisons alone could let it through to the
    // progress bar. It has to come out as 0.
    f.panel.setStatusDetail ("x", std::nan (""), false, {});
    EXPECT_DOUBLE_EQ (f.panel.progressValue(), 0.0);
}

// The keys and buttons depend on the state: a running export can be stopped but not closed with
// Escape, while the report can be closed with it.
TEST (ExportWindow, ButtonsAndEscape)
{
    Fixture f;
    f.open();
    f.panel.exportButton().onClick();
    EXPECT_EQ (f.heard.exports, 1);
    f.panel.setStatus ("Exporting", 0.3, false);
    f.panel.stopButton().onClick();
    // While an export runs, the export button acts as a second stop button. It raises the stops to
    // 2 and must not start another export.
    f.panel.exportButton().onClick();
    EXPECT_EQ (f.heard.stops, 2);
    EXPECT_EQ (f.heard.exports, 1);
    // Escape is taken during a run, so it goes no further, but it neither cancels nor hides the
    // panel.
    EXPECT_TRUE (f.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (f.heard.cancels, 0);
    EXPECT_TRUE (f.panel.isVisible());
    EXPECT_TRUE (f.panel.keyPressed (juce::KeyPress ('a')));

    // Showing the report ends the running state, and that is why the same Escape key closes the
    // panel a few lines below.
    f.panel.showReport ({});
    EXPECT_FALSE (f.panel.exportButton().isVisible());
    EXPECT_TRUE (f.panel.reportView().isVisible());
    EXPECT_TRUE (f.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (f.panel.isVisible());
    // The closing call comes before the cancel call, so a listener can still read the panel's
    // state before the cancel is handled.
    EXPECT_EQ (f.heard.order.joinIntoString (","), "closing,cancel");
}

// Export waits only when three things meet: a workstation target, a project with tempo changes,
// and changes that are not known. The rows vary these one at a time.
TEST (ExportWindow, TheTempoSectionAndWhenExportWaits)
{
    struct Case
    {
        const char* what;
        int target;
        bool tempoChanges, tempoKnown;
        bool tempoSection, enabledBefore;
    } cases[] = {
        { "workstation, unknown changes", 1, true, false, true, false },
        { "workstation, known changes", 1, true, true, false, true },
        { "workstation, no changes", 2, false, false, false, true },
        { "MIDI and audio, unknown changes", 0, true, false, false, true },
    };
    for (const auto& c : cases)
    {
        Fixture f;
        f.open ({ "This project" }, c.tempoChanges, c.tempoKnown);
        // The target is picked after opening, so the sections and the button must be worked out
        // again on a change of tile.
        f.panel.tiles().selectTile (c.target);
        const auto sections = f.panel.listedSections();
        // Section id 3 is the tempo section. Its place in the list varies with the target, so it
        // is searched for.
        const bool hasTempo = std::find (sections.begin(), sections.end(), 3) != sections.end();
        EXPECT_EQ (hasTempo, c.tempoSection) << c.what;
        EXPECT_EQ (f.panel.exportButton().isEnabled(), c.enabledBefore) << c.what;
        if (!c.tempoSection)
            continue;
        // The tempo badge warns and the badges after it count on.
        const auto at = (size_t) (std::find (sections.begin(), sections.end(), 3) - sections.begin());
        // Badges are addressed by place but numbered from one. If the tempo section is at place 2,
        // the badge after it, at place 3, reads 4.
        EXPECT_TRUE (f.panel.stepBadge ((int) at).warning) << c.what;
        EXPECT_EQ (f.panel.stepBadge ((int) at + 1).number, (int) at + 2) << c.what;
        EXPECT_TRUE (f.panel.startTempoSwitch().isVisible()) << c.what;
        // As a click does: the switch turns on and tells.
        f.panel.startTempoSwitch().setOn (true, false);
        f.panel.startTempoSwitch().onToggle (true);
        EXPECT_TRUE (f.panel.startTempoSwitch().isOn()) << c.what;
        // The tempo choice is the third value of an options entry. It has to reach the listener,
        // and it is also what lets the export go ahead.
        EXPECT_TRUE (std::get<2> (f.heard.options.back())) << c.what;
        EXPECT_TRUE (f.panel.exportButton().isEnabled()) << c.what;
    }
}

// With several projects nobody can tell in advance which of them change tempo, so the section is
// offered for the workstation targets but does not hold the export back.
TEST (ExportWindow, SeveralProjectsOfferTheStartTempoWithoutWaitingForIt)
{
    Fixture f;
    f.open();
    // Replaces the single-project data from open() with seven projects, while the panel is already
    // showing.
    f.panel.setSingleProject ("All projects", 7, false, false);
    for (const int target : { 1, 2, 5 })
    {
        f.panel.tiles().selectTile (target);
        const auto sections = f.panel.listedSections();
        const auto at = std::find (sections.begin(), sections.end(), 3);
        // Checked with an assert because the place is used as a badge index right after, and a
        // missing section would give an index past the end.
        ASSERT_NE (at, sections.end()) << target;
        // A choice, not a warning: the export does not wait for it.
        EXPECT_FALSE (f.panel.stepBadge ((int) (at - sections.begin())).warning) << target;
        EXPECT_TRUE (f.panel.exportButton().isEnabled()) << target;
        EXPECT_TRUE (f.panel.startTempoSwitch().isVisible()) << target;
    }
    f.panel.startTempoSwitch().setOn (true, false);
    f.panel.startTempoSwitch().onToggle (true);
    EXPECT_TRUE (std::get<2> (f.heard.options.back()));

    // MIDI and audio files have no tempo choice, and one project only has it for unknown changes.
    f.panel.tiles().selectTile (0);
    // The full list is compared here: target 0 has section 5 and no tempo section, even with seven
    // projects.
    EXPECT_EQ (f.panel.listedSections(), (std::vector<int> { 0, 1, 5, 6 }));
    // Back to one project whose tempo changes are known, so there is nothing left to ask and
    // section 3 must disappear.
    f.panel.setSingleProject ("This project", 1, true, true);
    f.panel.tiles().selectTile (2);
    const auto one = f.panel.listedSections();
    EXPECT_EQ (std::find (one.begin(), one.end(), 3), one.end());
}

// The panel has to take the keys it does not use itself, since JUCE passes an unused key on to the
// parent, and the view there would act on it.
TEST (ExportWindow, KeysStayInThePanelWhileItIsOpen)
{
    // Down, Down, Return once opened a project behind the panel.
    struct Behind : juce::Component
    {
        int heard = 0;
        bool keyPressed (const juce::KeyPress&) override
        {
            ++heard;
            return true;
        }
    };
    Behind behind;
    behind.setSize (1200, 1000);
    // Made without the fixture, because the parent has to be the key-counting component.
    ExportWindow panel;
    behind.addChildComponent (panel);
    panel.setProjects (&behind, { "This project", "All projects" }, 0, "/tmp/out", false, false, { 1, 7 }, "Subtitle");
    for (const auto& key : { juce::KeyPress (juce::KeyPress::downKey), juce::KeyPress (juce::KeyPress::upKey),
                             juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress ('a'),
                             juce::KeyPress (juce::KeyPress::deleteKey) })
    {
        // As the peer does: each component from the focused one up, until one takes the key.
        for (juce::Component* c = &panel.exportButton(); c != nullptr; c = c->getParentComponent())
            if (c->keyPressed (key))
                break;
    }
    EXPECT_EQ (behind.heard, 0);
    // Tab is left to the focus order between the panel's controls.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
}

// Targets list different sections and so need different heights. The button must not follow them,
// or it would move away under the mouse while the user tries the tiles.
TEST (ExportWindow, TheExportButtonStaysInPlaceAsTheTargetChanges)
{
    for (const auto size : { std::pair { 1200, 1000 }, std::pair { 1100, 700 }, std::pair { 1600, 900 } })
    {
        Fixture f (size.first, size.second);
        f.open ({ "Selected", "All projects" });
        f.panel.tiles().selectTile (0);
        // Target 0 sets the position that the others are measured against. The list comes back to
        // 0 and then jumps to 4, so the order of the changes must not matter either.
        const auto first = f.panel.exportButton().getBounds();
        for (const int tile : { 1, 2, 3, 4, 5, 0, 4 })
        {
            f.panel.tiles().selectTile (tile);
            EXPECT_EQ (f.panel.exportButton().getBounds(), first) << size.first << "x" << size.second << " tile " << tile;
        }
    }
}

// Follows one open panel through the targets and modes, so sections and switches have to be taken
// away as well as added.
TEST (ExportWindow, TargetsShapeTheSections)
{
    Fixture f;
    f.open();
    f.panel.tiles().selectTile (3);
    EXPECT_EQ (f.panel.listedSections(), (std::vector<int> { 0, 1, 4, 6 }));
    // Target 4 differs from target 3 by section 2 alone, which goes in by id and not at the end.
    f.panel.tiles().selectTile (4);
    EXPECT_EQ (f.panel.listedSections(), (std::vector<int> { 0, 1, 2, 4, 6 }));
    EXPECT_TRUE (f.panel.referCard().description.startsWith ("Tracks arrive with their drum samples"));
    // The default synth can be offered while the change button is still disabled, so the two must
    // not be derived from each other. Target 5 then withdraws the offer.
    EXPECT_TRUE (f.panel.instrumentCard().isDefaultSynthAvailable());
    EXPECT_FALSE (f.panel.instrumentCard().changeButton().isEnabled());
    f.panel.tiles().selectTile (5);
    EXPECT_FALSE (f.panel.instrumentCard().isDefaultSynthAvailable());
    EXPECT_EQ (f.panel.copyCard().title, "Inside the file");
    f.panel.tiles().selectTile (0);
    // Target 0 has section 5 in the place where targets 3 and 4 have section 4.
    EXPECT_EQ (f.panel.listedSections(), (std::vector<int> { 0, 1, 5, 6 }));

    // Tracks mode shows the all-in-one and audio switches and hides the samples switch.
    f.panel.tracksCard().onClick();
    EXPECT_EQ (f.panel.exportAsIndex(), 1);
    EXPECT_TRUE (f.panel.allInOneSwitch().isVisible());
    EXPECT_TRUE (f.panel.audioSwitch().isVisible());
    EXPECT_FALSE (f.panel.samplesSwitch().isVisible());
    // Back in clips mode, the switches must change places again, so the modes do not add up.
    f.panel.clipsCard().onClick();
    EXPECT_TRUE (f.panel.samplesSwitch().isVisible());
    EXPECT_FALSE (f.panel.audioSwitch().isVisible());

    // The copy card is clicked first so that the refer card brings a real change, whatever was set
    // at the start.
    f.panel.copyCard().onClick();
    f.panel.referCard().onClick();
    EXPECT_FALSE (f.panel.copySamples);
    // The second value of an options entry is the copy choice, so the listener has to hear the
    // same state that the panel holds.
    EXPECT_FALSE (std::get<1> (f.heard.options.back()));
    // The second folder card stands for one folder for everything and turns the per-project
    // folders off.
    f.panel.folderCard (1).onClick();
    EXPECT_FALSE (f.panel.folderPerProject);
}

// The factor stays at 1.0 where there is room to spare, so the panel is never enlarged in these
// cases. Too little width (500) and too little height (400) both end at 0.6.
TEST (ExportWindow, ScaleFitsTheCardIntoTheArea)
{
    struct Case
    {
        int width, height;
        double factor;
    } cases[] = { { 500, 900, 0.6 }, { 1800, 1200, 1.0 }, { 900, 2000, 1.0 }, { 1200, 400, 0.6 } };
    for (const auto& c : cases)
    {
        Fixture f (c.width, c.height);
        f.open();
        // The height needed depends on the width, so it is asked for the same width that goes into
        // the scale.
        const auto factor = exportContentScale (c.width, c.height, f.panel.contentHeightFor (c.width));
        EXPECT_NEAR (factor, c.factor, 1e-9) << c.width << "x" << c.height;
        if (c.factor == 1.0)
        {
            // At full size the panel must have no transform at all and fill its parent exactly.
            EXPECT_TRUE (f.panel.getTransform().isIdentity());
            EXPECT_EQ (f.panel.getBounds(), f.parent.getLocalBounds());
        }
        else
            EXPECT_EQ (f.panel.getWidth(), juce::roundToInt (c.width / factor));
    }
    Fixture narrow (500, 900);
    narrow.open();
    // The same rule with a fixed number: 500 / 0.6 = 833.3, rounded to 833. It does not use the
    // factor computed by the code under test.
    EXPECT_EQ (narrow.panel.getWidth(), 833);
}

// The text stays whole only if the dots would fit beside it too. A width that holds just the text
// already shortens it.
TEST (ExportWindow, ElideShortensAsSoonAsTheDotsDoNotFit)
{
    const auto font = uiFont (12.0f, false);
    const juce::String text ("/home/user/Music/Exports");
    const float full = font.getStringWidthFloat (text);
    EXPECT_EQ (elideToWidth (text, font, full + font.getStringWidthFloat ("...") + 1.0f), text);
    // Exactly the text's own width is too narrow by this rule, and the shortened text with its
    // dots has to stay within that width.
    const auto cut = elideToWidth (text, font, full);
    EXPECT_TRUE (cut.endsWith ("...")) << cut;
    EXPECT_LE (font.getStringWidthFloat (cut), full);
    // Even where nothing fits, the dots stay as a sign that there is text, although they are wider
    // than the 1 px asked for.
    EXPECT_EQ (elideToWidth (text, font, 1.0f), "...");
}

// Translated headings differ in length, so they are checked at a normal width in four languages.
// At 100 px they are cut, and then the tooltip must supply the whole text.
TEST (ExportWindow, TheHeadingsFitInEveryLanguageOrShowWholeOnHover)
{
    struct Case
    {
        const char* language;
        int width;
        bool cut;
    };
    // German "Exportieren" was cut to "Expo..." over the report at every width.
    const Case cases[] = { { "de", 1100, false }, { "fr", 1100, false }, { "ja", 1100, false }, { "en", 1100, false },
                           { "de", 100, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.language) + " at " + juce::String (c.width));
        // The language applies to the whole program, so it has to be set before the panel is made
        // and put back to English after the loop, or later tests would read translated texts.
        applyUiLanguage (c.language, "en");
        Fixture f (c.width, 700);
        f.open();
        // The same panel is checked first while choosing and then with its report, where the
        // heading changes to the shorter "Export".
        for (const bool finished : { false, true })
        {
            if (finished)
            {
                ExportReportSummary summary;
                summary.title = TRANS ("Export finished");
                f.panel.showReport (summary);
            }
            const auto heading = f.panel.headingText();
            EXPECT_EQ (heading, finished ? TRANS ("Export") : ExportWindow::titleText());
            const auto box = f.panel.headingBox();
            EXPECT_EQ (f.panel.isHeadingCut(), c.cut) << heading;
            // The heading box may end at the badge but not run under it, and it has to stay inside
            // the card even when the text is cut.
            EXPECT_FALSE (overlap (box, f.panel.betaBadge().getBounds())) << heading;
            EXPECT_TRUE (f.panel.cardBounds().contains (box)) << heading;
        }
        auto& report = f.panel.reportView();
        // The report's title is measured separately from the panel's heading, but in these cases
        // the two are cut at the same width.
        EXPECT_EQ (report.isTitleCut(), c.cut) << report.titleText();
    }
    applyUiLanguage ("en", "en");

    // A cut heading and title are whole on hover, and only over themselves.
    Fixture f (100, 700);
    f.open();
    // An empty summary still gets the title "Export finished", which the tooltip below expects.
    f.panel.showReport ({});
    ASSERT_TRUE (f.panel.isHeadingCut());
    EXPECT_EQ (f.panel.tooltipAt (f.panel.headingBox().getCentre()), "Export");
    // A point 4 px inside the card's lower left corner is well away from the heading and must give
    // no tooltip.
    EXPECT_EQ (f.panel.tooltipAt (f.panel.cardBounds().getBottomLeft() + juce::Point<int> (4, -4)), juce::String());
    auto& report = f.panel.reportView();
    ASSERT_TRUE (report.isTitleCut());
    EXPECT_EQ (report.tooltipAt (report.titleBox().getCentre()), "Export finished");
    EXPECT_EQ (report.tooltipAt ({ 4, report.getHeight() - 4 }), juce::String());
}

// Goes through 3 sizes, 6 targets and 6 states, 108 layouts in all. Every failure names its size,
// target and state, as the line number alone would not tell which one broke.
TEST (ExportWindow, EveryLayoutKeepsItsChildrenInsideTheCardAndApart)
{
    struct Size
    {
        int width, height;
    } sizes[] = { { 1400, 1000 }, { 1000, 900 }, { 760, 1300 } };
    // The loop below counts from the first to the last of these values, so a new state belongs
    // before "finished" or the loop's end has to change with it.
    enum State
    {
        choosing,
        tracksMode,
        openTempo,
        runningOne,
        runningMany,
        finished,
    };
    int shot = 0;
    for (const auto& size : sizes)
        for (int target = 0; target < 6; ++target)
            for (int state = choosing; state <= finished; ++state)
            {
                Fixture f (size.width, size.height);
                // Four scopes fill all four cards. Only the open-tempo state reports tempo
                // changes, and it leaves them unknown so that the tempo section can appear.
                f.open ({ "This project", "Selected", "Folder: a", "All projects" }, state == openTempo, false);
                f.panel.tiles().selectTile (target);
                std::vector<ExportFeature> features;
                // Nine features use the first values 0, 1 and 2 three times each, so the option
                // rows are well filled in the layouts.
                for (int i = 0; i < 9; ++i)
                    features.push_back ({ i % 3, "Feature " + juce::String (i), {} });
                f.panel.setOptionRows (features);
                if (state == tracksMode)
                    f.panel.tracksCard().onClick();
                if (state == runningOne)
                {
                    f.panel.routeText = "REAPER to Ableton Live";
                    // The run has to begin with a status before the stations are set, as the
                    // status is what puts the panel into its running layout.
                    f.panel.setStatus ("Exporting", 0.4, false);
                    ExportStationSet stations;
                    stations.current = 1;
                    stations.stations[1].state = 1;
                    f.panel.setStations (stations, "Run time 00:02");
                }
                if (state == runningMany)
                {
                    // A run over several projects shows a row for each of them, here three with
                    // default values, in place of the stations.
                    f.panel.setStatus ("Project 1 of 3: A", 0.1, false);
                    f.panel.setProjectRows (std::vector<ExportProjectRow> (3));
                }
                if (state == finished)
                {
                    ExportReportSummary summary;
                    // The list and the count are set to the same number, so the report does not
                    // have to deal with a summary that contradicts itself.
                    summary.projects.resize (3);
                    summary.projectCount = 3;
                    f.panel.showReport (summary);
                }
                // Read after the state has been applied, because the card's size may depend on it.
                const auto card = f.panel.cardBounds();
                const auto what = juce::String (size.width) + "x" + juce::String (size.height) + " target "
                                  + juce::String (target) + " state " + juce::String (state);
                std::vector<juce::Component*> shown;
                // Hidden children keep their old bounds, so counting them in would report overlaps
                // that nobody sees.
                for (auto* child : f.panel.getChildren())
                    if (child->isVisible())
                        shown.push_back (child);
                for (auto* child : shown)
                    EXPECT_TRUE (card.contains (child->getBounds())) << what << ": " << child->getBounds().toString();
                // The inner loop starts one past the outer one: each pair is compared once and no
                // child with itself.
                for (size_t i = 0; i < shown.size(); ++i)
                    for (size_t j = i + 1; j < shown.size(); ++j)
                        EXPECT_FALSE (overlap (shown[i]->getBounds(), shown[j]->getBounds()))
                            << what << ": " << shown[i]->getBounds().toString() << " / "
                            << shown[j]->getBounds().toString();
                if (state == finished)
                {
                    // Exactly two visible children are left, the report and one other, so no
                    // control of the choosing state may stay behind it.
                    EXPECT_EQ (shown.size(), 2u) << what;
                    EXPECT_TRUE (f.panel.reportView().isVisible()) << what;
                }
                if (target == 0 && (state == choosing || state == tracksMode))
                {
                    std::vector<juce::Rectangle<int>> boxes;
                    for (auto* toggle : { &f.panel.midiSwitch(), &f.panel.allInOneSwitch(), &f.panel.audioSwitch(),
                                          &f.panel.samplesSwitch(), &f.panel.mastersSwitch() })
                        if (toggle->isVisible())
                        {
                            // The switches' labels are asked from the panel, since their text
                            // needs room beside the switch that the switch's own bounds do not
                            // show.
                            const auto label = f.panel.toggleLabelBounds (*toggle);
                            EXPECT_TRUE (card.contains (label)) << what << " label " << label.toString();
                            for (const auto& other : boxes)
                                EXPECT_FALSE (overlap (label, other)) << what << " label " << label.toString();
                            // The label and its switch both join the list, so later labels keep
                            // clear of them, and the loop after this one also compares a label
                            // with its own switch.
                            boxes.push_back (label);
                            boxes.push_back (toggle->getBounds());
                        }
                    for (size_t i = 0; i < boxes.size(); ++i)
                        for (size_t j = i + 1; j < boxes.size(); ++j)
                            EXPECT_FALSE (overlap (boxes[i], boxes[j])) << what;
                }
                // Pictures are saved for the widest size and two targets only, 12 in all. The
                // running number keeps their names apart and in the order of the loops.
                if (size.width == 1400 && (target == 0 || target == 1))
                    snapshotSaved (f.panel, "export-" + juce::String (target) + "-" + juce::String (state) + "-"
                                                + juce::String (shot++));
            }
}
} // namespace sarnik
