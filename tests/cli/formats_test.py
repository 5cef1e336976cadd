#!/usr/bin/env python3
"""lumora-cli and the delivery formats, against other programs' readers: the imsc package
(tests/peers) reads every TTML profile lumora-cli writes with the same text at each cue's
time and nothing between cues; Lumora reads the TTML ffmpeg writes; EBU-STL comes back as
it went, with the GSI fields given byte for byte; bad files get clear errors.

    formats_test.py PATH/TO/lumora-cli [unittest arguments]
"""
import json
import os
import random
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_test  # noqa: E402  (the shared test base)

PEERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peers")
WORDS = ["Hello", "là-bas", "naïve", "a, b", "ok?", "«non»", "x > y", "Tom & Jerry", "\"q\"", "l'eau"]


def ms(t):
    h, m, rest = t.split(":")
    s, f = rest.replace(",", ".").split(".")
    return ((int(h) * 60 + int(m)) * 60 + int(s)) * 1000 + int(f)


def srt_time(v):
    return "%02d:%02d:%02d,%03d" % (v // 3600000, v // 60000 % 60, v // 1000 % 60, v % 1000)


def generate(count, seed):
    """Cues with italics, top positions and several lines; returns (srt text, cues)."""
    rng = random.Random(seed)
    t, blocks, cues = 1000, [], []
    for i in range(count):
        # At least 1.5 s: time for the next caption's load in SCC's two bytes a frame.
        start, end = t, t + rng.randint(1500, 4000)
        t = end + rng.choice([0, 40, 500, 1500])
        lines, italic = [], ""
        for _ in range(rng.randint(1, 2)):
            words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 4)))
            if rng.random() < 0.3:
                italic += words
                words = "<i>" + words + "</i>"
            lines.append(words)
        top = rng.random() < 0.2
        text = ("{\\an8}" if top else "") + "\n".join(lines)
        plain = re.sub(r"<[^>]*>|\{[^}]*\}", "", text)
        blocks.append("%d\n%s --> %s\n%s\n" % (i + 1, srt_time(start), srt_time(end), text))
        cues.append({"start": start, "end": end, "text": plain, "italic": italic,
                     "region": "top" if top else "bottom"})
    return "\n".join(blocks), cues


def srt_cues(text):
    """(start, end, plain text) of each SRT block, as lumora-cli writes them."""
    out = []
    for block in text.strip("\n").split("\n\n"):
        lines = block.split("\n")
        a, b = lines[1].split(" --> ")
        out.append((ms(a), ms(b), re.sub(r"<[^>]*>|\{[^}]*\}", "", "\n".join(lines[2:]))))
    return out


