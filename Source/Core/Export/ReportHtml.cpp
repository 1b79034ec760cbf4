/*
 * Supplies two building blocks for generated pages: text made fit for markup, and a complete style
 * element. Page builders pass each piece of plain text through the escaping once and join the
 * results with their own tags. The style sheet is a constant string that depends on no state, so
 * the look of a page is settled by the class names its markup uses and by the reader's colour
 * scheme or printer.
 */
#include "Core/Export/ReportHtml.h"

namespace sarnik
{

// Escapes both quote characters as well, so the result also fits inside a quoted attribute such as
// title or href. It must run once per text: a second pass would turn "&lt;" into "&amp;lt;", and
// the reader would see the entity instead of the character.
juce::String htmlEscape (const juce::String& text)
{
    // The ampersand has to go first. "a<b" becomes "a&lt;b"; if "&" were replaced after "<", the
    // new entity's own ampersand would be escaped again.
    return text.replace ("&", "&amp;")
        .replace ("<", "&lt;")
        .replace (">", "&gt;")
        .replace ("\"", "&quot;")
        .replace ("'", "&#39;");
}

// The string includes its own style tags and goes into a page as it is, never through htmlEscape.
juce::String reportStyleSheet()
{
    // Colours are custom properties on :root, and the later rules refer to them by name, so a new
    // colour needs a value in the dark set and usually in the light and print sets. The order of
    // the three sets matters: they have equal weight in the cascade, so print must follow light to
    // win when a light-scheme system prints. In split and legend, "span+span" gives every part
    // after the first the darker accent, which keeps the bar and its key in step.
    return "<style>\n"
           ":root{--background:#17191c;--panel:#212429;--panelLight:#1a1d21;--panelDark:#121417;--line:#333840;"
           "--lineHi:#454b56;--text:#e6e8ea;--textSoft:#b4b9c0;--textDim:#8b9099;--textFaint:#6a7078;"
           "--accent:#ff8c00;--accentHi:#ffa12e;--accentDark:#a85c00;--onAccent:#1c1206;--accentSoft:#2a1f10;"
           "--good:#4caf50;--goodSoft:#1d2c1f;--warning:#ecd23c;--warningSoft:#2b2711;--error:#e04040;--page:#0b0c0e}\n"
           "@media (prefers-color-scheme: light){:root{--background:#fff;--panel:#f4f5f6;--panelLight:#e9ebed;"
           "--panelDark:#f8f9fa;--line:#d5d8dc;--lineHi:#b7bdc4;--text:#202329;--textSoft:#454b53;--textDim:#69717a;"
           "--textFaint:#828991;--accent:#c96500;--accentHi:#a84f00;--accentDark:#e1a36d;--onAccent:#fff;"
           "--accentSoft:#fff3e8;--good:#287b32;--goodSoft:#e8f4e9;--warning:#a98200;--warningSoft:#fbf5d8;"
           "--error:#b52424;--page:#eef0f2}}\n"
           "@media print{:root{--background:#fff;--panel:#fff;--panelLight:#f4f4f4;--panelDark:#fff;--line:#bbb;"
           "--lineHi:#999;--text:#111;--textSoft:#222;--textDim:#444;--textFaint:#555;--accent:#555;--accentHi:#333;"
           "--accentDark:#999;--accentSoft:#fff;--good:#222;--goodSoft:#fff;--warning:#555;--warningSoft:#fff;"
           "--error:#333;--page:#fff}body{padding:0}.page{box-shadow:none;border:0}}\n"
           "body{margin:0;padding:40px 24px;background:var(--page);color:var(--text);"
           "font:15px/1.55 system-ui,-apple-system,'Segoe UI',sans-serif}\n"
           ".page{max-width:960px;margin:0 auto;padding:34px 42px 38px;background:var(--background);"
           "border:1px solid var(--line);border-radius:14px;box-shadow:0 10px 40px rgba(0,0,0,.25)}\n"
           ".head{display:flex;align-items:center;gap:16px}\n"
           ".mark{width:46px;height:46px;padding:11px;border-radius:50%;box-sizing:border-box;"
           "background:var(--goodSoft);color:var(--good)}\n"
           ".mark.warn{background:var(--warningSoft);color:var(--warning)}\n"
           "h1{font-size:25px;line-height:1.2;margin:0}\n"
           ".meta{margin-top:5px;color:var(--textDim);font-size:13px;overflow-wrap:anywhere}\n"
           ".tiles{display:flex;flex-wrap:wrap;gap:13px;margin:28px 0 4px}\n"
           ".tile{flex:1 1 180px;padding:16px 18px;background:var(--panel);border:1px solid var(--line);border-radius:10px}\n"
           ".n{font-size:31px;font-weight:650;font-variant-numeric:tabular-nums}\n"
           ".tile.ok .n{color:var(--good)}.tile.warn .n{color:var(--warning)}\n"
           ".label{font-size:12px;color:var(--textDim);font-weight:600}\n"
           ".detail{font-size:12px;color:var(--textFaint);line-height:1.45}\n"
           ".section{margin-top:30px}\n"
           "h2{font-size:11px;color:var(--textDim);font-weight:750;text-transform:uppercase;letter-spacing:.09em}\n"
           ".split{display:flex;height:9px;border-radius:5px;overflow:hidden;border:1px solid var(--line)}\n"
           ".split span{background:var(--accent)}.split span+span{background:var(--accentDark)}\n"
           ".legend{display:flex;gap:18px;font-size:12px;color:var(--textDim)}\n"
           ".legend i{display:inline-block;width:9px;height:9px;margin-right:6px;background:var(--accent)}\n"
           ".legend span+span i{background:var(--accentDark)}\n"
           "</style>";
}

} // namespace sarnik
