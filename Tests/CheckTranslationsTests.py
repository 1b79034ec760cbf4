#!/usr/bin/env python3
"""scripts/check-translations over a small planted tree: the key list follows literals, wrappers,
constants, loops, listed tables and words given a context; a right set of files passes, and each planted fault is
refused with its file and line."""

import os
import subprocess
import sys
import tempfile
import unittest

checker = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "check-translations")

source = r'''
#include "App/Texts.h"
#define LABEL(x) TRANS (x)

namespace
{
juce::String counted (const char* text, int count)
{
    return juce::translate (text).replace ("COUNT", juce::String (count));
}

juce::String twice (const char* one, const char* more, int count) { return counted (count == 1 ? one : more, count); }

struct Row
{
    const char* code;
    const char* text;
};

const Row findings[] = {
    {"lost", "A clip was left out"},
    {"cut", "The file is cut off at NAME"},
};

const char* const months[] = {"Jan", "Feb"};
} // namespace

juce::String shown (int n, const juce::String& code)
{
    // TRANS ("not a key: a comment")
    juce::String s = TRANS ("Quote \"here\"\tand tab") + TRANS ("joined " "literal");
    s << juce::translate (juce::String::fromUTF8 ("Caf\xc3\xa9 \u00fcber")) << TRANS (R"(raw "x" text)");
    s << twice ("COUNT project", "COUNT projects", n) << juce::translate (n > 1 ? "Many" : "One");
    s << juce::translate (months[n]);
    for (const auto& row : findings)
        if (code == row.code)
            s << juce::translate (row.text).replace ("NAME", code);
    return s + juce::String (n) + " " + TRANS ("tracks");
}

juce::String most (int n) { return TRANS ("ALL of them").replace ("ALL", juce::String (n)); }
'''

tables = ("# one table\nSource/App/Other.cpp labels 1\nSource/App/Other.cpp trend returns\n"
          "sink notices * after-colon\nassign Source/App error\nshown ALL Source/App/Other.cpp\n"
          "sink omissions 1\nassign Source/App omission\nsink problems 4\n")
other = r'''
const std::pair<int, const char*> labels[] = {{1, "First label"}, {2, "Second label"}};
const char* trend (int t) { return t > 0 ? "Rising" : "Falling"; }
juce::String status (const juce::String& s) { return s == "complete" ? juce::translate (s) : juce::String(); }
void report (Result& result)
{
    result.notices.push_back ("Track 1: was left out");
    result.notices.push_back ("Markers were moved");
    result.error = "The plan is empty";
}
void warnings (juce::StringArray& out)
{
    out.add (TRANS ("Erase ALL data"));
    out.add (TRANS ("NAME LIST"));
    out.add (TRANS ("Words MUST match"));
}
juce::String translateInContext (const juce::String& text, const juce::String& context)
{
    return juce::translate (text + " (" + context + ")", juce::translate (text));
}
juce::String stepLabel() { return translateInContext ("Read", "export step"); }
// What a function adds from its parameter, or gives a member, is followed to its callers; constants
// are followed into the header that defines them; a text kept in English is marked where it is made.
void omit (Result& result, const std::string& item, const char* reason) { result.omissions.push_back ({item, reason, {}}); }
void refuse (Record& record, const char* why) { record.omission = why; }
void leaveOut (Result& result, Record& record, std::string& reason)
{
    omit (result, "Clip", "Clip is too short");
    result.omissions.push_back ({"Clip", sharedReason, {}});
    refuse (record, "Plugin is refused");
    record.omission = reasons::gone;
    reason = NEEDS_TRANS ("Position is kept in English");
}
'''
header = r'''
inline constexpr const char* sharedReason = "Reason from a header";
namespace reasons
{
inline constexpr const char* gone = "Plugin is gone";
}
'''