class DeliveryFormats(cli_test.Base):
    def setUp(self):
        super().setUp()
        self.source, self.cues = generate(120, 4)
        with open(self.path("film.srt"), "w", encoding="utf-8") as f:
            f.write(self.source)

    def convert(self, name, to, *args):
        out = os.path.join(self.out, to + "-" + str(len(args)))
        r = self.cli("fix", "--to", to, "--out", out, *args, name)
        self.assertIn(r.returncode, (0, 1), r.stderr)  # 1: the scan found issues in the file
        found = os.listdir(out)
        self.assertEqual(len(found), 1, found)
        return os.path.join(out, found[0])

    def imsc(self, manifest):
        if not os.path.isdir(os.path.join(PEERS, "node_modules", "imsc")):
            self.fail("the imsc package is not installed: run scripts/setup (npm ci in tests/peers)")
        path = os.path.join(self.tmp, "manifest.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(manifest, f)
        r = subprocess.run(["node", os.path.join(PEERS, "imsc_check.mjs"), path],
                           capture_output=True, text=True, timeout=cli_test.DEADLINE)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_imsc_reads_every_profile_written(self):
        manifest = []
        for to in ["ttml", "ebu-tt-d", "dfxp"]:
            manifest.append({"file": self.convert("film.srt", to), "cues": self.cues})
        self.assertTrue(manifest[1]["file"].endswith("film_fixed.xml"))
        self.assertTrue(manifest[2]["file"].endswith("film_fixed.dfxp"))
        # In frames: each time moves to the nearest frame of its second.
        framed = []
        for c in self.cues:
            f = dict(c)
            for key in ("start", "end"):
                second, rest = divmod(c[key], 1000)
                frame = int(rest * 25 / 1000 + 0.5)  # halves away from zero, as the writer
                f[key] = second * 1000 + frame * 40
            framed.append(f)
        manifest.append({"file": self.convert("film.srt", "ttml", "--frame-rate", "25"), "cues": framed})
        self.imsc(manifest)

    def test_reads_what_ffmpeg_writes_as_ttml(self):
        if shutil.which("ffmpeg") is None:
            self.skipTest("ffmpeg is not installed")
        ttml = self.path("ffmpeg.ttml")
        r = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", self.path("film.srt"), "-f", "ttml", ttml],
                           capture_output=True, text=True, timeout=cli_test.DEADLINE)
        self.assertEqual(r.returncode, 0, r.stderr)
        back = self.convert("ffmpeg.ttml", "srt")
        got = srt_cues(cli_test.read(back))
        want = [(c["start"], c["end"], c["text"]) for c in self.cues]
        self.assertEqual(got, want)

    def test_stl_round_trip_with_its_gsi_fields(self):
        stl = self.convert("film.srt", "stl", "--gsi", "opt=Le Film", "--gsi", "lc=0F", "--gsi", "cd=270104")
        data = cli_test.read(stl, "rb")
        self.assertEqual(len(data), 1024 + 128 * 120)
        fields = [(0, b"850"), (3, b"STL25.01"), (11, b"1"), (12, b"00"), (14, b"0F"),
                  (16, b"Le Film".ljust(32)), (224, b"270104"), (238, b"00120"), (243, b"00120"),
                  (251, b"40"), (253, b"23")]
        for offset, want in fields:
            with self.subTest(offset=offset):
                self.assertEqual(data[offset:offset + len(want)], want)
        back = srt_cues(cli_test.read(self.convert(os.path.relpath(stl, self.work), "srt")))
        self.assertEqual(len(back), len(self.cues))
        for (start, end, text), c in zip(back, self.cues):
            self.assertLessEqual(abs(start - c["start"]), 20)
            self.assertLessEqual(abs(end - c["end"]), 20)
            self.assertEqual(text, c["text"])

    def test_scc_round_trip(self):
        scc = self.convert("film.srt", "scc")
        back = srt_cues(cli_test.read(self.convert(os.path.relpath(scc, self.work), "srt")))
        # Rows are 32 characters: the lines may be wrapped anew, the words stay.
        self.assertEqual([t.split() for _, _, t in back], [c["text"].split() for c in self.cues])
        for (start, end, _), c in zip(back, self.cues):
            self.assertLessEqual(abs(start - c["start"]), 17)  # the nearest frame
            # A caption that ends a frame or two before the next one starts stays up until
            # the next replaces it: an erase and a display cannot share those frames.
            self.assertLessEqual(abs(end - c["end"]), 67)

    def test_bad_files_are_named(self):
        files = {
            "bomb.ttml": ('<?xml version="1.0"?>\n<!DOCTYPE tt [\n<!ENTITY a "aaaaaaaaaa">\n'
                          '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">\n]>\n<tt>&b;</tt>\n'),
            "external.ttml": ('<?xml version="1.0"?>\n<!DOCTYPE tt SYSTEM "file:///etc/passwd">\n'
                              '<tt xmlns="http://www.w3.org/ns/ttml"><body><div>'
                              '<p begin="1s" end="2s">x</p></div></body></tt>\n'),
            "broken.xml": '<tt xmlns="http://www.w3.org/ns/ttml">\n<body>\n<div>\n</body>\n</tt>\n',
            "page.xml": "<html><body>not subtitles</body></html>\n",
            "bad.scc": "Scenarist_SCC V1.0\n\n00:00:01;00\t9420 94ae 9470 c8e9 942f\n\n00:00:0x;00\t942c\n",
            "nothing.scc": "WEBVTT\n",
            "short.stl": "850STL25.01",
        }
        for name, text in files.items():
            with open(self.path(name), "w", encoding="utf-8") as f:
                f.write(text)
        r = self.cli("check", *files.keys())
        self.assertEqual(r.returncode, 2, r.stdout + r.stderr)  # some files could not be read
        for want in [
            "bomb.ttml: refused: the DOCTYPE declares entities (line 3); entities are never expanded",
            "broken.xml: malformed XML at line 4: Opening and ending tag mismatch: div line 3 and body",
            "page.xml: unsupported format: xml",
            "nothing.scc: not an SCC file: the first line is \"WEBVTT\", not \"Scenarist_SCC V1.0\"",
            "short.stl: not an EBU-STL file: 11 bytes, fewer than the 1024 of a GSI block",
        ]:
            self.assertIn(want, r.stdout + r.stderr)
        # A DTD outside the file is never read; the cue is.
        self.assertIn("external.ttml: ttml, UTF-8, 1 entry, 0 issues", r.stdout)
        self.assertIn("bad.scc: scc, UTF-8, 1 entry, 3 issues", r.stdout)


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
