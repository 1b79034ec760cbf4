#!/usr/bin/env python3
"""scripts/check-layers over small planted trees: a right tree passes, and each
wrong include, include circle (of folders, files or pieces), core folder out of
its order, missing rule or SQL outside the database folder is refused with a
message that names it."""

import os
import subprocess
import sys
import tempfile
import unittest

checker = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "check-layers")


def readme(allowed):
    return f"What this folder holds.\n\nMay include: {allowed}.\n"


# A tree that follows every rule: the layers with their READMEs and one include down each step.
right_tree = {
    "Source/Core/Model/README.md": readme("nothing of the program's own"),
    "Source/Core/Model/Song.h": "#pragma once\n#include <juce_core/juce_core.h>\n",
    "Source/Core/Database/README.md": readme("Core/Model"),
    "Source/Core/Database/Store.h": '#pragma once\n#include "Core/Model/Song.h"\n',
    "Source/App/Rows/README.md": readme("Core"),
    "Source/App/Rows/SongRows.h": '#pragma once\n#include "Core/Database/Store.h"\n#include <juce_events/juce_events.h>\n',
    "Source/UI/Look/README.md": readme("Core"),
    "Source/UI/Look/Palette.h": "#pragma once\n#include <juce_graphics/juce_graphics.h>\n",
    "Source/UI/Controls/README.md": readme("Core, UI/Look"),
    "Source/UI/Controls/Button.h": '#pragma once\n#include "UI/Look/Palette.h"\n',
    "Source/UI/Views/README.md": readme("Core, App, UI/Look, UI/Controls"),
    "Source/UI/Views/SongView.h": '#pragma once\n#include "App/Rows/SongRows.h"\n#include "UI/Controls/Button.h"\n',
    "Source/UI/Views/Detail/README.md": readme("Core, App, UI/Look, UI/Controls, UI/Views"),
    "Source/UI/Views/Detail/DetailView.h": '#pragma once\n#include "UI/Views/SongView.h"\n',
    "Source/Window/README.md": readme("Core, App, UI"),
    "Source/Window/MainContent.h": '#pragma once\n#include "UI/Views/Detail/DetailView.h"\n',
    "Source/Window/MainContent.cpp": '#include "Window/MainContent.h"\n#include <juce_gui_basics/juce_gui_basics.h>\n',
    "Tests/Window/MainContentTests.cpp": '#include "Window/MainContent.h"\n',
    # SQL in the database folder, in a reader of SQLite sessions and in the tests; capitals,
    # statement words and sqlite3 in texts and comments that are no statement.
    "Source/Core/Database/Store.cpp": '#include "Core/Database/Store.h"\n#include <sqlite3.h>\n'
                                      'int count (sqlite3* db) { return run (db, "SELECT COUNT(*) FROM songs"); }\n'
                                      'void begin (Db& db) { db.exec ("BEGIN IMMEDIATE"); }\n',
    "Source/Core/Readers/Luna/README.md": readme("Core/Model"),
    "Source/Core/Readers/Luna/Tables.cpp": '#include <sqlite3.h>\nconst char* sql = "SELECT uid FROM tracks";\n',
    "Tests/Window/StoreTests.cpp": 'const char* sql = "INSERT INTO songs (id) VALUES (1)";\n',
    "Source/App/Rows/SongRows.cpp": '#include "App/Rows/SongRows.h"\n'
                                    '// Rows per INSERT stay few; sqlite3_step is the database\'s to call.\n'
                                    '/* A block comment: sqlite3_open\n   and SELECT x FROM y over two lines. */\n'
                                    'auto a = TRANS ("Update the library"), b = TRANS ("Select from the list");\n'
                                    'auto c = TRANS ("UPDATE"), d = TRANS ("Choose SELECT or DELETE"), e = "Begin";\n'
                                    "auto quote = '\"'; auto f = TRANS (\"Delete from library\");\n",
}