# Report entries as the writers build them: a notice "item: text" joined where it is made, a constant
# notice, reasons a function returns or a variable takes, containers named after the sink, a lambda
# that adds its argument, a sentence chosen whole, a count in front of a text the report knows, and
# an object's function that adds to a report, called on the object.
writers = r'''
namespace
{
const char* const macNotice = "Export: Audio Units only run on a Mac";
std::string pluginReason (const Record& record)
{
    if (! record.omission.empty())
        return record.omission;
    return record.instrument ? "Only instruments are written" : "Only effects are written";
}
} // namespace

void write (Result& result, const Record& record, const std::string& item, int n)
{
    result.notices.push_back (item + ": velocity was missing; export uses 100");
    result.notices.push_back (macNotice);
    result.notices.push_back (item + ": " + juce::translate ("Translated where it is made").toStdString());
    auto reason = record.stored.empty() ? pluginReason (record) : record.stored;
    result.omissions.push_back ({item, reason, {}});
    ExportOmissions effectOmissions;
    effectOmissions.push_back (ExportOmission {item, "Effects are loaded as Audio Units only", {}});
    auto omit = [&] (const std::string& why) { effectOmissions.push_back ({item, why, {}}); };
    omit ("This instrument cannot be written");
    const char* change = n > 1 ? "Name changed (line breaks)" : "Name changed (a line break)";
    result.notices.push_back (item + ": " + change);
    result.notices.push_back (std::to_string (n) + " notes were moved");
}
juce::String counted (const juce::String& notice) { return TRANS ("COUNT notes were moved"); }
struct Tally
{
    std::vector<Problem> problems;
    void addProblem (const juce::String& key, const juce::String& message) { problems.push_back ({key, key, key, key, message}); }
};
void exportFiles (Tally& tally) { tally.addProblem ("k", "The folder is not readable"); }
'''
# Entries no key can match: words joined with a value after the colon, a reason joined from
# pieces, and a count in front of a text the report has no pattern of.
unmatched = r'''
void write (Result& result, const std::string& label, const std::string& changes, int n)
{
    result.notices.push_back (label + ": name changed (" + changes + ")");
    result.omissions.push_back ({label, "Left out at " + changes, {}});
    result.notices.push_back (std::to_string (n) + " clips were moved");
}
'''

keys = sorted(["Falling", "Markers were moved", "Rising", "The plan is empty", "complete", "was left out",
               "A clip was left out", "COUNT project", "COUNT projects", "Caf\u00e9 \u00fcber", "Feb", "First label",
               "Jan", "Many", "One", "Quote \"here\"\tand tab", "Second label", "The file is cut off at NAME",
               "joined literal", "raw \"x\" text", "tracks", "ALL of them", "Erase ALL data", "NAME LIST",
               "Words MUST match", "Read", "Read (export step)", "Clip is too short", "Reason from a header",
               "Plugin is refused", "Plugin is gone", "Position is kept in English",
               "velocity was missing; export uses 100", "Audio Units only run on a Mac", "Translated where it is made",
               "Only instruments are written", "Only effects are written", "Effects are loaded as Audio Units only",
               "This instrument cannot be written", "Name changed (line breaks)", "Name changed (a line break)",
               "COUNT notes were moved", "The folder is not readable"], key=lambda k: k.encode("utf-8"))
# The English shown for a key of one sense of a word: the word.
english = {"Read (export step)": "Read"}


def escaped(text):
    return text.replace('"', '\\"').replace("\t", "\\t")


def translation(language, countries, entries):
    lines = ['# Sarnik interface texts: the English source text, " = ", the translation.',
             f"language: {language}", f"countries: {countries}", ""]
    lines += [f'"{escaped(k)}" = "{escaped(v)}"' for k, v in entries]
    return "".join(l + "\r\n" for l in lines).encode("utf-8")


german = [(k, "DE " + k) for k in keys]
right_de = translation("German", "de at ch", german)
# The line of a key in the German file: four header lines, then the keys in order.
line_of = {k: i + 5 for i, k in enumerate(keys)}


def replaced(key, value):
    return right_de.replace(f'"{escaped(key)}" = "DE {escaped(key)}"'.encode("utf-8"), value)


