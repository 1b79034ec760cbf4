/*
 * Renders a plugin list as an HTML page or as tab-separated text, saves it and passes the saved
 * file to the system opener. Both public open functions run through openList, which asks
 * writeProjectPluginFile for the file and stops if it gets an empty one. That function checks the
 * folder, picks an unused name, renders the content and writes it by way of a temporary file. Both
 * formats take their column titles from headers(), so a changed column order has to be followed in
 * the row code of each.
 */
#include "App/ProjectView/PluginListPages.h"

#include "App/Shell/UiLanguage.h"
#include "Core/Export/ReportHtml.h"
#include "Core/Plugins/Vst3VendorReader.h"
#include "Core/Platform/SafeFileName.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace sarnik
{
namespace
{
// Counted in UTF-8 bytes, not characters. With " plugins" (8) and ".html" (5) a full name reaches
// 233 bytes, which leaves 22 of 255 for the number and the temporary file's addition.
constexpr std::size_t maxBaseNameBytes = 220;

const juce::String joiner = juce::String::fromUTF8 (" \xc2\xb7 ");

juce::StringArray headers()
{
    return {TRANS ("Plugin"), TRANS ("Maker"), TRANS ("Format"), TRANS ("Status"), TRANS ("Role"), TRANS ("Track")};
}

// The names must match the .plugin-status selectors in pageStyle. Code 2 and unlisted codes share
// "unknown", so a new code still gets a styled cell.
const char* kindClass (std::int32_t code)
{
    switch (code)
    {
        case 0: return "installed";
        case 1: return "not-installed";
        case 3: return "built-in";
        default: return "unknown";
    }
}

// Escapes nothing itself: the content must already have gone through htmlEscape, or be markup on
// purpose, and the class must be a fixed name.
juce::String element (const char* tag, const juce::String& escapedContent, const juce::String& cls = {})
{
    const auto open = cls.isEmpty() ? juce::String ("<") + tag + ">" : juce::String ("<") + tag + " class=\"" + cls + "\">";
    return open + escapedContent + "</" + tag + ">";
}

// Unlike element(), this takes the plain label and escapes it here; escaping it before the call
// would show entities such as &amp;amp; on the page.
juce::String tile (std::int32_t count, const juce::String& label, const juce::String& extraClass)
{
    return "<article class=\"tile " + extraClass + "\"><div class=\"n\">" + juce::String (count)
           + "</div><div class=\"label\">" + htmlEscape (label) + "</div></article>";
}

// Colours come from custom properties that these rules use but do not define, so the block depends
// on the style sheet placed before it in the page.
const char* const pageStyle =
    "<style>.plugin-meta{margin-bottom:22px}"
    ".plugin-table{width:100%;table-layout:auto;border-collapse:separate;border-spacing:0}"
    ".plugin-table th{padding:9px 12px;background:var(--panelLight);color:var(--textDim);font-size:11px;"
    "text-align:left;border-bottom:1px solid var(--line)}"
    ".plugin-table td{padding:9px 12px;border-bottom:1px solid var(--line);color:var(--textSoft);"
    "vertical-align:top;overflow-wrap:anywhere}"
    ".plugin-table tbody tr:nth-child(even) td{background:var(--panelDark)}"
    ".plugin-table td.plugin-name{color:var(--text);font-weight:650}"
    ".plugin-status{font-weight:600;white-space:nowrap}"
    ".plugin-status.installed{color:var(--good)}"
    ".plugin-status.not-installed{color:var(--error);font-weight:750}"
    ".plugin-status.unknown{color:var(--warning)}"
    ".plugin-status.built-in{color:var(--textFaint)}"
    ".plugin-tiles .tile{flex:1 1 calc(25% - 13px)}"
    "@media (max-width:640px){.plugin-tiles .tile{flex-basis:calc(50% - 9px)}}"
    ".plugin-tiles .tile.installed .n{color:var(--good)}"
    ".plugin-tiles .tile.missing .n{color:var(--error)}</style>";

// The target name appears only once the content is complete; a failed write returns false and
// leaves no half-written list under that name.
bool writeThroughTemporary (const juce::File& target, const juce::String& content)
{
    // Its destructor removes the temporary file on the early returns below.
    juce::TemporaryFile temporary (target);
    {
        // The stream lives in its own block so that it is closed before the replacement; Windows
        // would refuse to move a file that is still open.
        juce::FileOutputStream out (temporary.getFile());
        if (out.failedToOpen())
            return false;
        const auto bytes = content.toUTF8();
        // sizeInBytes() counts the terminating null, which must not end up in the file.
        if (!out.write (bytes.getAddress(), bytes.sizeInBytes() - 1))
            return false;
        // The stream buffers, so a full disk may show up only at this flush; the status has to be
        // read after it.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

/** The child of that name; getChildFile would take a name starting with "~" for a home folder. */
juce::File childNamed (const juce::File& folder, const juce::String& name)
{
    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
}

void openList (const PluginListExport& list, bool asHtml, SystemOpener& opener, const juce::File& folder)
{
    const auto file = writeProjectPluginFile (list, asHtml, folder);
    if (file == juce::File())
    {
        juce::Logger::writeToLog (asHtml ? "Plugins | web page could not be written" : "Plugins | text file could not be written");
        return;
    }
    opener.openWithSystem (file);
}
} // namespace

juce::String projectPluginMeta (const PluginListExport& list)
{
    juce::StringArray parts;
    if (list.subtitle.isNotEmpty())
        parts.add (list.subtitle);
    if (list.sortNote.isNotEmpty())
        parts.add (list.sortNote);
    // The found count appears only together with a check time; on its own it adds nothing.
    if (list.checkedAt.isNotEmpty())
        parts.add (list.foundCount.isNotEmpty()
                       ? TRANS ("Plugins checked at TIME, COUNT found on this computer")
                             .replace ("TIME", list.checkedAt)
                             .replace ("COUNT", list.foundCount)
                       : TRANS ("Plugins checked at TIME").replace ("TIME", list.checkedAt));
    return parts.joinIntoString (joiner);
}

juce::String projectPluginText (const PluginListExport& list)
{
    juce::String text = headers().joinIntoString ("\t");
    // A tab or line end inside a name would shift the columns or rows.
    const auto field = [] (const juce::String& cell) { return juce::String::fromUTF8 (cleanTableField (cell.toStdString()).c_str()); };
    // The line break goes in front of a row, so an empty list yields just the header line.
    for (const auto& row : list.rows)
        text << "\n" << juce::StringArray {field (row.name), field (row.maker), field (row.format), field (row.status),
                                           field (row.role), field (row.track)}.joinIntoString ("\t");
    return text;
}

juce::String projectPluginHtml (const PluginListExport& list, const juce::String& languageCode)
{
    // Escaped after the name is filled in, so markup characters in a project name are covered too.
    // The result serves both the title tag and the heading and must not be escaped again.
    const auto title = htmlEscape (TRANS ("Plugins in NAME").replace ("NAME", list.title));
    juce::String page;
    // pageStyle follows the shared style sheet so that its rules win where both have the same
    // specificity.
    page << "<!doctype html><html lang=\"" << htmlEscape (languageCode) << "\"><head><meta charset=\"utf-8\">"
         << "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>" << title << "</title>"
         << reportStyleSheet() << pageStyle << "</head><body><main class=\"page\">";
    page << "<header>" << element ("h1", title) << element ("div", htmlEscape (projectPluginMeta (list)), "meta plugin-meta")
         << "</header>";
    page << "<section class=\"tiles plugin-tiles\">" << tile (list.totalCount, TRANS ("Plugins and devices"), {})
         << tile (list.distinctPluginCount, TRANS ("Third-party"), {})
         << tile (list.installedCount, TRANS ("Installed"), "installed")
         << tile (list.missingCount, TRANS ("Missing"), "missing") << "</section>";
    page << "<section class=\"section\">" << element ("h2", htmlEscape (TRANS ("Plugins")))
         << "<table class=\"plugin-table\"><thead><tr>";
    for (const auto& header : headers())
        page << element ("th", htmlEscape (header));
    page << "</tr></thead><tbody>";
    // Cells follow the order of headers(). The status cell is written out by hand because its
    // class sits on an inner span, not on the td.
    for (const auto& row : list.rows)
        page << "<tr>" << element ("td", htmlEscape (row.name), "plugin-name") << element ("td", htmlEscape (row.maker))
             << element ("td", htmlEscape (row.format))
             << "<td><span class=\"plugin-status " << kindClass (row.statusCode) << "\">" << htmlEscape (row.status)
             << "</span></td>" << element ("td", htmlEscape (row.role)) << element ("td", htmlEscape (row.track))
             << "</tr>";
    page << "</tbody></table></section></main></body></html>";
    return page;
}

bool folderIsOurs ([[maybe_unused]] const juce::File& folder)
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    struct stat facts {};
    // lstat looks at a symbolic link itself instead of its target, so a link made by another user
    // fails the owner test even if it points to a folder of ours. A path that cannot be read
    // counts as not ours.
    return ::lstat (folder.getFullPathName().toRawUTF8(), &facts) == 0 && facts.st_uid == ::geteuid();
#else
    return true;
#endif
}

juce::File projectPluginFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Sarnik");
}

juce::File writeProjectPluginFile (const PluginListExport& list, bool asHtml, const juce::File& folder)
{
    // The order matters: the folder has to exist before its owner can be read, and createDirectory
    // also succeeds for a folder that was already there, whoever made it.
    if (!folder.createDirectory().wasOk() || !folder.isDirectory() || !folderIsOurs (folder))
        return {};
    // Most file systems allow 255 bytes per name, and the temporary file adds to it: wide
    // characters cut the name shorter than 80 characters.
    auto start = list.title.substring (0, 80);
    // Eighty characters of three bytes each make 240 bytes; dropping one at a time stops at 73
    // characters, 219 bytes. Removing whole characters never splits a UTF-8 sequence.
    while (start.getNumBytesAsUTF8() > maxBaseNameBytes)
        start = start.dropLastCharacters (1);
    const auto safe = safeFileName (start.toStdString(), "Project");
    const auto base = juce::String::fromUTF8 (safe.c_str()) + " plugins";
    const juce::String extension = asHtml ? ".html" : ".txt";
    auto file = childNamed (folder, base + extension);
    // For the title "Song" the names tried are "Song plugins.html", "Song plugins2.html", "Song
    // plugins3.html" and so on, so a list opened earlier keeps its content.
    for (int number = 2; file.exists(); ++number)
        file = childNamed (folder, base + juce::String (number) + extension);
    const auto content = asHtml ? projectPluginHtml (list, currentUiLanguage()) : projectPluginText (list);
    return writeThroughTemporary (file, content) ? file : juce::File();
}

void openProjectPluginPage (const PluginListExport& list, SystemOpener& opener, const juce::File& folder)
{
    openList (list, true, opener, folder);
}

void openProjectPluginText (const PluginListExport& list, SystemOpener& opener, const juce::File& folder)
{
    openList (list, false, opener, folder);
}

} // namespace sarnik