# Each case changes the right tree (a text plants or replaces a file, None removes it)
# and names what the checker must say; an empty message means the tree must pass.
cases = [
    ("right tree", {}, ""),
    ("control includes a view, though its README allows it",
     {"Source/UI/Controls/README.md": readme("Core, UI/Look, UI/Views"),
      "Source/UI/Controls/Grip.cpp": '#include "UI/Views/SongView.h"\n'},
     "UI/Controls sits below UI/Views"),
    ("look includes a control",
     {"Source/UI/Look/Look.cpp": '#include "UI/Controls/Button.h"\n'},
     "UI/Look sits below UI/Controls"),
    ("look includes an area of the views",
     {"Source/UI/Look/Look.cpp": '#include "UI/Views/Detail/DetailView.h"\n'},
     "UI/Look sits below UI/Views"),
    ("view includes the window, though its README allows it",
     {"Source/UI/Views/README.md": readme("Core, App, UI/Look, UI/Controls, Window"),
      "Source/UI/Views/Back.cpp": '#include "Window/MainContent.h"\n'},
     "nothing includes Source/Window"),
    ("core includes an unlisted folder",
     {"Source/Core/Model/Back.cpp": '#include "Core/Database/Store.h"\n'},
     "Source/Core/Model may include only its own folders"),
    ("subfolder of a lower core folder includes a higher one, though its README allows it",
     {"Source/Core/Export/README.md": readme("Core/Database"),
      "Source/Core/Export/Runs/README.md": readme("Core/Database, Core/Export"),
      "Source/Core/Export/Runs/Report.h": '#pragma once\n#include "Core/Database/Store.h"\n',
      "Source/Core/Database/Queries/README.md": readme("Core/Database, Core/Export"),
      "Source/Core/Database/Queries/Rows.cpp": '#include "Core/Database/Store.h"\n#include "Core/Export/Runs/Report.h"\n'},
     "Source/Core/Database/Queries/Rows.cpp:2: includes Core/Export/Runs/Report.h, "
     "but Core/Database sits below Core/Export"),
    ("core folder includes one of its own step, though its README allows it",
     {"Source/Core/Media/README.md": readme("Core/Model"),
      "Source/Core/Media/Clip.h": '#pragma once\n#include "Core/Model/Song.h"\n',
      "Source/Core/Plugins/README.md": readme("Core/Model, Core/Media"),
      "Source/Core/Plugins/State.h": '#pragma once\n#include "Core/Media/Clip.h"\n'},
     "Source/Core/Plugins/State.h:2: includes Core/Media/Clip.h, but Core/Plugins and Core/Media stand side by side"),
    ("top-level core folder without its step",
     {"Source/Core/Extra/README.md": readme("Core/Model"),
      "Source/Core/Extra/Extra.h": '#pragma once\n#include "Core/Model/Song.h"\n'},
     "Source/Core/Extra: a top-level folder of the core without its step in core_order"),
    ("application includes a GUI module",
     {"Source/App/Rows/Drawn.h": "#pragma once\n#include <juce_gui_basics/juce_gui_basics.h>\n"},
     "include no GUI module: juce_gui_basics/juce_gui_basics.h"),
    ("core includes an audio device module",
     {"Source/Core/Model/Device.h": "#pragma once\n#include <juce_audio_devices/juce_audio_devices.h>\n"},
     "the core includes no audio device module"),
    ("folder without a README",
     {"Source/App/Rows/README.md": None},
     "Source/App/Rows: holds source files but no README.md"),
    ("subfolder inherits nothing from its parent",
     {"Source/UI/Views/Detail/README.md": None},
     "Source/UI/Views/Detail: holds source files but no README.md"),
    ("README without its line",
     {"Source/Window/README.md": "The window, but no rule.\n"},
     "Source/Window/README.md: no 'May include:' line"),
    ("two folders include each other, though their READMEs allow it",
     {"Source/Core/Model/README.md": readme("Core/Database"),
      "Source/Core/Model/Back.cpp": '#include "Core/Database/Store.h"\n'},
     "folder circle Core/Database -> Core/Model -> Core/Database: "
     "Source/Core/Database/Store.h:2 includes Core/Model/Song.h; "
     "Source/Core/Model/Back.cpp:1 includes Core/Database/Store.h"),
    ("three folders include each other in a ring",
     {"Source/Core/Model/README.md": readme("App"),
      "Source/Core/Model/Rows.h": '#pragma once\n#include "App/Rows/SongRows.h"\n'},
     "folder circle App/Rows -> Core/Database -> Core/Model -> App/Rows"),
    ("folder and its subfolder include each other",
     {"Source/UI/Views/Back.cpp": '#include "UI/Views/Detail/DetailView.h"\n'},
     "folder circle UI/Views -> UI/Views/Detail -> UI/Views"),
    ("two files of one folder include each other",
     {"Source/Core/Model/Song.h": '#pragma once\n#include "Core/Model/Tempo.h"\n',
      "Source/Core/Model/Tempo.h": '#pragma once\n#include "Core/Model/Song.h"\n'},
     "file circle Core/Model/Song.h -> Core/Model/Tempo.h -> Core/Model/Song.h"),
    ("a part and the content that owns it include each other through their sources",
     {"Source/Window/Part.h": '#pragma once\n#include "UI/Views/SongView.h"\n',
      "Source/Window/Part.cpp": '#include "Window/Part.h"\n#include "Window/MainContent.h"\n',
      "Source/Window/MainContent.cpp": '#include "Window/MainContent.h"\n#include "Window/Part.h"\n'},
     "piece circle MainContent -> Part -> MainContent in Source/Window: "
     "Source/Window/MainContent.cpp:2 includes Window/Part.h; Source/Window/Part.cpp:2 includes Window/MainContent.h"),
    ("three pieces of a core folder include each other in a ring through headers and sources",
     {"Source/Core/Model/Song.cpp": '#include "Core/Model/Song.h"\n#include "Core/Model/Tempo.h"\n',
      "Source/Core/Model/Tempo.h": '#pragma once\n#include "Core/Model/Meter.h"\n',
      "Source/Core/Model/Meter.h": "#pragma once\n",
      "Source/Core/Model/Meter.cpp": '#include "Core/Model/Meter.h"\n#include "Core/Model/Song.h"\n'},
     "piece circle Meter -> Song -> Tempo -> Meter in Source/Core/Model"),
    ("a folder left to hold circles whose circles are broken",
     {"Source/Core/Readers/Sonar/README.md": readme("Core/Model"),
      "Source/Core/Readers/Sonar/SonarFile.cpp": '#include "Core/Model/Song.h"\n'},
     "Source/Core/Readers/Sonar: its pieces include each other in no circle any more"),
    ("a part includes the content, which includes only its header",
     {"Source/Window/Part.h": '#pragma once\n#include "UI/Views/SongView.h"\n',
      "Source/Window/Part.cpp": '#include "Window/Part.h"\n#include "Window/MainContent.h"\n',
      "Source/Window/MainContent.h": '#pragma once\n#include "UI/Views/Detail/DetailView.h"\nclass Part;\n'},
     ""),
    ("application runs a query of its own",
     {"Source/App/Rows/Query.cpp": 'auto rows = read (db, "SELECT id, name FROM songs WHERE id=?1");\n'},
     'Source/App/Rows/Query.cpp:1: SQL outside Source/Core/Database: "SELECT id, name FROM songs WHERE id=?1"'),
    ("statement split over two literals",
     {"Source/App/Rows/Query.cpp": 'auto rows = read (db, "SELECT p.id,p.name "\n                    "FROM songs p");\n'},
     "Source/App/Rows/Query.cpp:1: SQL outside Source/Core/Database"),
    ("application opens its own transaction",
     {"Source/App/Rows/Read.cpp": 'bool read (Db& db) { return db.exec ("BEGIN") && db.exec ("COMMIT"); }\n'},
     'Source/App/Rows/Read.cpp:1: SQL outside Source/Core/Database: "COMMIT"'),
    ("application steps a statement itself",
     {"Source/App/Rows/Step.cpp": '#include <sqlite3.h>\n'},
     "Source/App/Rows/Step.cpp:1: sqlite3 outside Source/Core/Database: sqlite3"),
    ("sqlite3 call after a closed block comment",
     {"Source/Core/Model/Step.cpp": '/* steps */ int r = sqlite3_step (s); // sqlite3 is not here\n'},
     "Source/Core/Model/Step.cpp:1: sqlite3 outside Source/Core/Database: sqlite3_step"),
    ("tests without a source folder to mirror",
     {"Tests/Gone/GoneTests.cpp": "\n"},
     "Tests/Gone: no folder Source/Gone"),
]