cases = [
    ("right files", right_de, []),
    ("missing key", replaced("Many", b"# left out"), ['translation-de.txt: lacks the key "Many"']),
    ("extra key", right_de + b'"Gone" = "Weg"\r\n',
     [f'translation-de.txt:{len(keys) + 5}: "Gone" is not a text of the program']),
    ("key twice", right_de + b'"One" = "Eins"\r\n',
     [f'translation-de.txt:{len(keys) + 5}: "One" appears twice (first on line {line_of["One"]})']),
    ("placeholder lost", replaced("COUNT projects", b'"COUNT projects" = "Projekte"'),
     [f'translation-de.txt:{line_of["COUNT projects"]}: the translation of "COUNT projects" lacks the '
      f'placeholder COUNT']),
    ("placeholder added", replaced("Many", b'"Many" = "NAME viele"'),
     [f'translation-de.txt:{line_of["Many"]}: the translation of "Many" adds the placeholder NAME']),
    ("placeholder swapped", replaced("The file is cut off at NAME",
                                     b'"The file is cut off at NAME" = "Die Datei endet bei COUNT"'),
     [f'translation-de.txt:{line_of["The file is cut off at NAME"]}: the translation of "The file is cut off '
      f'at NAME" lacks the placeholder NAME',
      f'translation-de.txt:{line_of["The file is cut off at NAME"]}: the translation of "The file is cut off '
      f'at NAME" adds the placeholder COUNT']),
    # Only words the program replaces are placeholders: not a heading's, not a word the tables file
    # names as shown, not a capital word no code replaces.
    ("headings and shown words", replaced("NAME LIST", b'"NAME LIST" = "NAMENSLISTE"')
     .replace(b'"Erase ALL data" = "DE Erase ALL data"', b'"Erase ALL data" = "ALLE Daten l\xc3\xb6schen"')
     .replace(b'"Words MUST match" = "DE Words MUST match"', b'"Words MUST match" = "W\xc3\xb6rter m\xc3\xbcssen passen"'),
     []),
    ("a replaced word elsewhere", replaced("ALL of them", b'"ALL of them" = "Alle"'),
     [f'translation-de.txt:{line_of["ALL of them"]}: the translation of "ALL of them" lacks the placeholder ALL']),
    ("LF only", right_de.replace(b'"Feb" = "DE Feb"\r\n', b'"Feb" = "DE Feb"\n'),
     [f'translation-de.txt:{line_of["Feb"]}: a line end that is not CR LF']),
    ("no CR LF at the end", right_de[:-2], [f"translation-de.txt:{len(keys) + 4}: the last line does not end"]),
    ("byte-order mark", b"\xef\xbb\xbf" + right_de, ["translation-de.txt:1: starts with a byte-order mark"]),
    ("not UTF-8", replaced("One", b'"One" = "Ein\xe9"'), [f'translation-de.txt:{line_of["One"]}: not UTF-8']),
    ("unescaped quote in the translation", replaced("Jan", b'"Jan" = "Der "Jan""'),
     [f'translation-de.txt:{line_of["Jan"]}: text after the translation\'s closing quote']),
    ("unescaped quote in the key", replaced("Quote \"here\"\tand tab", b'"Quote "here"\\tand tab" = "x"'),
     [f'translation-de.txt:{line_of[chr(34).join(["Quote ", "here", chr(9) + "and tab"])]}: the key\'s closing '
      f'quote is not followed by']),
    ("no equals sign", replaced("One", b'"One" "Eins"'),
     [f'translation-de.txt:{line_of["One"]}: the key\'s closing quote is not followed by']),
    ("empty translation", replaced("One", b'"One" = ""'),
     [f'translation-de.txt:{line_of["One"]}: an empty translation of "One"']),
    ("escape the reader does not know", replaced("One", b'"One" = "Ein\\\'s"'),
     [f'translation-de.txt:{line_of["One"]}: a backslash that the reader does not read as written']),
    ("line the reader skips", replaced("One", b'One = "Eins"'),
     [f'translation-de.txt:{line_of["One"]}: neither a comment, a header nor a quoted text']),
    ("wrong language line", right_de.replace(b"language: German", b"language: Deutsch"),
     ['translation-de.txt:2: "language: Deutsch", wants "language: German"']),
    ("wrong countries line", right_de.replace(b"countries: de at ch", b"countries: de"),
     ['translation-de.txt:3: "countries: de", wants "countries: de at ch"']),
]


