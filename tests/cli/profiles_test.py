#!/usr/bin/env python3
"""lumora-cli profiles and check --profile; with no profile, outputs match the golden file.

    profiles_test.py PATH/TO/lumora-cli [--regenerate | unittest arguments]

--regenerate rewrites tests/fixtures/golden/no_profile.json from the given program (run it
with a build from before a change to the scanner, repairs or reports).
"""
import json
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_test  # noqa: E402  (the shared test base)

HERE = os.path.dirname(os.path.abspath(__file__))
PARSER_FIXTURES = os.path.join(HERE, "..", "fixtures", "parser")
GOLDEN = os.path.join(HERE, "..", "fixtures", "golden", "no_profile.json")


class Base(cli_test.Base):
    def setUp(self):
        super().setUp()
        for name in os.listdir(PARSER_FIXTURES):
            shutil.copy(os.path.join(PARSER_FIXTURES, name), self.work)

    def outputs(self):
        """Every fixture's check report, fix log, report file and saved file, paths as {work}."""
        found = {}
        for name in sorted(os.listdir(self.work)):
            if name.endswith(".txt") or name == "garbage.srt":
                continue
            check = self.cli("check", "--json", name)
            out = os.path.join(self.out, name)
            fixed = self.cli("fix", "--repair", "all", "--out", out, "--report",
                             os.path.join(self.tmp, name + ".json"), name)
            files = {n: cli_test.read(os.path.join(out, n), "rb").decode("utf-8", "replace")
                     for n in sorted(os.listdir(out))} if os.path.isdir(out) else {}
            found[name] = {
                "check": [check.returncode, check.stdout, check.stderr],
                "fix": [fixed.returncode, fixed.stdout, fixed.stderr],
                "report": cli_test.read(os.path.join(self.tmp, name + ".json")),
                "saved": files,
            }
        return json.loads(json.dumps(found).replace(self.tmp, "{tmp}"))


class NoProfile(Base):
    def test_outputs_match_the_golden_file(self):
        want = json.loads(cli_test.read(GOLDEN))
        got = self.outputs()
        self.assertEqual(sorted(got), sorted(want))
        for name in want:
            with self.subTest(name):
                self.assertEqual(got[name], want[name])


class Profiles(Base):
    def test_lists_every_number_with_its_source(self):
        r = self.cli("profiles")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        for line in [
            "netflix-adult: Netflix, adult programs",
            "  reading speed: 20 characters per second (Netflix English (USA) Timed Text Style Guide)",
            "netflix-children: Netflix, children's programs",
            "  reading speed: 17 characters per second (Netflix English (USA) Timed Text Style Guide)",
            "  minimum gap: 2 frames (Netflix Timed Text Style Guide: General Requirements)",
            "  frame rate: 23.976 fps (common practice: the usual rate of film and series deliveries)",
            "  characters per line: 37 (BBC Subtitle Guidelines (68% of a 16:9 picture, roughly 37 characters))",
            "  reading speed: not checked (not set by this guide; the check does not apply)",
        ]:
            self.assertIn(line + "\n", r.stdout)
        self.assertEqual(self.cli("profiles", "extra").returncode, 2)

    def test_check_with_a_profile(self):
        with open(self.path("tight.srt"), "w") as f:
            f.write("1\n00:00:01,000 --> 00:00:01,500\nOne\n\n"
                    "2\n00:00:01,540 --> 00:00:04,000\nA line that is far too long for the BBC\n")
        r = self.cli("check", "--profile", "netflix-adult", "tight.srt")
        w = self.work
        self.assertEqual(r.stdout,
                         f"{w}/tight.srt: srt, UTF-8, 2 entries, 2 issues\n"
                         f"{w}/tight.srt:1: warning: #1 Duration under the profile's minimum [profile_short_duration]\n"
                         f"{w}/tight.srt:1: warning: #1 Gap to the next subtitle under the profile's minimum [profile_gap]\n")
        self.assertEqual(r.returncode, 1)
        r = self.cli("check", "--profile", "bbc", "tight.srt")
        self.assertIn("tight.srt:5: warning: #2 Line exceeds the profile's character limit [profile_long_line]\n",
                      r.stdout)
        self.assertFalse(os.path.exists(self.settings_file()))

    def test_unknown_profile_names_the_available_ones(self):
        r = self.cli("check", "--profile", "broadcast", "clean.srt")
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stdout, "")
        self.assertEqual(r.stderr, 'lumora-cli: unknown profile "broadcast" '
                                   '(available: netflix-adult, netflix-children, bbc)\n')


# A user profile copied from bbc with a 30-character line limit, as the service writes it
# (numbers bare: sources are then the user's own).
USER_PROFILE = {"name": "short-lines", "title": "Short lines", "copiedFrom": "bbc",
                "maxChars": 30, "maxLines": 2, "maxCPS": 0, "minDurationMs": 0,
                "maxDurationMs": 0, "minGapFrames": 0, "frameRate": 25, "chainFrames": 0,
                "checks": ["lines", "lineLength"]}