# Each statement shape, alone in a view, is refused.
cases += [(f"view holds {shape}", {"Source/UI/Views/Edit.cpp": f'auto sql = "{shape}";\n'},
           "Source/UI/Views/Edit.cpp:1: SQL outside Source/Core/Database")
          for shape in ("INSERT OR REPLACE INTO songs (id) VALUES (1)", "DELETE FROM songs", "UPDATE songs SET name=?1",
                        "CREATE TABLE IF NOT EXISTS t (x)", "DROP INDEX idx", "PRAGMA foreign_keys=ON",
                        "WITH RECURSIVE n(i) AS (VALUES (1))", "ROLLBACK", "BEGIN IMMEDIATE")]


def planted(changes):
    tree = dict(right_tree)
    tree.update(changes)
    folder = tempfile.TemporaryDirectory()
    for path, text in tree.items():
        if text is None:
            continue
        full = os.path.join(folder.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)
    return folder


class CheckLayers(unittest.TestCase):
    def test_refuses_each_wrong_tree_and_accepts_the_right_one(self):
        for name, changes, message in cases:
            with self.subTest(name), planted(changes) as root:
                run = subprocess.run([sys.executable, checker, root], capture_output=True, text=True)
                if message:
                    self.assertEqual(run.returncode, 1, run.stdout)
                    self.assertIn(message, run.stdout)
                else:
                    self.assertEqual(run.returncode, 0, run.stdout)
                    self.assertIn("every include follows", run.stdout)


if __name__ == "__main__":
    unittest.main()
