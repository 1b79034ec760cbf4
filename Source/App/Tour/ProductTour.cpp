/*
 * Builds the script of the product tour as plain data. productTourSteps makes a fresh list on each
 * call, with step translating the texts and attaching the scene and target for the window to act
 * on. The order of the list is the order of the tour: library scenes come first, with one visit to
 * an opened project, and studio scenes follow to the end. tourTableTopHeight stands apart and does
 * the arithmetic for pointing at the top of a table.
 */
#include "App/Tour/ProductTour.h"

namespace sarnik
{
namespace
{
// The English literals double as lookup keys for the translation, so rewording one loses its
// translated text until the language files follow. Translation happens at the call, so a list
// built earlier keeps its old language.
ProductTourStep step (const char* title, const char* body, const char* note, TourScene scene, TourTarget target)
{
    ProductTourStep s;
    s.title = juce::translate (title);
    s.body = juce::translate (body);
    // A null note stays the empty text; nullptr must not reach translate.
    if (note != nullptr)
        s.note = juce::translate (note);
    s.scene = scene;
    s.target = target;
    return s;
}
} // namespace

std::vector<ProductTourStep> productTourSteps()
{
    std::vector<ProductTourStep> steps;

    // Held in a named variable because step has no parameters for the bullets and the DAW list,
    // which only this step sets. It points at no part of the window.
    auto first = step ("Your old projects are full of ideas",
                       "Melodies, chord progressions, beats and samples you made years ago sit buried in project "
                       "files. Sarnik finds them again, so you can reuse them. You never have to open your DAW for it.",
                       nullptr, TourScene::libraryExample, TourTarget::none);
    first.bullets = {
        {juce::translate ("Find"), juce::translate ("every MIDI clip and sample across all your projects")},
        {juce::translate ("Listen"), juce::translate ("right here, with one click")},
        {juce::translate ("Reuse"), juce::translate ("drag it into your new track as MIDI or audio")},
    };
    first.showDawList = true;
    // The move hands the strings and bullets to the list, so first must not be used after this.
    steps.push_back (std::move (first));

    steps.push_back (step ("Start here: add your projects",
                           "Choose one or more folders with your projects, or drop them onto the window. Subfolders "
                           "are searched too.",
                           "Sarnik only reads. Your project files are never changed or moved.",
                           TourScene::libraryExample, TourTarget::addProjectsButton));
    steps.push_back (step ("Your project library",
                           "Every project Sarnik has read lands here, with its key, tempo, DAW and what is inside. "
                           "Open a project to see its clips and samples.",
                           "The example projects you see during this tour disappear when it ends.",
                           TourScene::libraryExample, TourTarget::projectTableTop));
    // The line break in the note separates the two search examples and belongs to the translation
    // key, so translations are looked up with it included.
    steps.push_back (step ("Find anything",
                           "Search names, artist, genre and comment. Words may be incomplete: ware finds "
                           "\"Warehouse\".",
                           "+dub +techno  both words must appear\ndub -template  dub, but not template",
                           TourScene::libraryExample, TourTarget::librarySearchField));
    // The only step over an opened project; the one after it returns to the library scene, so the
    // window has to cope with going in and out again.
    steps.push_back (step ("Inside a project",
                           "A project opens on its arrangement. The tabs next to it list its samples, MIDI clips, "
                           "session clips, instruments and plugins, and notes on anything that could not be read.",
                           nullptr, TourScene::exampleProject, TourTarget::projectDetailTabs));
    steps.push_back (step ("Take a project to another DAW",
                           "Select one or more projects and click Export. Sarnik writes them as Ableton Live, REAPER, "
                           "Logic Pro, FL Studio or DAWproject, or as plain MIDI and audio files.",
                           "DAWproject opens in Bitwig, Studio One and Cubase.", TourScene::libraryExample,
                           TourTarget::exportButton));
    // From here on each step uses a studio scene, so moving a library step below this point adds
    // another change of scene.
    steps.push_back (step ("Filter studio",
                           "Every clip and sample from all your projects in one place. Narrow it down by length, key, "
                           "tempo or DAW, or show only patterns you used in more than one project.",
                           nullptr, TourScene::studioExample, TourTarget::studioFilterPanel));
    // Uses the scene with a selection, since the text speaks of one clip and the similar ones
    // listed below it.
    steps.push_back (step ("Listen, then drag it out",
                           "Click a clip to hear it. Drag it into your DAW as a MIDI file, or a sample as audio. "
                           "Similar clips are listed right below.",
                           nullptr, TourScene::studioExampleSelected, TourTarget::studioDock));
    // The note tells the user what goes online and when, so it has to be kept in line with what
    // the text window really does.
    steps.push_back (step ("Your Music DNA",
                           "See what your music is made of: keys, tempo, DAWs and plugins across all your songs, "
                           "placed in the year you made them.",
                           "An optional text about your style is the only part that goes online: its window asks "
                           "the Sarnik server how many are left today, and your cards go only when you press Send.",
                           TourScene::studioExample, TourTarget::musicDnaTab));
    // The tour has no example figures or plugins: these two point at their tabs over the studio's examples.
    steps.push_back (step ("Your plugins",
                           "Every plugin your projects use, most used first, with the projects that use it. See which "
                           "ones are missing on this computer. For an instrument you can hear each track's sound and "
                           "drag it out as audio.",
                           "Plugins that are not installed here are marked as missing.", TourScene::studioExample,
                           TourTarget::pluginsTab));
    // The note spells out the menu path to the tour; renaming or moving that entry means changing
    // this text too.
    steps.push_back (step ("Settings", "Sound output, MIDI device and language live here.",
                           "You can start this tour again any time: Settings, General, Tour.",
                           TourScene::studioExample, TourTarget::settingsButton));
    return steps;
}

int tourTableTopHeight (int tableHeight)
{
    // Header of 30 plus three rows of 32 makes 126. A table 500 high gives 126, one 90 high gives
    // 90, and a negative height gives 0, so the area never reaches past the table.
    return juce::jmin (30 + 3 * 32, juce::jmax (0, tableHeight));
}
} // namespace sarnik
