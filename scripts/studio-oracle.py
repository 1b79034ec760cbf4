#!/usr/bin/env python3
"""What the filter studio should show for a library file, worked out again from
the tables alone: the tiles (patterns with their members, or sample keys), the
heading's counts and the program and key counts of the filter panel.

The studio's own queries are not used; the rules are restated here so that a
fault in either side shows as a difference. The current calculation versions
come from the caller (--calc NAME=VERSION), as they are the program's own
table, not a query.

Prints one JSON object:
  {"tiles": [[representative, [members...]], ...] or ["sample key", ...],
   "clips": N, "programs": {name: count}, "keys": {name: count}}
"""

import argparse
import json
import math
import re
import sqlite3
import sys

NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
NUMBER = re.compile(r"^[+]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$")


def key_name(bit):
    return NOTE_NAMES[bit % 12] + (" minor" if bit >= 12 else " major")


def key_bit(name):
    for bit in range(24):
        if key_name(bit) == name:
            return bit
    return None


def positive(text):
    """The stored text as a number above 0, else None."""
    text = (text or "").strip()
    if not NUMBER.match(text):
        return None
    value = float(text)
    return value if math.isfinite(value) and value > 0 else None


def tempo_code(text, automated):
    if automated:
        return 1
    if not text:
        return 2
    return 0 if positive(text) is not None else 3


def tempo_band(tempo):
    for band, upper in enumerate((90, 110, 130, 150)):
        if tempo < upper:
            return band
    return 4


def present_projects(db):
    rows = db.execute(
        "SELECT p.id, COALESCE(p.application_name, ''), COALESCE(p.tempo, ''), p.tempo_automated "
        "FROM projects p WHERE p.uid NOT IN "
        "(SELECT project_uid FROM user_project_data WHERE removed_at IS NOT NULL)")
    return {r[0]: {"app": r[1], "tempo": r[2], "automated": r[3] == 1} for r in rows}


def current_calcs(db, versions, projects):
    calcs = {p: set() for p in projects}
    for project, name, version in db.execute("SELECT project_id, calc_name, calc_version FROM project_calcs"):
        if project in calcs and versions.get(name) == version:
            calcs[project].add(name)
    return calcs


def search_hits(db, word, projects):
    """Outer clips whose own name or track name holds the word. The word is
    chosen to occur in no project's or sample's text, which the caller's cases
    rely on; that is checked here so that a changed fixture fails loudly."""
    needle = word.lower()
    for table, columns in (("projects", ("path", "title", "artist", "genre", "comment", "application_name")),
                           ("samples", ("path", "file_name")),
                           ("user_project_data", ("display_name",))):
        for column in columns:
            for (text,) in db.execute("SELECT %s FROM %s" % (column, table)):
                if text and needle in text.lower():
                    sys.exit("the search word %r also occurs in %s.%s: %r" % (word, table, column, text))
    hits = set()
    for clip, project, clip_name, track_name in db.execute(
            "SELECT c.id, c.project_id, COALESCE(c.name, ''), COALESCE(t.name, '') FROM clips c "
            "JOIN tracks t ON t.id = c.track_id"):
        if project in projects and (needle in clip_name.lower() or needle in track_name.lower()):
            hits.add(clip)
    return hits


