#!/usr/bin/env python3
"""The everyday formats against other programs that read and write them: files written by
Gaupol's library (aeidon, Debian's python3-aeidon) and by ffmpeg are read by lumora-cli with
the right times and text, and the files lumora-cli writes are read by ffmpeg and by aeidon
with the right times.

    peers_test.py PATH/TO/lumora-cli [unittest arguments]
"""
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_test  # noqa: E402  (the shared test base)

# Debian's own interpreter, where python3-aeidon is installed (the one on PATH may differ).
DEBIAN_PYTHON = "/usr/bin/python3"

SOURCE = ("1\n00:00:01,000 --> 00:00:02,500\nHello\nworld\n\n"
          "2\n00:00:03,200 --> 00:00:04,000\nTom & Jerry\n\n"
          "3\n00:01:05,100 --> 00:01:07,000\nThird line\n")
# start, end, text of each cue of SOURCE
CUES = [(1000, 2500, "Hello\nworld"), (3200, 4000, "Tom & Jerry"), (65100, 67000, "Third line")]

AEIDON_WRITE = r"""
import sys, aeidon
src, fmt, out = sys.argv[1:4]
p = aeidon.Project()
p.open_main(src, "utf_8")
p.set_framerate(aeidon.framerates.FPS_25_000)
p.save_main(aeidon.files.new(getattr(aeidon.formats, fmt), out, "utf_8"))
"""

AEIDON_READ = r"""
import sys, aeidon
p = aeidon.Project(framerate=aeidon.framerates.FPS_23_976)
p.open_main(sys.argv[1], "utf_8")
for s in p.subtitles:
    if s.main_text == "23.976":  # MicroDVD's frame-rate line, which aeidon reads as a cue
        continue
    print("%d %d %s" % (round(s.start_seconds * 1000), round(s.end_seconds * 1000), s.main_text.replace("\n", "|")))
"""


def has_aeidon():
    try:
        return subprocess.run([DEBIAN_PYTHON, "-c", "import aeidon"], capture_output=True).returncode == 0
    except OSError:
        return False


TIMING = re.compile(r"(\d+):(\d\d):(\d\d)[,.](\d+) --> (\d+):(\d\d):(\d\d)[,.](\d+)")


def srt_cues(text, keep_empty=False):
    """(start, end, text) of each cue of an SRT file; cues without text are left out unless
    keep_empty (the other programs read an LRC line with a time and no text, Lumora's end
    of a cue, as a cue of its own)."""
    out = []
    lines = text.replace("\r\n", "\n").split("\n")
    for i, line in enumerate(lines):
        m = TIMING.fullmatch(line.strip())
        if not m:
            continue
        t = [int(x) for x in m.groups()]
        body = []
        for more in lines[i + 1:]:
            if not more.strip():
                break
            body.append(more)
        if body or keep_empty:
            out.append(((t[0] * 60 + t[1]) * 60000 + t[2] * 1000 + t[3],
                        (t[4] * 60 + t[5]) * 60000 + t[6] * 1000 + t[7], "\n".join(body)))
    return out


