/*
 * Shows the keyboard shortcuts by section and lets the user edit them in a ShortcutMap. The list
 * reports edits by row and column, and the body turns a row into a command id through a vector
 * that rebuildRows fills in step with the rows. An edit that changes the map then calls the
 * owner's callback and rebuilds the list from the map. A key already held by another command is
 * not moved at once: it waits as the pending conflict until the user replaces or cancels, or
 * another action drops it. The window around the body adds the frame, the size limits and the ways
 * to close.
 */
#include "UI/Views/Settings/ShortcutsWindow.h"

#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/Settings/KeyPressText.h"

#include <algorithm>

namespace sarnik
{
using namespace palette;

// Side list position 0 is "All", so section s of commandSectionNames stands at position s + 1;
// rebuildRows and resetSection rely on this offset.
ShortcutsWindow::Body::Body (ShortcutMap& shortcutMap, std::function<void()> changedCallback)
    : onChanged (std::move (changedCallback)), map (shortcutMap), resetSectionItself (TRANS ("Reset section"), 1),
      resetAllItself (TRANS ("Reset all"), 1), done (TRANS ("Done"), 0)
{
    // The counts are of the rows listed: the commands and the window's own keys.
    juce::StringArray items{TRANS ("All")};
    // The counts are worked out once here from the two tables, so a search does not change them.
    juce::StringArray hints{juce::String ((int) (commandTable().size() + windowKeyTable().size()))};
    for (const auto& section : commandSectionNames())
    {
        // The name is translated for display only; the tables are compared by the untranslated
        // section name.
        items.add (TRANS (section));
        const auto commands = std::count_if (commandTable().begin(), commandTable().end(),
                                             [&] (const CommandEntry& entry) { return entry.section == section; });
        const auto windowKeys = std::count_if (windowKeyTable().begin(), windowKeyTable().end(),
                                               [&] (const WindowKeyEntry& entry) { return entry.section == section; });
        hints.add (juce::String ((int) (commands + windowKeys)));
    }
    sidebar.setItems (items);
    sidebar.setHints (hints);
    sidebar.setSelectedIndex (0);
    sidebar.onChange = [this] (int)
    {
        // A pending conflict is dropped when the section changes, but typing in the search field
        // keeps it, so its row shows it again once the search matches.
        pending = {};
        rebuildRows();
    };
    addAndMakeVisible (sidebar);

    search.setTextToShowWhenEmpty (TRANS ("Search"), colour (textFaint));
    search.onTextChange = [this] { rebuildRows(); };
    addAndMakeVisible (search);

    shortcutList.onKeyAssigned = [this] (int row, int column, const juce::KeyPress& key)
    {
        // A key press that has no CommandKey form is ignored.
        if (const auto commandKey = commandKeyFrom (key))
            assignKey (row, column, *commandKey);
    };
    shortcutList.onKeyRemoved = [this] (int row, int column) { removeKeyAt (row, column); };
    shortcutList.onResetRow = [this] (int row)
    {
        // Headings and fixed rows carry id 0 and cannot be reset. The id is copied into a new
        // vector, because resetCommands leads to rebuildRows, which clears the commands vector.
        if (row >= 0 && row < (int) commands.size() && commands[(size_t) row] != 0)
            resetCommands ({commands[(size_t) row]});
    };
    // The row is not needed by Replace or Cancel, as there is at most one pending conflict.
    shortcutList.onReplace = [this] (int) { replaceConflict(); };
    shortcutList.onCancel = [this] (int) { cancelConflict(); };
    addAndMakeVisible (shortcutList);

    resetSectionItself.onClick = [this] { resetSection(); };
    resetAllItself.onClick = [this] { resetAll(); };
    done.onClick = [this]
    {
        if (onDone)
            onDone();
    };
    addAndMakeVisible (resetSectionItself);
    addAndMakeVisible (resetAllItself);
    addAndMakeVisible (done);

    rebuildRows();
}

// Runs after the map was written and before the rows are rebuilt, so the list shows the map as the
// callback leaves it.
void ShortcutsWindow::Body::changed()
{
    if (onChanged)
        onChanged();
}

// Gives -1 for a command hidden by the section or the search, and for id 0, which headings and
// fixed rows share and which would otherwise find the first of them.
int ShortcutsWindow::Body::rowOf (int commandId) const
{
    const auto found = std::find (commands.begin(), commands.end(), commandId);
    return commandId != 0 && found != commands.end() ? (int) (found - commands.begin()) : -1;
}

void ShortcutsWindow::Body::rebuildRows()
{
    const int selected = sidebar.getSelectedIndex();
    const auto searchText = search.getText().trim();
    std::vector<ShortcutRowData> rows;
    // Must stay the same length and order as the rows. Under "All", a section with two commands
    // and one window key adds a heading and three rows, so commands gains 0, both ids and 0.
    commands.clear();
    const auto shown = [&searchText] (const ShortcutRowData& row)
    {
        // Matches the translated name or the key texts, joined by spaces, without regard to case;
        // an empty search keeps each row.
        return searchText.isEmpty() || row.name.containsIgnoreCase (searchText)
               || row.keyTexts.joinIntoString (" ").containsIgnoreCase (searchText);
    };
    for (int s = 0; s < commandSectionNames().size(); ++s)
    {
        const auto& section = commandSectionNames()[s];
        // Position 0 lets all sections through; position 3, for example, keeps only s == 2.
        if (selected > 0 && s != selected - 1)
            continue;
        std::vector<std::pair<ShortcutRowData, int>> sectionRows;
        for (const auto& command : commandTable())
        {
            if (command.section != section)
                continue;
            ShortcutRowData row;
            for (const auto& key : map.keysOf (command.id))
            {
                // keyTexts and customKeys grow together, so one column index serves both.
                row.keyTexts.add (keyCapText (key));
                row.customKeys.push_back (!isDefaultKey (command.id, key));
            }
            row.differsFromDefaults = map.differsFromDefaults (command.id);
            row.name = TRANS (command.name);
            if (!shown (row))
                continue;
            // The conflict is drawn on the row that wants the key, not on the one that holds it.
            // Since the rows are filtered first, the notice is hidden along with its row.
            if (pending.command == command.id)
            {
                const auto* holder = commandById (pending.holder);
                // NAME is replaced after the translation, so a translated text can put the
                // command's name where its grammar needs it. An unknown holder leaves the name
                // empty.
                row.conflictText = TRANS ("Used by NAME").replace ("NAME", holder != nullptr ? TRANS (holder->name) : juce::String());
                row.conflictColumn = pending.column;
                row.pendingKeyText = keyCapText (pending.key);
            }
            sectionRows.emplace_back (std::move (row), command.id);
        }
        // The window's own keys work everywhere; they are listed, not changed.
        for (const auto& entry : windowKeyTable())
        {
            if (entry.section != section)
                continue;
            ShortcutRowData row;
            for (const auto& key : entry.keys)
                row.keyTexts.add (keyCapText (key));
            row.customKeys.assign (entry.keys.size(), false);
            row.name = TRANS (entry.name);
            row.fixed = true;
            // Id 0 makes assignKey, removeKeyAt and the row reset ignore this row.
            if (shown (row))
                sectionRows.emplace_back (std::move (row), 0);
        }
        // A section with no matching row gets no heading either.
        if (sectionRows.empty())
            continue;
        // Headings appear only under "All". They take a row of their own, so they need an id of 0
        // in commands to keep the later rows aligned.
        if (selected == 0)
        {
            ShortcutRowData header;
            header.sectionTitle = TRANS (section);
            rows.push_back (header);
            commands.push_back (0);
        }
        for (auto& [row, id] : sectionRows)
        {
            rows.push_back (std::move (row));
            commands.push_back (id);
        }
    }
    shortcutList.setRows (rows);
}

// Four outcomes are tested in order. A refused key flashes a notice, a key the command already has
// changes nothing, a key of another command becomes the pending conflict, and a free key is stored
// at once. The first two leave an earlier conflict as it was.
void ShortcutsWindow::Body::assignKey (int row, int column, const CommandKey& key)
{
    if (row < 0 || row >= (int) commands.size() || commands[(size_t) row] == 0)
        return;
    // Copied before rebuildRows clears the vector it comes from.
    const int command = commands[(size_t) row];
    if (ShortcutMap::isRefusedKey (key))
    {
        shortcutList.flashNotAvailable (row, column);
        return;
    }
    const int holder = map.commandFor (key);
    if (holder == command)
        return;
    if (holder != 0)
    {
        // Only the conflict is recorded; the map stays untouched until replaceConflict. A conflict
        // already waiting is overwritten.
        pending = {command, column, key, holder};
        rebuildRows();
        return;
    }
    pending = {};
    map.setKeyAt (command, column, key);
    changed();
    rebuildRows();
}

void ShortcutsWindow::Body::removeKeyAt (int row, int column)
{
    if (row < 0 || row >= (int) commands.size() || commands[(size_t) row] == 0)
        return;
    // Removing a key ends a pending conflict even if it belongs to another row.
    pending = {};
    map.removeKeyAt (commands[(size_t) row], column);
    changed();
    rebuildRows();
}

void ShortcutsWindow::Body::replaceConflict()
{
    if (pending.command == 0)
        return;
    // The key is taken from its holder before it is given to the new command; in the opposite
    // order the removal would take it from the new command as well.
    map.removeKeyEverywhere (pending.key);
    map.setKeyAt (pending.command, pending.column, pending.key);
    pending = {};
    changed();
    rebuildRows();
}

void ShortcutsWindow::Body::cancelConflict()
{
    pending = {};
    rebuildRows();
}

// Shared by the reset of one row and of a section. Dropping the conflict first keeps it from being
// shown against keys that have just changed.
void ShortcutsWindow::Body::resetCommands (const std::vector<int>& commandIds)
{
    pending = {};
    map.resetCommands (commandIds);
    changed();
    rebuildRows();
}

void ShortcutsWindow::Body::resetSection()
{
    const int selected = sidebar.getSelectedIndex();
    std::vector<int> ids;
    // Ids come from the command table and not from the rows, so commands hidden by the search are
    // reset too. Under "All", or with nothing selected, this covers each command in the table.
    for (const auto& command : commandTable())
        if (selected <= 0 || command.section == commandSectionNames()[selected - 1])
            ids.push_back (command.id);
    resetCommands (ids);
}

void ShortcutsWindow::Body::resetAll()
{
    pending = {};
    // Works on the whole map, whatever section or search is active.
    map.resetToDefaults();
    changed();
    rebuildRows();
}

void ShortcutsWindow::Body::setTooltipsShown (bool on)
{
    showWindowTooltips (tooltips, *this, on);
}

void ShortcutsWindow::Body::resized()
{
    auto area = getLocalBounds();
    auto header = area.removeFromTop (juce::jmin (headerHeight, area.getHeight()));
    auto footer = area.removeFromBottom (juce::jmin (footerHeight, area.getHeight()));

    const auto headerInner = header.reduced (18, 0);
    const int searchHeight = SarnikTextField::preferredHeight();
    const int searchWidth = juce::jmin (200, headerInner.getWidth());
    search.setBounds (headerInner.getRight() - searchWidth, header.getY() + (header.getHeight() - searchHeight) / 2, searchWidth,
                      searchHeight);

    auto buttons = footer.reduced (18, 0);
    const int buttonHeight = SarnikButton::heightFor (false);
    const int buttonY = footer.getY() + (footer.getHeight() - buttonHeight) / 2;
    // Places a button at the left end of the remaining strip and cuts its width off, so the next
    // one starts after it; a narrow window shrinks the button instead of giving a negative width.
    auto placeLeft = [&] (SarnikButton& button)
    {
        const int width = juce::jmin (button.getIdealWidth(), buttons.getWidth());
        button.setBounds (buttons.getX(), buttonY, width, buttonHeight);
        buttons.removeFromLeft (width);
    };
    const int doneWidth = juce::jmin (done.getIdealWidth(), buttons.getWidth());
    done.setBounds (buttons.getRight() - doneWidth, buttonY, doneWidth, buttonHeight);
    placeLeft (resetSectionItself);
    buttons.removeFromLeft (juce::jmin (8, buttons.getWidth()));
    placeLeft (resetAllItself);

    sidebar.setBounds (area.removeFromLeft (juce::jmin (sideListWidth, area.getWidth())));
    // The list starts one pixel lower so that the line paint draws just under the header stays
    // visible above it.
    shortcutList.setBounds (area.withTrimmedTop (juce::jmin (1, area.getHeight())));
}

void ShortcutsWindow::Body::paint (juce::Graphics& g)
{
    g.fillAll (colour (panel));
    g.setColour (colour (text));
    g.setFont (uiFont (15.0f, true));
    g.drawText (TRANS ("Keyboard shortcuts"), juce::Rectangle<int> (0, 0, getWidth(), headerHeight).reduced (18, 0),
                juce::Justification::centredLeft, true);
    g.setColour (colour (line));
    g.fillRect (0, headerHeight, getWidth(), 1);
    g.fillRect (0, getHeight() - footerHeight, getWidth(), 1);
}

ShortcutsWindow::ShortcutsWindow (ShortcutMap& map, std::function<void()> changed)
    : juce::DocumentWindow (TRANS ("Keyboard shortcuts"), juce::Colour (background), juce::DocumentWindow::closeButton, true)
{
    bodyComponent = std::make_unique<Body> (map, std::move (changed));
    bodyComponent->onDone = [this] { closeButtonPressed(); };
    setUsingNativeTitleBar (true);
    // bodyComponent keeps ownership of the body, and the window keeps its own size, set by
    // centreWithSize below.
    setContentNonOwned (bodyComponent.get(), false);
    setResizable (true, false);
    setResizeLimits (640, 420, 10000, 10000);
    centreWithSize (760, 620);
}

ShortcutsWindow::~ShortcutsWindow()
{
    // Detached first, so the window is not left pointing at a deleted body.
    clearContentComponent();
    bodyComponent.reset();
}

// Done, Escape and the frame's button all end here; what closing means is up to the onClose
// handler.
void ShortcutsWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

bool ShortcutsWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        closeButtonPressed();
        // Returning true marks the key as used, so it is not offered to other handlers.
        return true;
    }
    return juce::DocumentWindow::keyPressed (key);
}
} // namespace sarnik