def patterns(db, args, versions):
    projects = present_projects(db)
    calcs = current_calcs(db, versions, projects)
    kinds = {}
    for clip, notes, audio in db.execute(
            "SELECT clip_id, SUM(kind = 'notes'), SUM(kind = 'audio') FROM contents GROUP BY clip_id"):
        kinds[clip] = "notes" if notes > 0 else "audio" if audio > 0 else ""

    clips = []
    for row in db.execute(
            "SELECT c.id, c.project_id, COALESCE(c.name, ''), a.fingerprint, a.key_fits, a.note_count "
            "FROM clips c LEFT JOIN clip_analysis a ON a.clip_id = c.id "
            "WHERE c.placement <> 'inner' ORDER BY c.id"):
        if row[1] in projects:
            clips.append(row)

    groups, by_fingerprint = [], {}
    for clip, project, name, fingerprint, key_fits, note_count in clips:
        has = calcs[project]
        group = None
        if fingerprint is not None and "fingerabdruck" in has:
            group = by_fingerprint.get(fingerprint)
        info = projects[project]
        code = tempo_code(info["tempo"], info["automated"])
        if group is None:
            group = {"members": [], "projects": set(), "apps": set(), "name": name, "kind": kinds.get(clip, ""),
                     "tempo": positive(info["tempo"]) if code == 0 else None,
                     "tempo_reason": "" if code == 0 else "varies" if code == 1 else "unknown",
                     "fit": None, "no_notes": True}
            groups.append(group)
            if fingerprint is not None and "fingerabdruck" in has:
                by_fingerprint[fingerprint] = group
        else:
            if code == 1:
                group["tempo"], group["tempo_reason"] = None, "varies"
            elif group["tempo_reason"] not in ("varies", "mixed"):
                if code != 0:
                    group["tempo"], group["tempo_reason"] = None, "unknown"
                elif group["tempo"] is not None and group["tempo"] != positive(info["tempo"]):
                    group["tempo"], group["tempo_reason"] = None, "mixed"
        group["members"].append(clip)
        group["projects"].add(project)
        group["apps"].add(info["app"])
        if not ("notenzahl" in has and note_count is not None and note_count == 0):
            group["no_notes"] = False
        if "tonart-passt" in has and key_fits is not None:
            group["fit"] = (group["fit"] or 0) | key_fits

    restriction = None
    if args.search:
        word = args.search[1:] if args.search.startswith("-") else args.search
        hits = search_hits(db, word, projects)
        if args.search.startswith("-"):
            hits = {c[0] for c in clips} - hits
        restriction = hits

    wanted_bit = key_bit(args.key) if args.key else None
    tiles, programs, keys, total = [], {}, {}, 0
    for g in groups:
        if restriction is not None and not restriction.intersection(g["members"]):
            continue
        if g["kind"] != "notes" or g["no_notes"]:
            continue
        tempo_ok = args.tempo_band is None or (g["tempo"] is not None and tempo_band(g["tempo"]) == args.tempo_band)
        key_ok = args.key is None or (wanted_bit is not None and g["fit"] is not None and g["fit"] >> wanted_bit & 1)
        program_ok = args.program is None or args.program in g["apps"]
        several_ok = not args.several or len(g["projects"]) > 1
        if tempo_ok and program_ok and several_ok and g["fit"] is not None:
            for bit in range(24):
                if g["fit"] >> bit & 1:
                    keys[key_name(bit)] = keys.get(key_name(bit), 0) + 1
        if tempo_ok and key_ok and several_ok:
            for app in g["apps"]:
                if app:
                    programs[app] = programs.get(app, 0) + 1
        if tempo_ok and key_ok and program_ok and several_ok:
            tiles.append([min(g["members"]), sorted(g["members"])])
            total += len(g["members"])
    # The default order: more members first, then the representative.
    tiles.sort(key=lambda tile: (-len(tile[1]), tile[0]))
    return {"tiles": tiles, "clips": total, "programs": programs, "keys": keys}


def files(db, args):
    projects = present_projects(db)
    parents = {clip: (parent, placement) for clip, parent, placement in
               db.execute("SELECT id, parent_clip_id, placement FROM clips")}

    def outer(clip):
        while clip in parents and parents[clip][1] == "inner":
            clip = parents[clip][0]
        return clip

    users, clips, instruments = {}, {}, {}
    # A sample is used by the clips that hold it (an inner clip stands for its
    # outer clip, which is of the same project) and by the instruments.
    for key, project, clip in db.execute(
            "SELECT s.sample_key, s.project_id, x.clip_id FROM samples s JOIN contents x ON x.sample_id = s.id"):
        if project in projects:
            users.setdefault(key, set()).add(project)
            clips.setdefault(key, set()).add(outer(clip))
    for key, project in db.execute(
            "SELECT s.sample_key, s.project_id FROM instrument_samples i JOIN samples s ON s.id = i.sample_id"):
        if project in projects:
            users.setdefault(key, set()).add(project)
            instruments[key] = instruments.get(key, 0) + 1
    tiles, programs = [], {}
    # The default order: more uses first, then the sample key.
    for key in sorted(users, key=lambda k: (-(len(clips.get(k, ())) + instruments.get(k, 0)), k)):
        apps = {projects[p]["app"] for p in users[key] if projects[p]["app"]}
        several_ok = not args.several or len(users[key]) > 1
        if several_ok:
            for app in apps:
                programs[app] = programs.get(app, 0) + 1
        if several_ok and (args.program is None or args.program in apps):
            tiles.append(key)
    return {"tiles": tiles, "programs": programs, "keys": {}}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--db", required=True)
    parser.add_argument("--calc", action="append", default=[], help="NAME=VERSION")
    parser.add_argument("--mode", type=int, default=0)
    parser.add_argument("--program")
    parser.add_argument("--several", action="store_true")
    parser.add_argument("--tempo-band", type=int)
    parser.add_argument("--key")
    parser.add_argument("--search")
    args = parser.parse_args()
    versions = {}
    for pair in args.calc:
        name, _, version = pair.partition("=")
        versions[name] = int(version)
    db = sqlite3.connect("file:%s?mode=ro" % args.db, uri=True)
    result = files(db, args) if args.mode == 1 else patterns(db, args, versions)
    json.dump(result, sys.stdout, sort_keys=True)
    print()


if __name__ == "__main__":
    main()
