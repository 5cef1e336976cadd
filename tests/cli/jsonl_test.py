#!/usr/bin/env python3
"""lumora-cli check --jsonl and fix --jsonl: one JSON object a line per file, failures too.

    jsonl_test.py PATH/TO/lumora-cli [unittest arguments]
"""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_test  # noqa: E402  (the shared test base)


class JSONLinesTest(cli_test.Base):
    def lines(self, run):
        return [json.loads(line) for line in run.stdout.splitlines()]

    def test_check_prints_a_line_per_file_then_each_failure(self):
        run = self.cli("check", "--jsonl", "clean.srt", "overlap.srt", "garbage.srt")
        self.assertEqual(run.returncode, 2)
        self.assertEqual(self.lines(run), [
            {"path": self.path("clean.srt"), "format": "srt", "encoding": "UTF-8", "entries": 2,
             "issues": []},
            {"path": self.path("overlap.srt"), "format": "srt", "encoding": "UTF-8", "entries": 2,
             "issues": [{"code": "overlap", "entry": 2, "message": "Overlaps an earlier subtitle",
                         "severity": "warning"}]},
            {"path": "garbage.srt", "error": "no readable subtitle entries; 1 malformed blocks"},
        ])
        # The failure is still told on standard error, as without --jsonl.
        self.assertIn("garbage.srt: no readable subtitle entries", run.stderr)

    def test_check_agrees_with_the_json_report(self):
        lines = self.lines(self.cli("check", "--jsonl", "overlap.srt", "clean.vtt"))
        report = json.loads(self.cli("check", "--json", "overlap.srt", "clean.vtt").stdout)
        self.assertEqual([(l["path"], l["issues"]) for l in lines],
                         [(r["path"], r["issues"]) for r in report])

    def test_fix_prints_where_each_file_went(self):
        run = self.cli("fix", "--jsonl", "--offset", "100", "--out", self.out,
                       "clean.srt", "garbage.srt", "overlap.srt")
        self.assertEqual(run.returncode, 2)
        self.assertEqual(self.lines(run), [
            {"path": self.path("clean.srt"), "output": os.path.join(self.out, "clean_fixed.srt"),
             "issues": 0},
            {"path": self.path("overlap.srt"),
             "output": os.path.join(self.out, "overlap_fixed.srt"), "issues": 1},
            {"path": "garbage.srt", "error": "no readable subtitle entries; 1 malformed blocks"},
        ])
        self.assertTrue(os.path.exists(os.path.join(self.out, "overlap_fixed.srt")))

    def test_combinations_that_cannot_print_lines_are_refused(self):
        cases = [
            (["check", "--json", "--jsonl", "clean.srt"], "choose one of --json and --jsonl"),
            (["fix", "--jsonl", "--dry-run", "--offset", "1", "clean.srt"],
             "--dry-run prints what would change, so it cannot print --jsonl"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                run = self.cli(*args)
                self.assertEqual(run.returncode, 2)
                self.assertEqual(run.stdout, "")
                self.assertIn("lumora-cli: " + message + "\n", run.stderr)


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