class Peers(cli_test.Base):
    def setUp(self):
        super().setUp()
        with open(self.path("source.srt"), "w", encoding="utf-8") as f:
            f.write(SOURCE)

    def lumora_read(self, name, *flags):
        """The cues lumora-cli reads from a file of the work folder (converted to SRT)."""
        r = self.cli("fix", "--to", "srt", "--out", self.out, *flags, name)
        self.assertEqual(r.returncode in (0, 1), True, r.stderr)
        base = os.path.splitext(name)[0]
        return srt_cues(cli_test.read(os.path.join(self.out, base + "_fixed.srt")))

    def assertCues(self, got, want, tolerance):
        self.assertEqual(len(got), len(want), got)
        for (gs, ge, gt), (ws, we, wt) in zip(got, want):
            self.assertLessEqual(abs(gs - ws), tolerance, (got, want))
            self.assertLessEqual(abs(ge - we), tolerance, (got, want))
            self.assertEqual(gt, wt)

    @unittest.skipUnless(has_aeidon(), "python3-aeidon is not installed")
    def test_files_aeidon_writes(self):
        cases = [
            # format, file name, lumora-cli flags, times within (ms), cues as the format holds them
            ("MICRODVD", "a.sub", ["--input-frame-rate", "25"], 40, CUES),
            ("MPL2", "b.txt", [], 100, CUES),
            ("SUBVIEWER2", "c.sub", [], 10, CUES),
            # TMPlayer keeps whole seconds and no ends: each ends by the rule for missing ends
            ("TMPLAYER", "d.txt", [], 0, [(1000, 2000, "Hello\nworld"), (3000, 4000, "Tom & Jerry"),
                                          (65000, 66000, "Third line")]),
            # LRC keeps one line and no ends: each lasts until the next, the last one second
            ("LRC", "e.lrc", [], 10, [(1000, 3200, "Hello world"), (3200, 65100, "Tom & Jerry"),
                                      (65100, 66100, "Third line")]),
        ]
        for fmt, name, flags, tolerance, want in cases:
            with self.subTest(fmt):
                subprocess.run([DEBIAN_PYTHON, "-c", AEIDON_WRITE, self.path("source.srt"), fmt, self.path(name)],
                               check=True, capture_output=True)
                self.assertCues(self.lumora_read(name, *flags), want, tolerance)

    @unittest.skipUnless(shutil.which("ffmpeg"), "ffmpeg is not installed")
    def test_lrc_ffmpeg_writes(self):
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", self.path("source.srt"), self.path("f.lrc")], check=True)
        got = self.lumora_read("f.lrc")
        # ffmpeg writes a line of its own, at the cue's time, for each line of a cue
        self.assertCues(got, [(1000, 3200, "Hello\nworld"), (3200, 65100, "Tom & Jerry"), (65100, 66100, "Third line")], 10)

    def lumora_write(self, target):
        """The file lumora-cli writes from source.srt as target, in a folder of its own."""
        out = os.path.join(self.tmp, "written-" + target)
        r = self.cli("fix", "--to", target, "--out", out, "source.srt")
        self.assertEqual(r.returncode in (0, 1), True, r.stderr)
        written = os.listdir(out)
        self.assertEqual(len(written), 1, written)
        return os.path.join(out, written[0])

    @unittest.skipUnless(shutil.which("ffmpeg"), "ffmpeg is not installed")
    def test_ffmpeg_reads_what_lumora_writes(self):
        # ffmpeg reads MicroDVD at 23.976 frames a second unless told; it reads the frame-rate
        # line Lumora writes first.
        for target, tolerance in [("mpl2", 100), ("microdvd", 42), ("sami", 10), ("lrc", 10)]:
            with self.subTest(target):
                path = self.lumora_write(target)
                r = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "srt", "-"], capture_output=True,
                                   text=True, timeout=60)
                self.assertEqual(r.returncode, 0, r.stderr)
                got = srt_cues(r.stdout)
                want = [(s, e, t.replace("\n", " ") if target == "lrc" else t) for s, e, t in CUES]
                self.assertEqual([(s, e) for s, e, _ in self.approx(got, want, tolerance)],
                                 [(s, e) for s, e, _ in want])
                for (_, _, gt), (_, _, wt) in zip(got, want):
                    self.assertEqual(re.sub(r"\s+", " ", re.sub(r"<[^>]*>", "", gt)).strip(),
                                     wt.replace("\n", " "))

    @unittest.skipUnless(has_aeidon(), "python3-aeidon is not installed")
    def test_aeidon_reads_what_lumora_writes(self):
        # aeidon has no SAMI
        for target, tolerance in [("mpl2", 100), ("microdvd", 42), ("lrc", 10), ("subviewer", 10)]:
            with self.subTest(target):
                path = self.lumora_write(target)
                r = subprocess.run([DEBIAN_PYTHON, "-c", AEIDON_READ, path], capture_output=True, text=True, timeout=60)
                self.assertEqual(r.returncode, 0, r.stderr)
                got = []
                for line in r.stdout.splitlines():
                    s, e, t = (line.split(" ", 2) + [""])[:3]
                    if t:  # an LRC end line is a cue without text to aeidon
                        got.append((int(s), int(e), t.replace("|", "\n")))
                starts = [s for s, _, _ in self.approx(got, CUES, tolerance)]
                self.assertEqual(starts, [s for s, _, _ in CUES])
                self.assertEqual([e for _, e, _ in self.approx(got, CUES, tolerance)], [e for _, e, _ in CUES])

    @staticmethod
    def approx(got, want, tolerance):
        """got with each time within tolerance of want's replaced by want's."""
        out = []
        for i, (s, e, t) in enumerate(got):
            ws, we = (want[i][0], want[i][1]) if i < len(want) else (None, None)
            out.append((ws if ws is not None and abs(s - ws) <= tolerance else s,
                        we if we is not None and abs(e - we) <= tolerance else e, t))
        return out


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
