#!/usr/bin/env python3
"""lumora-cli check and fix as a person and a script see them: line numbers of cues, what
a terminal is shown, paths that find nothing, report problems found before any output,
the names the service's tables give, and check --json as the export writes it.

    typed_test.py PATH/TO/lumora-cli [unittest arguments]
"""
import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_test  # noqa: E402  (the shared fixtures: Base, Rpc, read, files_under)
from cli_test import Base, Rpc, files_under, read  # noqa: E402


def write(path, text, mode="w"):
    with open(path, mode) as f:
        f.write(text)


class LineNumbersTest(Base):
    def test_issues_point_at_the_line_of_their_cue(self):
        cases = [
            ("srt with leading blank lines and two-line cues", "a.srt",
             "\n\n1\n00:00:01,000 --> 00:00:03,000\nFirst line\nand its second.\n\n"
             "2\n00:00:02,000 --> 00:00:04,000\nOverlapping line.\n",
             ["a.srt:8: warning: #2 Overlaps an earlier subtitle [overlap]"]),
            ("vtt", "b.vtt",
             "WEBVTT\n\nNOTE a note\nthat runs on\n\n00:00:01.000 --> 00:00:03.000\nOne\n\n"
             "cue-2\n00:00:02.000 --> 00:00:04.000\nTwo\n",
             ["b.vtt:9: warning: #2 Overlaps an earlier subtitle [overlap]"]),
            ("ass", "c.ass",
             "[Script Info]\nTitle: t\n\n[Events]\nFormat: Layer, Start, End, Style, Name, "
             "MarginL, MarginR, MarginV, Effect, Text\n"
             "Dialogue: 0,0:00:01.00,0:00:03.00,Default,,0,0,0,,One\n"
             "Dialogue: 0,0:00:02.00,0:00:04.00,Default,,0,0,0,,Two\n",
             ["c.ass:7: warning: #2 Overlaps an earlier subtitle [overlap]"]),
        ]
        for name, file, text, want in cases:
            with self.subTest(name):
                write(self.path(file), text)
                r = self.cli("check", file)
                self.assertEqual(r.returncode, 1, r.stderr)
                got = [l.replace(self.work + "/", "") for l in r.stdout.splitlines()[1:]]
                self.assertEqual(got, want)

    def test_json_keeps_entry_numbers(self):
        r = self.cli("check", "--json", "overlap.srt")
        self.assertEqual([i["entry"] for i in json.loads(r.stdout)[0]["issues"]], [2])


class TerminalTest(Base):
    """Nothing lumora-cli prints for a person carries a control character of its input."""

    def assertNoControls(self, text):
        bad = [c for c in text if (ord(c) < 0x20 and c != "\n") or 0x7F <= ord(c) < 0xA0]
        self.assertEqual(bad, [], repr(text))

    def test_paths_and_texts_are_escaped(self):
        hostile = "evil\x1b]0;owned\x07\nname.srt"
        write(self.path(hostile), read(self.path("overlap.srt")))
        cases = [
            ("check", ["check", hostile], "evil\\x1b]0;owned\\a\\nname.srt"),
            ("fix", ["fix", "--out", self.out, hostile], "evil\\x1b]0;owned\\a\\nname.srt"),
            ("dry run", ["fix", "--dry-run", "--replace", "line\x1b[2J", "--with", "x\x07",
                         hostile], "--replace line\\x1b[2J --with x\\a"),
            ("missing file", ["check", "gone\x1b[31m\nred.srt"], "gone\\x1b[31m\\nred.srt"),
        ]
        for name, args, shown in cases:
            with self.subTest(name):
                r = self.cli(*args)
                self.assertNoControls(r.stdout)
                self.assertNoControls(r.stderr)
                self.assertIn(shown, r.stdout + r.stderr)

    def test_cue_text_stays_quoted_in_previews(self):
        write(self.path("t.srt"), "1\n00:00:01,000 --> 00:00:02,000\nbell\x07 here\n")
        r = self.cli("fix", "--dry-run", "--text", "upper", "t.srt")
        self.assertNoControls(r.stdout)
        self.assertIn('"BELL\\a HERE"', r.stdout)

    def test_json_output_is_left_to_json(self):
        hostile = "a\x1bb.srt"
        write(self.path(hostile), read(self.path("clean.srt")))
        r = self.cli("check", "--json", hostile)
        self.assertEqual(json.loads(r.stdout)[0]["path"], self.path(hostile))


