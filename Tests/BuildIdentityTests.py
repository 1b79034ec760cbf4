#!/usr/bin/env python3
"""cmake/BuildIdentity.cmake over small planted trees: a git checkout gives its
commit and the commit's date, a plus only while the tree has changes, a tree
that is no checkout of its own says so, and an unchanged identity leaves the
header untouched so that nothing compiles again."""

import os
import subprocess
import sys
import tempfile
import unittest

script = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "BuildIdentity.cmake")
quiet = dict(os.environ, GIT_AUTHOR_NAME="Ann", GIT_AUTHOR_EMAIL="ann@example.invalid",
             GIT_COMMITTER_NAME="Ann", GIT_COMMITTER_EMAIL="ann@example.invalid",
             GIT_AUTHOR_DATE="2026-03-04T23:30:00+00:00", GIT_COMMITTER_DATE="2026-03-04T23:30:00+00:00",
             GIT_CONFIG_NOSYSTEM="1", GIT_CONFIG_GLOBAL=os.devnull)


def git(tree, *arguments):
    return subprocess.run(["git", "-C", tree, *arguments], env=quiet, check=True,
                          capture_output=True, text=True).stdout.strip()


def checkout(tree):
    git(tree, "init", "-q")
    with open(os.path.join(tree, "song.txt"), "w") as out:
        out.write("one\n")
    git(tree, "add", "song.txt")
    git(tree, "commit", "-q", "-m", "first")


def identity(tree, header):
    subprocess.run(["cmake", f"-DSOURCE_DIR={tree}", f"-DOUTPUT={header}", "-P", script],
                   env=quiet, check=True, capture_output=True)
    with open(header) as text:
        lines = [line.split(" ", 2)[1:] for line in text if line.startswith("#define ")]
    return {name: value.strip().strip('"') for name, value in lines}


def edit(tree, name, text):
    with open(os.path.join(tree, name), "w") as out:
        out.write(text)


# Each case plants a tree (a checkout of one commit, unless `plain`), changes it,
# and names the identity it must give; "HEAD" stands for the commit's short name.
cases = [
    ("clean checkout", False, lambda tree: None, ("1", "HEAD", "2026-03-04", "0")),
    ("changed file", False, lambda tree: edit(tree, "song.txt", "two\n"), ("1", "HEAD", "2026-03-04", "1")),
    ("new file beside the commit", False, lambda tree: edit(tree, "new.txt", "x\n"), ("1", "HEAD", "2026-03-04", "1")),
    ("file the checkout ignores", False,
     lambda tree: (edit(tree, ".gitignore", "build/\n"), git(tree, "add", ".gitignore"),
                   git(tree, "commit", "-q", "-m", "ignore"), os.mkdir(os.path.join(tree, "build")),
                   edit(tree, "build/out.o", "x")),
     ("1", "HEAD", "2026-03-04", "0")),
    ("folder that is no checkout", True, lambda tree: None, ("0", "", "", "0")),
    ("folder inside a checkout it is not the top of", False,
     lambda tree: os.mkdir(os.path.join(tree, "inner")), ("0", "", "", "0")),
    ("checkout without a commit", True, lambda tree: git(tree, "init", "-q"), ("0", "", "", "0")),
]


class BuildIdentity(unittest.TestCase):
    def test_each_tree_gives_its_identity(self):
        for name, plain, change, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                tree = os.path.join(folder, "tree")
                os.mkdir(tree)
                if not plain:
                    checkout(tree)
                change(tree)
                source = os.path.join(tree, "inner") if name.startswith("folder inside") else tree
                got = identity(source, os.path.join(folder, "identity.h"))
                head = git(tree, "rev-parse", "--short=8", "HEAD") if expected[1] == "HEAD" else ""
                self.assertEqual((got["SARNIK_GIT_CHECKOUT"], got["SARNIK_COMMIT_TEXT"],
                                  got["SARNIK_COMMIT_DATE_TEXT"], got["SARNIK_TREE_CHANGED"]),
                                 (expected[0], head, expected[2], expected[3]))

    def test_the_header_is_rewritten_only_when_the_identity_changes(self):
        with tempfile.TemporaryDirectory() as folder:
            tree, header = os.path.join(folder, "tree"), os.path.join(folder, "identity.h")
            os.mkdir(tree)
            checkout(tree)
            first = identity(tree, header)
            os.utime(header, (1_000_000_000, 1_000_000_000))
            self.assertEqual(identity(tree, header), first)
            self.assertEqual(os.stat(header).st_mtime, 1_000_000_000)
            edit(tree, "song.txt", "two\n")
            git(tree, "commit", "-q", "-am", "second")
            second = identity(tree, header)
            self.assertNotEqual(second["SARNIK_COMMIT_TEXT"], first["SARNIK_COMMIT_TEXT"])
            self.assertNotEqual(os.stat(header).st_mtime, 1_000_000_000)


if __name__ == "__main__":
    unittest.main()
