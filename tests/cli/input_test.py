#!/usr/bin/env python3
"""What lumora-cli reads: devices, named pipes, sockets, links out of a folder, and files
past the size bound, each run in a fresh work folder (see cli_test.py).

    input_test.py PATH/TO/lumora-cli [unittest arguments]
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import unittest

import cli_test
from cli_test import DEADLINE, Base, read


class Writer:
    """The writing end of the named pipe at path, opened on a thread: attach() returns once
    a reader has opened the pipe (a blocking open for writing returns only then)."""

    def __init__(self, path):
        if not os.path.exists(path):
            os.mkfifo(path)
        self.path = path
        self.fd = None
        self.thread = threading.Thread(target=self._open, daemon=True)
        self.thread.start()

    def _open(self):
        self.fd = os.open(self.path, os.O_WRONLY)

    def attach(self):
        self.thread.join(DEADLINE)
        if self.fd is None:  # releases the open so the thread ends
            os.close(os.open(self.path, os.O_RDONLY | os.O_NONBLOCK))
        return self.fd is not None

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


class InputTest(Base):
    def start(self, *args):
        return subprocess.Popen([cli_test.CLI, *args], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=self.env, cwd=self.work)

    def test_a_signal_ends_a_command_waiting_on_a_pipe(self):
        # The pipe is a subtitle file given after clean.srt, or the media of --sync-to.
        cancelled = "lumora-cli: cancelled\n"
        cases = [("check", "SIGTERM", signal.SIGTERM, ["check"], ".srt", cancelled),
                 ("check", "SIGINT", signal.SIGINT, ["check"], ".srt", cancelled),
                 ("fix", "SIGTERM", signal.SIGTERM, ["fix", "--offset", "1000", "--out", "o"],
                  ".srt", cancelled),
                 ("check --sync-to", "SIGINT", signal.SIGINT, ["check", "--sync-to"], ".mkv",
                  cancelled),
                 ("fix --sync-to", "SIGINT", signal.SIGINT, ["fix", "--out", "o", "--sync-to"],
                  ".mkv", "lumora-cli: cancelled after saving 0 of 1 file\n")]
        for i, (command, name, sig, args, kind, said) in enumerate(cases):
            with self.subTest(command=command, signal=name):
                writer = Writer(self.path("p%d%s" % (i, kind)))  # holds the pipe, never writes
                paths = ["clean.srt", writer.path] if kind == ".srt" else [writer.path, "clean.srt"]
                proc = self.start(*args, *paths)
                try:
                    self.assertTrue(writer.attach(), "lumora-cli never opened the pipe")
                    proc.send_signal(sig)
                    out, err = proc.communicate(timeout=DEADLINE)
                finally:
                    proc.kill()
                    proc.wait()
                    writer.close()
                self.assertEqual(proc.returncode, 2)
                self.assertEqual(err, said)
                self.assertFalse(os.path.exists(self.path("o")))

    def test_configuration_files_must_be_regular(self):
        folder = os.path.join(self.config, "Lumora")
        os.makedirs(folder)
        cases = [
            ("settings.json", ["check", "clean.srt"], 0,
             "lumora-cli: warning: Settings could not be loaded: open {p}: a named pipe; "
             "configuration files must be regular files\n  Using safe defaults.\n"),
            ("profiles.json", ["check", "clean.srt"], 0,
             "lumora-cli: warning: Delivery profiles: user profiles {p}: open {p}: a named pipe; "
             "configuration files must be regular files\n  It is left as it is; user profiles "
             "cannot be saved until it is mended.\n"),
            ("words.txt", ["check", "clean.srt"], 0,
             "lumora-cli: warning: Spelling: personal word list {p}: open {p}: a named pipe; "
             "configuration files must be regular files\n  It is left as it is; no words can be "
             "added to it until it is mended.\n"),
        ]
        for name, args, status, want in cases:
            with self.subTest(name):
                pipe = os.path.join(folder, name)
                os.mkfifo(pipe)
                try:
                    r = self.cli(*args)  # bounded by the deadline: nothing waits on the pipe
                finally:
                    os.remove(pipe)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertEqual(r.stderr, want.format(p=pipe))

    def test_a_pipe_is_read_once_its_writer_is_done(self):
        writer = Writer(self.path("p.srt"))
        proc = self.start("check", writer.path)
        try:
            self.assertTrue(writer.attach())
            os.write(writer.fd, read(self.path("clean.srt")).encode())
            writer.close()
            out, err = proc.communicate(timeout=DEADLINE)
        finally:
            proc.kill()
            proc.wait()
        self.assertEqual(out, writer.path + ": srt, UTF-8, 2 entries, 0 issues\n")
        self.assertEqual((err, proc.returncode), ("", 0))

    def test_devices_are_refused_and_the_rest_is_checked(self):
        os.symlink("/dev/zero", self.path("zero.srt"))
        r = self.cli("check", "/dev/zero", "zero.srt", "clean.srt")
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stderr,
                         "lumora-cli: /dev/zero: open /dev/zero: a character device, not a "
                         "subtitle file\n"
                         "lumora-cli: zero.srt: open {z}: a character device, not a subtitle "
                         "file\n".format(z=self.path("zero.srt")))
        self.assertEqual(r.stdout, self.path("clean.srt") + ": srt, UTF-8, 2 entries, 0 issues\n")

    def test_a_folder_walk_reports_what_is_not_a_regular_file(self):
        folder = os.path.join(self.work, "F")
        os.makedirs(folder)
        shutil.copy(self.path("clean.srt"), os.path.join(folder, "a.srt"))
        os.mkfifo(os.path.join(folder, "b.srt"))  # no writer ever: reading it would hang
        os.symlink("/dev/zero", os.path.join(folder, "c.srt"))
        sock = socket.socket(socket.AF_UNIX)
        sock.bind(os.path.join(folder, "d.srt"))
        try:
            r = self.cli("check", "F")
        finally:
            sock.close()
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stderr, "".join(
            "lumora-cli: F/{n}: skipped: {k}, not a regular file\n".format(n=n, k=k)
            for n, k in [("b.srt", "a named pipe"), ("c.srt", "a character device"),
                         ("d.srt", "a socket")]))
        self.assertEqual(r.stdout, folder + "/a.srt: srt, UTF-8, 2 entries, 0 issues\n")

    def test_a_file_past_the_size_bound_is_refused(self):
        with open(self.path("huge.srt"), "wb") as f:
            f.truncate((512 << 20) + 1)  # sparse: no blocks are written
        r = self.cli("check", "huge.srt", "clean.srt")
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stderr, "lumora-cli: huge.srt: read {p}: larger than 512 MiB, too "
                         "large for a subtitle file\n".format(p=self.path("huge.srt")))

    def test_a_link_out_of_the_folder_is_not_replaced(self):
        elsewhere = os.path.join(self.tmp, "elsewhere")
        os.makedirs(elsewhere)
        secret = os.path.join(elsewhere, "secret.srt")
        shutil.copy(self.path("clean.srt"), secret)
        before = read(secret)
        folder = os.path.join(self.work, "F")
        os.makedirs(folder)
        os.symlink(secret, os.path.join(folder, "innocent.srt"))
        shutil.copy(self.path("clean.srt"), os.path.join(folder, "own.srt"))
        r = self.cli("fix", "--offset", "1000", "--replace-originals", "--yes", "F")
        self.assertEqual(read(secret), before)
        self.assertNotEqual(read(os.path.join(folder, "own.srt")), before)
        self.assertIn("lumora-cli: {f}/innocent.srt: not replaced: the file was reached through "
                      "a link that leads outside the imported folder; save it as a new file "
                      "instead\n".format(f=folder), r.stderr)
        self.assertEqual(r.returncode, 2)
        # Saved as a new file, it is read like any other.
        r = self.cli("fix", "--offset", "1000", "--out", "o", "F")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(read(secret), before)
        self.assertTrue(os.path.exists(os.path.join(self.work, "o", "innocent_fixed.srt")))


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