class NothingFoundTest(Base):
    def test_folders_without_subtitles(self):
        os.makedirs(self.path("empty"))
        os.makedirs(self.path("x.srt"))
        os.makedirs(self.path("notes"))
        write(os.path.join(self.path("notes"), "a.txt"), "not subtitles\n")
        for command in (["check"], ["fix", "--out", self.out]):
            for folder in ("empty", "x.srt", "notes"):
                with self.subTest(command=command[0], folder=folder):
                    r = self.cli(*command, folder)
                    self.assertEqual(r.returncode, 2)
                    self.assertEqual(r.stdout, "")
                    self.assertIn(self.path(folder) + ": no subtitle file found", r.stderr)
        with self.subTest("beside a file that is found"):
            r = self.cli("check", "empty", "clean.srt")
            self.assertEqual(r.returncode, 2)
            self.assertIn("clean.srt: srt", r.stdout)
            self.assertIn("no subtitle file found", r.stderr)

    def test_a_folder_of_unreadable_files_names_them_only(self):
        os.makedirs(self.path("bad"))
        write(os.path.join(self.path("bad"), "g.srt"), "garbage\n")
        r = self.cli("check", "bad")
        self.assertEqual(r.returncode, 2)
        self.assertIn("g.srt: no readable subtitle entries", r.stderr)
        self.assertNotIn("no subtitle file found", r.stderr)


class ReportFirstTest(Base):
    def test_report_problems_stop_the_run_before_any_output(self):
        taken = os.path.join(self.tmp, "taken.json")
        write(taken, "mine")
        cases = [
            ("existing file", taken, "File exists"),
            ("missing folder", os.path.join(self.tmp, "nowhere", "r.csv"), "No such file or directory"),
            ("folder is a file", os.path.join(taken, "r.csv"), "Not a directory"),
        ]
        for name, report, reason in cases:
            with self.subTest(name):
                before = files_under(self.tmp)
                r = self.cli("fix", "--out", self.out, "--report", report, "clean.srt")
                self.assertEqual(r.returncode, 2)
                self.assertIn("choose a new report filename: open " + report + ": " + reason,
                              r.stderr)
                self.assertEqual(r.stdout, "")
                self.assertEqual(files_under(self.tmp), before)
                self.assertEqual(read(taken), "mine")


class NamesTest(Base):
    def test_every_switch_in_the_help_is_accepted(self):
        help_text = " ".join(self.cli("fix", "--help").stdout.split())
        listed = re.search(r"comma-separated: (.*?); \"default\"", help_text).group(1)
        names = listed.split(", ")
        self.assertIn("line-endings", names)
        self.assertIn("remove-bom", names)
        # The delivery switches use a profile's numbers, so the run names one, and those of
        # shot changes a film's changes, so it names a keyframe file.
        keyframes = os.path.join(self.tmp, "film.keyframes.txt")
        with open(keyframes, "w") as f:
            f.write("48\n96\n")
        for name in names + ["default", "all", "delivery", ",".join(names)]:
            with self.subTest(name):
                r = self.cli("fix", "--dry-run", "--profile", "bbc", "--shots", keyframes,
                             "--repair", name, "clean.srt")
                self.assertEqual(r.returncode, 0, r.stderr)
        tools = re.search(r"text tool: (.*?) --", help_text).group(1).split(", ")
        self.assertEqual(tools[0], "trim")
        for tool in tools:
            with self.subTest(tool):
                r = self.cli("fix", "--dry-run", "--text", tool, "clean.srt")
                self.assertIn(r.returncode, (0, 1), r.stderr)
                self.assertNotIn("unknown text tool", r.stderr)


class CheckJSONTest(Base):
    def test_same_bytes_as_the_export(self):
        odd = "a <b> & \"c\".srt"
        write(self.path(odd), read(self.path("overlap.srt")))
        files = [self.path(n) for n in (odd, "clean.srt", "clean.vtt")]
        exported = os.path.join(self.tmp, "export.json")
        rpc = Rpc(self)
        try:
            rpc.result("ImportPaths", files)
            rpc.result("host.wait")
            rpc.result("host.answer", exported)
            self.assertEqual(rpc.result("ExportReport", "json"), exported)
        finally:
            rpc.close()
        r = self.cli("check", "--json", *files)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout, read(exported) + "\n")


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
