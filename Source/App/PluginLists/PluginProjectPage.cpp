/*
 * Builds the plugin's project list as one HTML document with its style, icons and script inside
 * it. projectsWithPluginPage writes the head, the plugin section and the tiles, then calls
 * pluginProjectEntryHtml for each entry and adds the script last. The blocks carry their grouping
 * values in data attributes, and the script reads those to regroup them in the browser. Class
 * names, data attributes and the id "projects" therefore tie the markup, the style and the script
 * together: a name changed in one must be changed in the others.
 */
#include "App/PluginLists/PluginProjectPage.h"

#include "App/Content/Library/DawNames.h"
#include "App/PluginOverview/PluginRowTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Core/Export/ReportHtml.h"
#include "Core/Platform/SafeFileName.h"

#include <algorithm>
#include <utility>

namespace sarnik
{
namespace
{
// The icons draw with currentColor, so they follow the text colour of the element around them.
// They are hidden from screen readers because the text beside them already says the same.
const char* const copyIcon =
    "<svg viewBox=\"0 0 24 24\" width=\"16\" height=\"16\" aria-hidden=\"true\" fill=\"none\" stroke=\"currentColor\" "
    "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><rect x=\"9\" y=\"9\" width=\"11\" "
    "height=\"11\" rx=\"2\"/><rect x=\"4\" y=\"4\" width=\"11\" height=\"11\" rx=\"2\"/></svg>";
const char* const checkIcon =
    "<svg viewBox=\"0 0 24 24\" width=\"16\" height=\"16\" aria-hidden=\"true\" fill=\"none\" stroke=\"currentColor\" "
    "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><path d=\"M5 12l5 5 9-10\"/></svg>";
const char* const plugIcon =
    "<svg class=\"mark plug\" viewBox=\"0 0 24 24\" width=\"24\" height=\"24\" aria-hidden=\"true\" fill=\"none\" "
    "stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
    "<path d=\"M9 3v5M15 3v5M6 8h12v3a6 6 0 0 1-12 0zM12 17v4\"/></svg>";
} // namespace

// Entries are used in the order given and are not sorted here. The count under the heading and the
// tiles come from the entries, while the "Projects" and "Tracks" lines show the numbers stored in
// the row.
juce::String projectsWithPluginPage (const PluginOverviewRow& row, const std::vector<PluginProjectEntry>& entries,
                                     const juce::String& languageCode, juce::Time today)
{
    // Escaped once here because it is inserted twice, in the title element and in the heading;
    // escaping it again there would show the escapes as text.
    const auto title = htmlEscape (projectsWithTitle (row.name));

    // Workstations in order of first appearance, then most projects first (stable).
    std::vector<std::pair<juce::String, int>> tiles;
    for (const auto& entry : entries)
    {
        // Compared by display name, not by format, so formats that share a name share a tile. The
        // blocks use the same name for data-daw, which makes a tile's number equal to the size of
        // the matching group in the script.
        const auto daw = dawDisplayName (juce::String::fromUTF8 (entry.format.c_str()));
        auto found = std::find_if (tiles.begin(), tiles.end(), [&] (const auto& tile) { return tile.first == daw; });
        if (found == tiles.end())
            tiles.emplace_back (daw, 1);
        else
            ++found->second;
    }
    // Entries from A, B, C, B give the tiles A 1, B 2, C 1, and after sorting B 2, A 1, C 1: A
    // stays before C because it appeared first.
    std::stable_sort (tiles.begin(), tiles.end(), [] (const auto& a, const auto& b) { return a.second > b.second; });

    const auto count = entries.size() == 1 ? TRANS ("1 project")
                                           : interfaceCountedText (TRANS ("COUNT projects"), (int)entries.size());
    juce::String html;
    // The page's own style follows the shared sheet, so where two rules have equal weight the one
    // from pluginPageStyle wins.
    html << "<!doctype html><html lang=\"" << htmlEscape (languageCode) << "\"><head><meta charset=\"utf-8\">"
         << "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>" << title << "</title>"
         << reportStyleSheet() << pluginPageStyle() << "</head><body><main class=\"page\">"
         << "<header class=\"head\">" << plugIcon << "<div><h1>" << title << "</h1><div class=\"meta\"><strong>"
         << htmlEscape (count) << "</strong> &middot; "
         << htmlEscape (TRANS ("Paths point to where the project was when Sarnik read it.")) << "</div></div></header>";

    html << "<section class=\"plugin-info\">";
    htmlLabelLine (html, TRANS ("Plugin"), row.name);
    if (row.vendor.isNotEmpty())
        htmlLabelLine (html, TRANS ("Maker"), row.vendor);
    if (const auto type = pluginProjectTypeText (row); type.isNotEmpty())
        htmlLabelLine (html, TRANS ("Type"), type);
    juce::StringArray formats;
    for (const auto& format : row.formats)
        formats.add (format);
    htmlLabelLine (html, TRANS ("Formats in projects"), formats.joinIntoString (", "));
    htmlLabelLine (html, TRANS ("Status on this computer"), pluginInstallText (row));
    // The heading and the file list are left out together when no file is known. Paths are made
    // absolute in the same way as in pluginProjectListText.
    if (!row.installedFiles.empty())
    {
        html << "<div><strong>" << htmlEscape (TRANS ("Plugin files")) << ":</strong>";
        for (const auto& file : row.installedFiles)
            html << "<div class=\"path\">"
                 << htmlEscape (juce::File::getCurrentWorkingDirectory()
                                    .getChildFile (juce::String::fromUTF8 (file.c_str()))
                                    .getFullPathName())
                 << "</div>";
        html << "</div>";
    }
    htmlLabelLine (html, TRANS ("Projects"), juce::String (row.projects));
    htmlLabelLine (html, TRANS ("Tracks"), juce::String (row.tracks));
    htmlLabelLine (html, TRANS ("Created"), InterfaceDates().date (today.toMilliseconds()));
    html << "</section><section class=\"tiles\">";
    // The number is made of digits only and goes in as it is; the workstation name is text and is
    // escaped.
    for (const auto& [daw, number] : tiles)
        html << "<article class=\"tile ok\"><div class=\"n\">" << juce::String (number) << "</div><div class=\"label\">"
             << htmlEscape (daw) << "</div></article>";
    // Each button's data-by value is the suffix of a data attribute on the blocks: "year" makes
    // the script read data-year. A new grouping needs a button, an attribute in
    // pluginProjectEntryHtml and, if it should not sort by name, a branch in the script.
    // data-unknown hands the translated heading for empty values to the script, which has no
    // translations of its own.
    html << "</section><section class=\"section\"><div class=\"groupby\"><span>" << htmlEscape (TRANS ("Group by:"))
         << "</span><button type=\"button\" data-by=\"daw\">" << htmlEscape (TRANS ("DAW"))
         << "</button><button type=\"button\" data-by=\"year\">" << htmlEscape (TRANS ("Year"))
         << "</button><button type=\"button\" data-by=\"folder\">" << htmlEscape (TRANS ("Folder"))
         << "</button></div><div id=\"projects\" data-unknown=\"" << htmlEscape (TRANS ("Unknown")) << "\">";
    for (const auto& entry : entries)
        html << pluginProjectEntryHtml (entry);
    // The script runs as soon as it is parsed and looks up the blocks at once, so it has to come
    // after them. Without scripting the page still shows the blocks in list order, ungrouped.
    html << "</div></section></main>" << pluginPageScript() << "</body></html>";
    return html;
}

// Writes the values twice where needed: as attributes for grouping and copying, and as visible
// text. The values used in both places are escaped once at the top and must not be escaped again
// below.
juce::String pluginProjectEntryHtml (const PluginProjectEntry& entry)
{
    const auto daw = htmlEscape (dawDisplayName (juce::String::fromUTF8 (entry.format.c_str())));
    const auto path = htmlEscape (entry.path);
    // Two steps up from the file: "/Music/Songs/Demo/demo.ext" gives "/Music/Songs". Projects that
    // each have a folder of their own thus meet in one group, where the direct parent would give
    // every one of them a separate group.
    const auto folder = htmlEscape (juce::File (entry.path).getParentDirectory().getParentDirectory().getFullPathName());
    // An unknown year becomes an empty data-year, not 0, so the script puts the block under the
    // "Unknown" heading.
    const juce::String year = entry.yearKnown ? juce::String (entry.year) : juce::String();
    juce::String html;
    html << "<div class=\"proj\" data-daw=\"" << daw << "\" data-year=\"" << year << "\" data-folder=\"" << folder
         << "\"><div class=\"body\"><div class=\"title\">" << htmlEscape (entry.title)
         << "<span class=\"chip daw\">" << daw << "</span>";
    // The chip is left out for an unknown year, as it would be an empty outline.
    if (entry.yearKnown)
        html << "<span class=\"chip year\">" << year << "</span>";
    html << "</div><div class=\"file\">" << path << "</div>";
    if (!entry.places.empty())
    {
        // Joined first and escaped as a whole; the separator has no characters that escaping would
        // change.
        juce::StringArray places;
        for (const auto& place : entry.places)
            places.add (place);
        html << "<div class=\"tracks\">" << htmlEscape (TRANS ("Tracks:")) << " "
             << htmlEscape (places.joinIntoString (", ")) << "</div>";
    }
    // Both button labels are always present, and the style shows one of them: "a" normally, "b"
    // while the script has set the class "done". The browser decodes the attribute when the script
    // reads data-path, so the clipboard receives the plain path and not its escaped form.
    html << "</div><button class=\"copy\" type=\"button\" data-path=\"" << path << "\"><span class=\"a\">" << copyIcon
         << htmlEscape (TRANS ("Copy path")) << "</span><span class=\"b\">" << checkIcon << htmlEscape (TRANS ("Copied"))
         << "</span></button></div>";
    return html;
}

// Escapes both texts itself, so callers must pass them unescaped; a value escaped beforehand would
// show its escapes on the page.
void htmlLabelLine (juce::String& out, const juce::String& label, const juce::String& value)
{
    out << "<div><strong>" << htmlEscape (label) << ":</strong> " << htmlEscape (value) << "</div>";
}

// Colours come from variables such as --line and --textSoft that are not defined here, so this
// style depends on the sheet placed before it. The chip that repeats the current group heading is
// hidden through data-by on the list, which the script sets after each regrouping. Within a group
// the summary counts as the first child, so the even rule shades the first project, the third and
// so on. Printing drops the controls that have no use on paper.
juce::String pluginPageStyle()
{
    return "<style>"
           ".mark.plug{width:24px;height:24px;color:var(--textSoft);flex:none}"
           ".head{display:flex;gap:12px;align-items:flex-start}"
           ".groupby{display:flex;flex-wrap:wrap;gap:6px;align-items:center;margin:0 0 12px}"
           ".groupby span{color:var(--textDim);margin-right:4px}"
           ".groupby button{border:1px solid var(--line);background:var(--panelLight);color:var(--textSoft);"
           "border-radius:999px;padding:3px 12px;cursor:pointer;font:inherit}"
           ".groupby button.on{background:var(--good);border-color:var(--good);color:var(--text)}"
           "#projects details{margin:0 0 10px}"
           "#projects summary{cursor:pointer;padding:6px 0;color:var(--text);font-weight:650}"
           "#projects summary .count{color:var(--textDim);font-weight:400;margin-left:8px}"
           "#projects summary .folder{font-family:ui-monospace,Menlo,Consolas,monospace;font-weight:400}"
           ".proj{display:flex;gap:12px;align-items:flex-start;padding:8px 10px;border-top:1px solid var(--line)}"
           ".proj:nth-child(even){background:var(--panelLight)}"
           ".proj .body{flex:1;min-width:0}"
           ".proj .title{color:var(--text);font-weight:650}"
           ".proj .file{font-family:ui-monospace,Menlo,Consolas,monospace;font-size:12px;color:var(--textDim);"
           "word-break:break-all}"
           ".proj .tracks{color:var(--textSoft);font-size:13px}"
           ".chip{display:inline-block;margin-left:8px;padding:0 8px;border:1px solid var(--line);border-radius:999px;"
           "font-size:12px;font-weight:400;color:var(--textSoft)}"
           ".plugin-info div{margin:2px 0}"
           ".plugin-info .path{padding-left:18px;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:12px;"
           "color:var(--textDim)}"
           "#projects[data-by=\"daw\"] .chip.daw{display:none}"
           "#projects[data-by=\"year\"] .chip.year{display:none}"
           ".copy{border:1px solid var(--line);background:transparent;color:var(--textSoft);border-radius:6px;"
           "padding:3px 8px;cursor:pointer;font:inherit;font-size:12px;white-space:nowrap}"
           ".copy svg{vertical-align:-3px;margin-right:4px}"
           ".copy .b{display:none;color:var(--good)}"
           ".copy.done .a{display:none}.copy.done .b{display:inline}"
           "@media (max-width:640px){.proj{flex-direction:column}}"
           "@media print{.copy,.groupby{display:none}}"
           "</style>";
}

// The block elements are collected once and then moved, not copied, so regrouping keeps their page
// order within each group. Workstations sort by size and then name, years from newest with unknown
// ones counted as 0 and so last, folders by name. Old groups are removed before the new ones are
// added, and all start open. Copying tries the clipboard interface first and falls back to a
// temporary text area where that is absent or refuses. One click listener on the document serves
// every copy button, and a second click restarts the 1.8 seconds of "Copied". The last call groups
// by workstation at load.
juce::String pluginPageScript()
{
    // Group headings are made of text nodes: a folder or workstation name never becomes markup.
    return "<script>(function(){"
           "var list=document.getElementById('projects');if(!list)return;"
           "var blocks=Array.prototype.slice.call(list.querySelectorAll('.proj'));"
           "var buttons=Array.prototype.slice.call(document.querySelectorAll('.groupby button'));"
           "function group(by){"
           "var groups=[],index={};"
           "blocks.forEach(function(b){var k=b.getAttribute('data-'+by)||'';"
           "if(!(k in index)){index[k]=groups.length;groups.push({key:k,items:[]});}groups[index[k]].items.push(b);});"
           "if(by==='daw')groups.sort(function(a,b){return b.items.length-a.items.length||a.key.localeCompare(b.key);});"
           "else if(by==='year')groups.sort(function(a,b){return (parseInt(b.key,10)||0)-(parseInt(a.key,10)||0);});"
           "else groups.sort(function(a,b){return a.key.localeCompare(b.key);});"
           "while(list.firstChild)list.removeChild(list.firstChild);"
           "groups.forEach(function(g){var d=document.createElement('details');d.open=true;"
           "var s=document.createElement('summary');var name=document.createElement('span');"
           "name.textContent=g.key!==''?g.key:(list.getAttribute('data-unknown')||'');"
           "if(by==='folder')name.className='folder';"
           "var count=document.createElement('span');count.className='count';count.textContent=String(g.items.length);"
           "s.appendChild(name);s.appendChild(count);d.appendChild(s);"
           "g.items.forEach(function(b){d.appendChild(b);});list.appendChild(d);});"
           "list.setAttribute('data-by',by);"
           "buttons.forEach(function(x){x.classList.toggle('on',x.getAttribute('data-by')===by);});}"
           "buttons.forEach(function(x){x.addEventListener('click',function(){group(x.getAttribute('data-by'));});});"
           "function fallbackCopy(text){var t=document.createElement('textarea');t.value=text;"
           "t.setAttribute('readonly','');t.style.position='fixed';t.style.opacity='0';document.body.appendChild(t);"
           "t.select();try{document.execCommand('copy');}catch(e){}document.body.removeChild(t);}"
           "document.addEventListener('click',function(e){var b=e.target.closest?e.target.closest('.copy'):null;"
           "if(!b)return;var text=b.getAttribute('data-path')||'';"
           "if(navigator.clipboard&&navigator.clipboard.writeText){"
           "navigator.clipboard.writeText(text).catch(function(){fallbackCopy(text);});}else{fallbackCopy(text);}"
           "b.classList.add('done');clearTimeout(b._done);"
           "b._done=setTimeout(function(){b.classList.remove('done');},1800);});"
           "group('daw');})();</script>";
}

// The suffix is added before the name is made safe, so the rule for file names sees the whole
// base. The extension is not part of it: writeReportPage adds ".html" after any number.
juce::String pluginProjectPageBase (const juce::String& pluginName)
{
    return juce::String::fromUTF8 (safeFileName ((pluginName + " projects").toStdString(), "Plugin projects").c_str());
}

} // namespace sarnik
