#!/usr/bin/env python3
"""scripts/check-export-readers over planted exports: a stand-in for the export
tool writes the files each case plants, and each planted fault of a Logic
package, a REAPER project, an Ableton set or an audio file becomes its line,
while right files give none; known faults are printed as known and do not fail
the run, and a known fault that is gone is named. The DAWproject and FL Studio
targets are refused by the stand-in, so the npm readers are not needed here."""

import base64
import gzip
import json
import os
import plistlib
import subprocess
import sys
import tempfile
import unittest
import wave

checker = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "check-export-readers")

# The stand-in for sarnik-export-check: INPUT is a JSON file naming, per target, the files to
# write into the published folder, the report and the written project file.
TOOL = r'''#!/usr/bin/env python3
import base64, json, os, sys
source, target, folder = sys.argv[1:4]
# A source that is a project of its own keeps its plan beside it.
plan = json.load(open(source + ".plan" if os.path.exists(source + ".plan") else source)).get(target)
if plan is None:
    sys.exit("Unknown target: " + target)
published = os.path.join(folder, "Song - " + target)
for name, data in plan["files"].items():
    path = os.path.join(published, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").write(base64.b64decode(data))
open(os.path.join(published, "Export report.txt"), "w").write(plan["report"])
print("written: " + os.path.join(published, plan["written"]))
print("report: " + os.path.join(published, "Export report.txt"))
print("project: 2 tracks, 0 markers")
'''


def report(tempo="97.5", metre="3/4"):
    return (f"Sarnik export report\nOptions: samples copied: yes; tempo: from project ({tempo} BPM); "
            f"signature: {metre}; instrument choice: none\n\nSummary\nWritten items: 0\nItems omitted: 0\nTracks: 2\n")


