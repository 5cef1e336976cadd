#!/usr/bin/env python3
"""lumora-cli fix with the delivery repairs: --profile, the switch names, their log lines and
the errors of a missing or unknown profile.

    delivery_test.py PATH/TO/lumora-cli [unittest arguments]
"""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_test  # noqa: E402  (the shared test base)

# Cue 1 overlaps cue 2; cue 2 is short and fast; cue 3 is a sound description; cue 4 holds a
# speaker label, mojibake and a line over 42 characters.
TIGHT = ("1\n00:00:01,000 --> 00:00:03,000\nFirst\n\n"
         "2\n00:00:02,900 --> 00:00:03,200\nSecond line here\n\n"
         "3\n00:00:04,000 --> 00:00:05,000\n[door slams]\n\n"
         "4\n00:00:06,000 --> 00:00:09,000\n"
         "JOHN: Caf\u00c3\u00a9 au lait is what I would like to drink now\n")

NAMES = "netflix-adult, netflix-children, bbc"


class Delivery(cli_test.Base):
    def setUp(self):
        super().setUp()
        with open(self.path("tight.srt"), "w", encoding="utf-8") as f:
            f.write(TIGHT)

    def fix(self, *args):
        """Runs fix on tight.srt into a fresh folder (self.saved) with its own report."""
        self.runs = getattr(self, "runs", 0) + 1
        self.saved = os.path.join(self.out, str(self.runs))
        report = os.path.join(self.tmp, "report%d.json" % self.runs)
        r = self.cli("fix", *args, "--out", self.saved, "--report", report, "tight.srt")
        return r, (json.loads(cli_test.read(report))[0] if os.path.exists(report) else None)

    def test_each_switch_by_its_name(self):
        cases = [
            ("min-gap", ["Set entry 1 end to 2816 ms (minimum gap)"]),
            ("cue-durations", ["Set entry 2 end to 3733 ms (minimum duration)"]),
            ("hearing-impaired", ["Removed hearing-impaired entry 3",
                                  "Removed hearing-impaired text 4"]),
            ("mojibake", ["Repaired mojibake 4"]),
            ("line-breaks", ["Re-broke lines 4"]),
        ]
        for name, want in cases:
            with self.subTest(name):
                r, report = self.fix("--profile", "netflix-adult", "--repair", name)
                self.assertEqual(r.stderr, "")
                self.assertEqual(report["repairs"], want)

    def test_delivery_picks_the_whole_group_and_all_leaves_it_out(self):
        r, report = self.fix("--profile", "netflix-adult", "--repair", "delivery")
        self.assertEqual(r.stderr, "")
        saved = cli_test.read(os.path.join(self.saved, "tight_fixed.srt"), "rb").decode("utf-8")
        self.assertEqual(saved,
                         "1\n00:00:01,000 --> 00:00:02,816\nFirst\n\n"
                         "2\n00:00:02,900 --> 00:00:03,733\nSecond line here\n\n"
                         "3\n00:00:06,000 --> 00:00:09,000\n"
                         "Caf\u00e9 au lait is what I\nwould like to drink now\n\n")
        r, report = self.fix("--profile", "netflix-adult", "--repair", "all")
        self.assertFalse(any("hearing" in line or "mojibake" in line or "entry 1 end" in line
                             for line in report["repairs"]), report["repairs"])

    def test_the_profile_of_the_settings_is_used(self):
        self.write_settings(profile="netflix-adult")
        r, report = self.fix("--repair", "min-gap")
        self.assertEqual(r.stderr, "")
        self.assertEqual(report["repairs"], ["Set entry 1 end to 2816 ms (minimum gap)"])

    def test_errors_name_what_is_available(self):
        cases = [
            ("no profile", ["--repair", "min-gap"],
             "lumora-cli: " + self.path("tight.srt") + ': repair "minGap" needs a delivery '
             "profile (choose one: " + NAMES + ")\n"),
            ("unknown profile", ["--profile", "cinema", "--repair", "min-gap"],
             'lumora-cli: unknown profile "cinema" (available: ' + NAMES + ")\n"
             "Try 'lumora-cli fix --help' for more information.\n"),
        ]
        for name, args, want in cases:
            with self.subTest(name):
                r, _ = self.fix(*args)
                self.assertEqual((r.returncode, r.stderr), (2, want))
                self.assertFalse(os.path.exists(os.path.join(self.saved, "tight_fixed.srt")))

    def test_help_lists_the_new_names(self):
        r = self.cli("fix", "--help")
        for name in ["min-gap", "chaining", "cue-durations", "line-breaks", "hearing-impaired",
                     "mojibake", "--profile NAME"]:
            self.assertIn(name, r.stdout)
        r = self.cli("fix", "--repair", "gapz", "tight.srt")
        self.assertIn('unknown repair "gapz"', r.stderr)
        self.assertIn("default, all or delivery", r.stderr)


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
