#!/usr/bin/env python3
"""lumora-cli check and fix on picture subtitles (.sup) made by scripts/gen-subpictures."""
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_test  # noqa: E402  (the shared test base)

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                         "gen-subpictures")
HAVE_TOOLS = shutil.which("convert") is not None


@unittest.skipUnless(HAVE_TOOLS, "ImageMagick's convert is missing")
class Pictures(cli_test.Base):
    def setUp(self):
        super().setUp()
        subprocess.run([GENERATOR, self.path("film.sup"), "--case", "two", "--case", "top",
                        "--case", "accents"], check=True)

    def test_check_reads_the_pictures_and_marks_what_to_review(self):
        r = self.cli("check", "--jsonl", "film.sup")
        self.assertEqual(r.stderr, "")
        line = json.loads(r.stdout.splitlines()[0])
        self.assertEqual((line["format"], line["entries"]), ("sup", 3))
        # The French cue read as English: words the dictionary does not know.
        codes = {(i["entry"], i["code"]) for i in line["issues"]}
        self.assertIn((3, "ocr_unknown_word"), codes)
        self.assertNotIn((1, "ocr_unknown_word"), codes)

    def test_fix_writes_the_text_the_pictures_show(self):
        r = self.cli("fix", "--ocr-lang", "fr", "--out", self.out, "--to", "srt", "film.sup")
        self.assertIn(r.returncode, (0, 1), r.stderr)
        text = cli_test.read(os.path.join(self.out, "film_fixed.srt"))
        self.assertIn("{\\an8}", text)
        self.assertIn(json.load(open(self.path("film.json")))["cues"][2]["text"], text)

    def test_a_language_without_data_is_refused(self):
        for command in (["check"], ["fix", "--out", self.out]):
            with self.subTest(command[0]):
                r = self.cli(*command, "--ocr-lang", "xx", "film.sup")
                self.assertEqual(r.returncode, 2)
                self.assertIn("no OCR data for xx (installed: ", r.stderr)
                self.assertIn("eng", r.stderr)


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