class UserProfiles(Base):
    def profiles_file(self):
        return os.path.join(self.config, "Lumora", "profiles.json")

    def write_profiles(self, text):
        os.makedirs(os.path.dirname(self.profiles_file()), exist_ok=True)
        with open(self.profiles_file(), "w") as f:
            f.write(text)

    def write_long_line(self):
        # 34 characters: over the user profile's 30, under bbc's 37.
        with open(self.path("long.srt"), "w") as f:
            f.write("1\n00:00:01,000 --> 00:00:04,000\nThis line is longer than thirty ch\n")

    def test_listed_after_the_built_ins_and_marked(self):
        self.write_profiles(json.dumps([USER_PROFILE]))
        r = self.cli("profiles")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertIn("\n\nshort-lines (user profile, copied from bbc): Short lines\n"
                      "  characters per line: 30 (user profile, copied from bbc)\n", r.stdout)
        self.assertLess(r.stdout.index("bbc: "), r.stdout.index("short-lines "))

    def test_control_characters_of_the_file_are_shown_escaped(self):
        # The title and the sources come from the file: a terminal sequence in them is
        # printed as its escape, never sent to the terminal.
        profile = dict(USER_PROFILE, title="Short\x1b[2J lines\nbbc: forged",
                       maxChars={"value": 30, "source": "mine\x07"})
        self.write_profiles(json.dumps([profile]))
        r = self.cli("profiles")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertIn("\n\nshort-lines (user profile, copied from bbc): "
                      "Short\\x1b[2J lines\\nbbc: forged\n"
                      "  characters per line: 30 (mine\\a)\n", r.stdout)
        self.assertNotIn("\x1b", r.stdout)

    def test_check_and_fix_take_a_user_profile(self):
        self.write_profiles(json.dumps([USER_PROFILE]))
        self.write_long_line()
        for name, found in [("bbc", False), ("short-lines", True)]:
            with self.subTest(name):
                r = self.cli("check", "--profile", name, "long.srt")
                self.assertEqual("[profile_long_line]" in r.stdout, found, r.stdout)
        out = os.path.join(self.out, "fixed")
        r = self.cli("fix", "--profile", "short-lines", "--repair", "lineBreaks", "--out", out,
                     "long.srt")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(cli_test.read(os.path.join(out, "long_fixed.srt")),
                         "1\n00:00:01,000 --> 00:00:04,000\nThis line is\nlonger than thirty ch\n\n")
        self.assertFalse(os.path.exists(self.settings_file()))

    def test_unknown_profile_names_the_user_ones_too(self):
        self.write_profiles(json.dumps([USER_PROFILE]))
        r = self.cli("check", "--profile", "broadcast", "clean.srt")
        self.assertEqual((r.returncode, r.stdout), (2, ""))
        self.assertEqual(r.stderr, 'lumora-cli: unknown profile "broadcast" '
                                   '(available: netflix-adult, netflix-children, bbc, short-lines)\n')

    def test_a_broken_file_is_reported_and_left_as_it_is(self):
        bad = dict(USER_PROFILE, maxChars=0)
        cases = [
            ("not JSON", "[{", "invalid JSON"),
            ("a number out of range", json.dumps([bad]),
             "profile 1: maxChars must be from 1 to 200, not 0"),
            ("a built-in's name", json.dumps([dict(USER_PROFILE, name="bbc")]),
             'profile 1: profile name "bbc" is a built-in profile\'s; choose another'),
            ("a name twice", json.dumps([USER_PROFILE, USER_PROFILE]),
             'profile 2: the name "short-lines" is used twice'),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                self.write_profiles(text)
                r = self.cli("profiles")
                self.assertEqual(r.returncode, 2)
                self.assertIn("bbc: BBC, line layout only\n", r.stdout)
                self.assertNotIn("short-lines", r.stdout)
                self.assertTrue(r.stderr.startswith(
                    f"lumora-cli: user profiles {self.profiles_file()}: "), r.stderr)
                self.assertIn(message, r.stderr)
                r = self.cli("check", "--profile", "short-lines", "clean.srt")
                self.assertEqual(r.returncode, 2)
                self.assertIn('unknown profile "short-lines" (available: netflix-adult, '
                              'netflix-children, bbc)', r.stderr)
                self.assertEqual(cli_test.read(self.profiles_file()), text)


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    if sys.argv[1:] == ["--regenerate"]:
        b = Base()
        b.setUp()
        try:
            with open(GOLDEN, "w") as f:
                json.dump(b.outputs(), f, indent=1, sort_keys=True, ensure_ascii=False)
                f.write("\n")
        finally:
            b.tearDown()
    else:
        unittest.main(verbosity=2)
