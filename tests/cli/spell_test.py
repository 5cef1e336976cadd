#!/usr/bin/env python3
"""lumora-cli check --spell, with the installed en_US dictionary (skipped without it)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_test  # noqa: E402  (the shared test base)

HAVE_EN_US = os.path.isfile("/usr/share/hunspell/en_US.dic")

CUES = ("1\n00:00:01,000 --> 00:00:03,000\nTeh cat sat on teh <i>mta</i>.\n\n"
        "2\n00:00:04,000 --> 00:00:06,000\n<font color=\"red\">Zorg</font> said helo &amp; left.\n")


class Spell(cli_test.Base):
    def setUp(self):
        super().setUp()
        with open(self.path("talk.srt"), "w") as f:
            f.write(CUES)

    def words_file(self):
        return os.path.join(self.config, "Lumora", "words.txt")

    def write_words(self, data):
        os.makedirs(os.path.dirname(self.words_file()), exist_ok=True)
        with open(self.words_file(), "wb") as f:
            f.write(data)

    def unknown(self, stdout):
        """The unknown words reported, as (entry, word) in order."""
        found = []
        for line in stdout.splitlines():
            if line.endswith("[spelling]"):
                entry = line.split(" #", 1)[1].split(" ", 1)[0]
                found.append((int(entry), line.split('"')[1]))
        return found

    @unittest.skipUnless(HAVE_EN_US, "no en_US dictionary installed")
    def test_unknown_words_once_per_cue_with_suggestions(self):
        r = self.cli("check", "--spell", "en_US", "talk.srt")
        self.assertEqual((r.returncode, r.stderr), (1, ""))
        # "Teh" opening the sentence is "teh"; the tag's name and "amp" are never read.
        self.assertEqual(self.unknown(r.stdout), [(1, "teh"), (1, "mta"), (2, "Zorg"), (2, "helo")])
        self.assertIn(f"{self.work}/talk.srt:1: warning: #1 Unknown word \"teh\" (suggestions: the, ",
                      r.stdout)
        self.assertFalse(os.path.exists(self.settings_file()))

    @unittest.skipUnless(HAVE_EN_US, "no en_US dictionary installed")
    def test_language_names_and_tags(self):
        for lang in ["en", "en-us", "EN_US"]:
            with self.subTest(lang):
                r = self.cli("check", "--spell", lang, "talk.srt")
                self.assertEqual(len(self.unknown(r.stdout)), 4)
        # The file name's tag wins over the option's language.
        os.rename(self.path("talk.srt"), self.path("talk.en.forced.srt"))
        others = [lang for lang in ["fr", "de_DE", "es_ES", "pt_BR"]
                  if os.path.isfile(f"/usr/share/hunspell/{lang}.dic")]
        if others:
            r = self.cli("check", "--spell", others[0], "talk.en.forced.srt")
            self.assertEqual(len(self.unknown(r.stdout)), 4)

    @unittest.skipUnless(HAVE_EN_US, "no en_US dictionary installed")
    def test_personal_words_are_accepted(self):
        self.write_words("Zorg\nhelo\n".encode())
        r = self.cli("check", "--spell", "en_US", "talk.srt")
        self.assertEqual(self.unknown(r.stdout), [(1, "teh"), (1, "mta")])

    @unittest.skipUnless(HAVE_EN_US, "no en_US dictionary installed")
    def test_a_broken_personal_list_is_reported_and_left_alone(self):
        broken = b"Zorg\nhe lo\n"
        self.write_words(broken)
        r = self.cli("check", "--spell", "en_US", "talk.srt")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, "lumora-cli: warning: Spelling: personal word list "
                                   f"{self.words_file()}: line 2: white space or a control "
                                   "character in a word\n  It is left as it is; no words can be "
                                   "added to it until it is mended.\n")
        self.assertEqual(len(self.unknown(r.stdout)), 4)
        self.assertEqual(cli_test.read(self.words_file(), "rb"), broken)

    def test_unknown_language_names_the_available_ones(self):
        r = self.cli("check", "--spell", "xx-YY", "talk.srt")
        self.assertEqual((r.returncode, r.stdout), (2, ""))
        self.assertTrue(r.stderr.startswith('lumora-cli: unknown spelling language "xx-YY" '),
                        r.stderr)
        if HAVE_EN_US:
            self.assertIn("(available: ", r.stderr)
            self.assertIn("en_US", r.stderr)

    def test_without_spell_nothing_is_checked(self):
        r = self.cli("check", "talk.srt")
        self.assertNotIn("[spelling]", r.stdout)

    @unittest.skipUnless(HAVE_EN_US, "no en_US dictionary installed")
    def test_json_report_carries_the_findings(self):
        r = self.cli("check", "--json", "--spell", "en_US", "talk.srt")
        self.assertEqual(r.returncode, 1)
        self.assertIn('"code": "spelling"', r.stdout)
        self.assertIn('Unknown word \\"helo\\"', r.stdout)


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
