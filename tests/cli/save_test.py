#!/usr/bin/env python3
"""What lumora-cli's saves leave on disk when things go wrong: a file-size limit, a source
the user made read-only, a source with other names, and the process killed at any moment.

    save_test.py PATH/TO/lumora-cli [unittest arguments]
"""
import glob
import json
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import time
import unittest

import cli_test
from cli_test import Base, read

KILL_TRIES = 30     # kill -9 attempts at most ...
KILL_SECONDS = 60   # ... and for this long at most


def big_srt(path, cues):
    """An SRT file of `cues` short cues, without issues."""
    with open(path, "w", newline="\n") as f:
        for i in range(cues):
            start = 1000 + i * 3000
            f.write("%d\n%s --> %s\nLine number %d of the generated file\n\n"
                    % (i + 1, stamp(start), stamp(start + 2000), i))


def stamp(ms):
    return "%02d:%02d:%02d,%03d" % (ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000)


def temporaries(folder):
    return [p for p in glob.glob(os.path.join(folder, "**", ".lumora-*"), recursive=True)]


class SaveTest(Base):
    def fix(self, *args, limit=None):
        command = [cli_test.CLI, "fix", *args]
        if limit is not None:
            command = ["prlimit", "--fsize=%d" % limit, "--"] + command
        return subprocess.run(command, capture_output=True, text=True, env=self.env,
                              cwd=self.work, timeout=cli_test.DEADLINE)

    def test_file_size_limit_is_an_ordinary_write_error(self):
        # Before, SIGXFSZ killed the process (exit 153 in a shell) and left a truncated file.
        big_srt(self.path("big.srt"), 40000)
        source = read(self.path("big.srt"))
        self.assertGreater(len(source), 1000000)
        cases = [
            ("new file", ["--out", self.out], "write %s: File too large"
             % os.path.join(self.out, "big_fixed.srt")),
            ("replacement", ["--replace-originals", "--yes"], "backup failed: write %s: File "
             "too large" % self.path("big.srt.bak")),
        ]
        for name, flags, message in cases:
            with self.subTest(name):
                r = self.fix(*flags, "big.srt", limit=1000000)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(message, r.stderr)
                self.assertEqual(read(self.path("big.srt")), source)
                self.assertFalse(os.path.exists(self.path("big.srt.bak")))
                self.assertEqual(os.listdir(self.out) if os.path.isdir(self.out) else [], [])
                self.assertEqual(temporaries(self.tmp), [])

    def test_read_only_source_is_never_replaced(self):
        source = read(self.path("clean.srt"))
        os.chmod(self.path("clean.srt"), 0o444)
        r = self.fix("--replace-originals", "--yes", "--offset", "1000", "clean.srt")
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn("%s: the original is read-only; make it writable to replace it"
                      % self.path("clean.srt"), r.stderr)
        self.assertEqual(read(self.path("clean.srt")), source)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("clean.srt")).st_mode), 0o444)
        self.assertFalse(os.path.exists(self.path("clean.srt.bak")))

    def test_other_names_of_a_replaced_file_are_reported(self):
        source = read(self.path("clean.srt"))
        os.link(self.path("clean.srt"), self.path("other.srt"))
        r = self.fix("--replace-originals", "--yes", "--offset", "1000", "clean.srt")
        self.assertEqual(r.returncode, 0, r.stderr)
        warning = "the file has other names (hard links); they keep the old content"
        self.assertIn("%s: warning: %s" % (self.path("clean.srt"), warning), r.stderr)
        self.assertEqual(r.stderr.count(warning), 1, r.stderr)
        self.assertEqual(read(self.path("other.srt")), source)
        self.assertIn("00:00:02,000 --> 00:00:04,000", read(self.path("clean.srt")))
        # A script reading --jsonl learns it too, on the file's own line.
        os.remove(self.path("other.srt"))
        os.link(self.path("clean.srt"), self.path("other.srt"))
        r = self.fix("--replace-originals", "--yes", "--offset", "1000", "--jsonl", "clean.srt")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr.count(warning), 1, r.stderr)
        self.assertEqual([json.loads(line) for line in r.stdout.splitlines()],
                         [{"path": self.path("clean.srt"), "output": self.path("clean.srt"),
                           "issues": 0, "warning": warning}])

    def test_killed_at_any_moment_leaves_no_partial_file(self):
        # One uninterrupted run of each save gives the bytes a whole file must hold.
        big_srt(self.path("m.srt"), 150000)
        original = read(self.path("m.srt"), "rb")
        modes = {
            "new file": ["--out", self.out, "m.srt"],
            "replacement": ["--replace-originals", "--yes", "--offset", "1000", "m.srt"],
        }
        whole, took = {}, {}
        for name, args in modes.items():
            began = time.monotonic()
            r = self.fix(*args)
            took[name] = time.monotonic() - began
            self.assertEqual(r.returncode, 0, r.stderr)
            written = self.path("m.srt") if name == "replacement" else \
                os.path.join(self.out, "m_fixed.srt")
            whole[name] = read(written, "rb")
            self.reset(original)
        self.assertNotEqual(whole["replacement"], original)

        rng = random.Random(7)
        began, killed, tries = time.monotonic(), 0, 0
        while tries < KILL_TRIES and time.monotonic() - began < KILL_SECONDS:
            tries += 1
            name = ("new file", "replacement")[tries % 2]
            proc = subprocess.Popen([cli_test.CLI, "fix", *modes[name]], env=self.env,
                                    cwd=self.work, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, took[name]))
            if proc.poll() is None:
                proc.send_signal(signal.SIGKILL)
                killed += 1
            proc.wait(timeout=cli_test.DEADLINE)
            with self.subTest(try_=tries, mode=name):
                self.check_after_kill(name, original, whole[name])
            self.reset(original)
        self.assertGreater(killed, 0, "no run was killed while it was saving")

    def check_after_kill(self, name, original, whole):
        self.assertEqual(temporaries(self.tmp), [])
        source = read(self.path("m.srt"), "rb")
        if name == "replacement":
            self.assertIn(source, (original, whole), "the source is neither old nor new")
        else:
            self.assertEqual(source, original)
        for backup in glob.glob(self.path("m.srt.bak*")):
            self.assertEqual(read(backup, "rb"), original, backup)
        for output in glob.glob(os.path.join(self.out, "*")):
            self.assertEqual(read(output, "rb"), whole, output)

    def reset(self, original):
        for path in glob.glob(self.path("m.srt.bak*")):
            os.remove(path)
        shutil.rmtree(self.out, ignore_errors=True)
        with open(self.path("m.srt"), "wb") as f:
            f.write(original)


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