def wav_bytes():
    with tempfile.NamedTemporaryFile(suffix=".wav") as file:
        with wave.open(file.name, "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(44100)
            out.writeframes(b"\0\0" * 441)
        with open(file.name, "rb") as written:
            return written.read()


def encoded(data):
    return base64.b64encode(data if isinstance(data, bytes) else data.encode()).decode()


def logic(bpm=97.5, metre=(3, 4), listed=("Audio Files/kick.wav",), present=("kick.wav",)):
    meta = {"BeatsPerMinute": bpm, "SongSignatureNumerator": metre[0], "SongSignatureDenominator": metre[1],
            "NumberOfTracks": 2, "AudioFiles": list(listed)}
    package = "Song.logicx/"
    files = {package + "Alternatives/000/MetaData.plist": encoded(plistlib.dumps(meta, fmt=plistlib.FMT_BINARY)),
             package + "Alternatives/000/ProjectData": encoded(b"\x23\x47\xc0\xab" + bytes(40))}
    for name in ("Alternatives/000/DisplayState.plist", "Alternatives/000/DisplayStateArchive",
                 "Resources/ProjectInformation.plist"):
        files[package + name] = encoded(plistlib.dumps({"version": 1}, fmt=plistlib.FMT_BINARY))
    for name in present:
        files[package + "Media/Audio Files/" + name] = encoded(wav_bytes())
    return {"files": files, "report": report(), "written": "Song.logicx"}


def reaper(text, report_text=None):
    return {"files": {"Song.rpp": encoded(text), "Samples/kick.wav": encoded(wav_bytes())},
            "report": report_text or report(), "written": "Song.rpp"}


# A REAPER project holding one plugin, and a report that names it and counts what it left out.
REAPER_WITH_PLUGIN = ('<REAPER_PROJECT 0.1 "7.0" 0\n<TRACK\nNAME Keys\n<FXCHAIN\nBYPASS 0 0 0\n'
                      '<VST "VST3: Comp (Maker)" Comp.vst3 0 "" 1{0123}\nAAAA\n>\n>\n>\n>\n')
PLUGIN_REPORT = (report().replace("Items omitted: 0", "Items omitted: 3") + "Plugins included: 1\n  Comp (track Keys)\n"
                 "Plugins omitted: 1\n  Gate (track Keys)\n\nLeft out by reason\n2  Clip is gone\n"
                 "1  Plugin settings are missing\n\nLeft out, one line each\nLoop | Clip is gone @ track Keys, beats 1, 2\n"
                 "Gate | Plugin settings are missing @ track Keys\n")


def ableton(data):
    return {"files": {"Song.als": encoded(data)}, "report": report(), "written": "Song.als"}


RIGHT_REAPER = '<REAPER_PROJECT 0.1 "7.0" 0\n<TRACK\n<ITEM\n<SOURCE WAVE\nFILE "Samples/kick.wav"\n>\n>\n>\n>\n'
RIGHT_ABLETON = gzip.compress(b'<?xml version="1.0" encoding="UTF-8"?>\n<Ableton><LiveSet/></Ableton>\n')
RIGHT = {"logic": logic(), "reaper": reaper(RIGHT_REAPER), "ableton": ableton(RIGHT_ABLETON)}

# What each case changes in the right plan, and the fault line it must give (the label is the input's name).
CASES = [
    ("right files", {}, None),
    ("Logic tempo", {"logic": logic(bpm=120.0)}, "case Logic Pro: MetaData.plist says 120.0 BPM, the report 97.5"),
    ("Logic metre", {"logic": logic(metre=(4, 4))},
     "case Logic Pro: MetaData.plist says the metre 4/4, the report 3/4"),
    ("Logic audio files", {"logic": logic(listed=())},
     "case Logic Pro: MetaData.plist names the audio files [], the package holds ['Audio Files/kick.wav']"),
    ("REAPER block left open", {"reaper": reaper(RIGHT_REAPER[:-2])},
     "case REAPER: the project's blocks do not close (+1)"),
    ("REAPER file missing", {"reaper": reaper(RIGHT_REAPER.replace("kick.wav", "snare.wav"))},
     "case REAPER: names the file Samples/snare.wav, which is not there"),
    ("REAPER plugins as the report names them", {"reaper": reaper(REAPER_WITH_PLUGIN, PLUGIN_REPORT)}, None),
    ("REAPER plugin the report does not name",
     {"reaper": reaper(REAPER_WITH_PLUGIN, PLUGIN_REPORT.replace("  Comp (track Keys)\n", "  Limiter (track Keys)\n"))},
     "case REAPER: the project holds the plugins Comp, the report names Limiter"),
    ("reasons that do not add up", {"reaper": reaper(REAPER_WITH_PLUGIN, PLUGIN_REPORT.replace("2  Clip is gone", "1  Clip is gone"))},
     "case REAPER: the report says 3 items omitted, its reasons count 2, its lines name 3"),
    ("a plugin count without its names",
     {"reaper": reaper(REAPER_WITH_PLUGIN, PLUGIN_REPORT.replace("  Gate (track Keys)\n", ""))},
     "case REAPER: the report counts 1 under Plugins omitted and names 0"),
    ("Ableton set not packed", {"ableton": ableton(b"<Ableton/>")},
     "case Ableton Live: the set does not unpack: Not a gzipped file (b'<A')"),
    ("Ableton XML broken", {"ableton": ableton(gzip.compress(b"<Ableton><LiveSet></Ableton>"))},
     "case Ableton Live: xmllint"),
    ("a report without its tracks", {"reaper": reaper(RIGHT_REAPER, report().replace("Tracks: 2\n", ""))},
     "case REAPER: the report states no tracks"),
    ("a group's content named on two lines",
     {"reaper": reaper(RIGHT_REAPER, report().replace("Items omitted: 0", "Items omitted: 2")
                       + "\nLeft out by reason\n2  Group track content was not exported\n\nLeft out, one line each\n"
                       + "Drums | Group track content was not exported\n" * 2)},
     "case REAPER: the report names twice: Drums | Group track content was not exported"),
    ("audio file broken",
     {"reaper": dict(reaper(RIGHT_REAPER), files={"Song.rpp": encoded(RIGHT_REAPER),
                                                  "Samples/kick.wav": encoded("not audio")})},
     "case REAPER: soxi cannot read Song - reaper/Samples/kick.wav"),
]

REFUSED = ["case DAWproject: the export failed: Unknown target: dawproject",
           "case FL Studio: the export failed: Unknown target: fl"]


class CheckExportReaders(unittest.TestCase):
    def run_checker(self, plan, known_lines):
        with tempfile.TemporaryDirectory() as folder:
            tool = os.path.join(folder, "tool")
            with open(tool, "w") as out:
                out.write(TOOL)
            os.chmod(tool, 0o755)
            source = os.path.join(folder, "case")
            with open(source, "w") as out:
                json.dump(plan, out)
            known = os.path.join(folder, "known")
            with open(known, "w") as out:
                out.write("# planted\n" + "".join(line + "\n" for line in known_lines))
            run = subprocess.run([checker, "--tool", tool, "--work", os.path.join(folder, "work"),
                                  "--known", known, source], capture_output=True, text=True, timeout=120)
            return run.returncode, run.stdout.splitlines()

    def test_each_planted_fault_is_one_line_and_fails_the_run(self):
        for what, change, expected in CASES:
            with self.subTest(what):
                code, lines = self.run_checker(dict(RIGHT, **change), REFUSED)
                faults = [line for line in lines if line.startswith("case ")]
                if expected is None:
                    self.assertEqual(faults, [], lines)
                    self.assertEqual(code, 0, lines)
                else:
                    self.assertEqual(len(faults), 1, lines)
                    self.assertTrue(faults[0].startswith(expected), faults[0])
                    self.assertEqual(code, 1, lines)
                self.assertEqual(sum(line.startswith("known: ") for line in lines), len(REFUSED), lines)

    def test_a_reaper_project_keeps_its_receives_and_master_flags_in_its_reaper_export(self):
        source = '<REAPER_PROJECT 0.1 "7.0" 0\nMASTERMUTESOLO 3\n<TRACK\n>\n<TRACK\nAUXRECV 0 0 1 0 0 0 0 0 0 -1:U 4177951 -1 \'\'\n>\n>\n'
        for what, written, expected in [
            ("as it was", source, []),
            ("bits lost", source.replace("MASTERMUTESOLO 3", "MASTERMUTESOLO 1").replace("4177951", "31"),
             ["song.rpp REAPER: MASTERMUTESOLO 3 was written 1",
              "song.rpp REAPER: the receive 0 0 1 0 0 0 0 0 0 -1:U 4177951 -1 '' was written 0 0 1 0 0 0 0 0 0 -1:U 31 -1 ''"]),
        ]:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                tool = os.path.join(folder, "tool")
                with open(tool, "w") as out:
                    out.write(TOOL)
                os.chmod(tool, 0o755)
                path = os.path.join(folder, "song.rpp")
                with open(path, "w") as out:
                    out.write(source)
                with open(path + ".plan", "w") as out:
                    json.dump({"reaper": reaper(written)}, out)
                run = subprocess.run([checker, "--tool", tool, "--work", os.path.join(folder, "work"),
                                      "--known", os.path.join(folder, "none"), path], capture_output=True, text=True,
                                     timeout=120)
                faults = [line for line in run.stdout.splitlines() if line.startswith("song.rpp REAPER: ")]
                self.assertEqual(faults, expected, run.stdout)

    def test_known_faults_are_patterns_and_gone_ones_are_named(self):
        gone = "case REAPER: a fault mended long ago"
        code, lines = self.run_checker(dict(RIGHT, logic=logic(bpm=120.0)),
                                       REFUSED + ["case Logic Pro: MetaData.plist says * BPM, the report 97.5", gone])
        self.assertEqual(code, 0, lines)
        self.assertIn("known: case Logic Pro: MetaData.plist says 120.0 BPM, the report 97.5", lines)
        self.assertIn("no longer seen: " + gone, lines)
        # Without the list the refused targets fail the run.
        code, lines = self.run_checker(RIGHT, [])
        self.assertEqual(code, 1, lines)
        self.assertEqual([line for line in lines if line.startswith("case ")], REFUSED)


if __name__ == "__main__":
    unittest.main()