def planted(german_file, more=None):
    folder = tempfile.TemporaryDirectory()
    files = {"Source/App/Texts.cpp": source.encode("utf-8"), "Source/App/Other.cpp": other.encode("utf-8"),
             "Source/App/Reasons.h": header.encode("utf-8"), "Source/Core/Writers.cpp": writers.encode("utf-8"),
             "scripts/translation-tables.txt": tables.encode("utf-8"), "Localization/translation-de.txt": german_file}
    files.update(more or {})
    for path, data in files.items():
        full = os.path.join(folder.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as out:
            out.write(data)
    return folder


def run(root, *args):
    return subprocess.run([sys.executable, checker, "--root", root, *args], capture_output=True, text=True)


class CheckTranslations(unittest.TestCase):
    def test_lists_every_key_and_writes_the_reference(self):
        with planted(right_de) as root:
            listed = run(root, "keys")
            self.assertEqual(listed.returncode, 0, listed.stdout)
            self.assertEqual(listed.stdout.split("\n")[:-1], [escaped(k) for k in keys])
            self.assertEqual(run(root, "write").returncode, 0)
            with open(os.path.join(root, "Localization", "reference-en.txt"), "rb") as f:
                self.assertEqual(f.read(), translation("English", "us gb", [(k, english.get(k, k)) for k in keys]))
            joins = run(root, "joins").stdout
            self.assertEqual([l.split(": ")[0] for l in joins.split("\n")[:-1]],
                             ["Source/App/Texts.cpp:31", "Source/App/Texts.cpp:38", "Source/Core/Writers.cpp:17"])

    def test_lists_the_keys_a_file_lacks(self):
        with planted(replaced("Many", b"").replace(b"\r\n\r\n\"", b"\r\n\"")) as root:
            run(root, "write")
            lacking = run(root, "missing")
            self.assertEqual(lacking.returncode, 0)
            self.assertIn(f"translation-de.txt: 1 of {len(keys)} keys missing\n  \"Many\"", lacking.stdout)

    def test_refuses_each_planted_fault_and_accepts_the_right_files(self):
        for name, german_file, messages in cases:
            with self.subTest(name), planted(german_file) as root:
                run(root, "write")
                checked = run(root, "check")
                if messages:
                    self.assertEqual(checked.returncode, 1, checked.stdout)
                    for message in messages:
                        self.assertIn(message, checked.stdout)
                else:
                    self.assertEqual(checked.returncode, 0, checked.stdout)
                    self.assertIn(f"holds the {len(keys)} keys", checked.stdout)

    def test_refuses_report_entries_that_no_key_can_match(self):
        with planted(right_de, {"Source/Core/Unmatched.cpp": unmatched.encode("utf-8")}) as root:
            run(root, "write")
            checked = run(root, "check")
            self.assertEqual(checked.returncode, 1, checked.stdout)
            for message in ["Source/Core/Unmatched.cpp:4: a report entry that no key can match",
                            "Source/Core/Unmatched.cpp:5: a report entry that no key can match",
                            'Source/Core/Unmatched.cpp:6: a count in front of a text that the report knows no pattern '
                            'of: "COUNT clips were moved"']:
                self.assertIn(message, checked.stdout)

    def test_refuses_a_stale_reference_and_a_lost_table(self):
        with planted(right_de) as root:
            run(root, "write")
            with open(os.path.join(root, "Localization", "reference-en.txt"), "ab") as f:
                f.write(b'"Old" = "Old"\r\n')
            checked = run(root, "check")
            self.assertEqual(checked.returncode, 1)
            self.assertIn(f'reference-en.txt:{len(keys) + 5}: "Old" is not a text of the program', checked.stdout)
            self.assertIn("reference-en.txt: not what 'check-translations write' writes", checked.stdout)
        with planted(right_de) as root:
            os.remove(os.path.join(root, "Source", "App", "Other.cpp"))
            checked = run(root, "check")
            self.assertEqual(checked.returncode, 1)
            self.assertIn("scripts/translation-tables.txt:2: no file Source/App/Other.cpp", checked.stdout)


if __name__ == "__main__":
    unittest.main()
