#!/usr/bin/env python3
"""lumora-cli rpc under hostile input: deep nesting, ids beyond 64 bits, arguments out of
range, a job blocked on a pipe, signals.

    rpc_edge_test.py PATH/TO/lumora-cli [unittest arguments]
"""
import json
import os
import signal
import sys
import threading
import unittest

import cli_test
from cli_test import DEADLINE, RpcBase


class BlockedPipe:
    """A pipe that a job is reading from, with the writer's end held open: the job waits in
    its read until close()."""

    def __init__(self, folder, name="waiting.srt"):
        self.path = os.path.join(folder, name)
        os.mkfifo(self.path)
        self.fd = None
        self.opened = threading.Thread(target=self._open, daemon=True)
        self.opened.start()

    def _open(self):
        self.fd = os.open(self.path, os.O_WRONLY)  # returns once the job opened it to read

    def wait_for_reader(self, test):
        self.opened.join(timeout=DEADLINE)
        test.assertIsNotNone(self.fd, "the job never opened the pipe")

    def close(self):
        if self.opened.is_alive():  # the job never came: let the opener go
            os.close(os.open(self.path, os.O_RDONLY | os.O_NONBLOCK))
            self.opened.join()
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


class RpcEdgeTest(RpcBase):
    def tearDown(self):
        super().tearDown()
        # A test may leave the process's pipes open (one it killed, one that broke).
        for stream in (self.rpc.proc.stdin, self.rpc.proc.stdout, self.rpc.proc.stderr):
            if not stream.closed:
                try:
                    stream.close()
                except BrokenPipeError:
                    pass

    def test_deep_nesting_gets_one_error_and_the_process_lives(self):
        depth_error = "invalid JSON: nested deeper than 512 levels"
        cases = [
            ("params 70,000 arrays deep",
             '{"jsonrpc":"2.0","id":1,"method":"Queue","params":[' + "[" * 70000 + "]" * 70000 + "]}"),
            ("id a million objects deep",
             '{"jsonrpc":"2.0","id":' + '{"a":' * 1000000 + "1" + "}" * 1000000 + ',"method":"Queue"}'),
        ]
        for name, line in cases:
            with self.subTest(name):
                self.rpc.send_raw(line)
                self.assertEqual(self.rpc.message(), {
                    "jsonrpc": "2.0", "id": None, "error": {"code": -32700, "message": depth_error}})
                self.assertEqual(self.rpc.result("Queue"), [])

    def test_ids_come_back_exactly_as_written(self):
        for id_text in ["123456789012345678901234567890", "1.50", "-7", '"x\\"y"', "null"]:
            with self.subTest(id_text):
                self.rpc.send_raw('{"jsonrpc":"2.0","id":' + id_text + ',"method":"Queue"}')
                line = self.rpc.lines.get(timeout=DEADLINE)
                self.assertEqual(line, '{"jsonrpc":"2.0","id":' + id_text + ',"result":[]}\n')

    def test_arguments_name_what_is_wrong(self):
        cases = [
            ("page beyond 64 bits", "GetFile", ["/a.srt", 2 ** 70], -32602,
             "GetFile: argument 2 (page) is out of range"),
            ("page far below", "GetFile", ["/a.srt", -(2 ** 70)], -32602,
             "GetFile: argument 2 (page) is out of range"),
            ("position beyond 64 bits", "EditCues", [None, [0, 2 ** 70], "merge"], -32602,
             "EditCues: argument 2 (positions) is out of range"),
            ("settings left out", "SaveSettings", [None], -32602,
             "SaveSettings: argument 1 (settings) must be an object, not null"),
        ]
        for name, method, params, code, message in cases:
            with self.subTest(name):
                msg = self.rpc.call(method, *params)
                self.assertEqual(msg["error"], {"code": code, "message": message})

    def start_blocked_import(self, rpc):
        """An import whose one file is a pipe that stays empty: the job waits in it."""
        pipe = BlockedPipe(self.tmp)
        self.addCleanup(pipe.close)
        self.assertIsNone(rpc.result("ImportPaths", [pipe.path]))
        pipe.wait_for_reader(self)
        return pipe

    def test_wait_leaves_later_requests_answered(self):
        pipe = self.start_blocked_import(self.rpc)
        self.rpc.send_raw('{"jsonrpc":"2.0","id":"w","method":"host.wait"}')
        # Answered while the job still waits on the pipe.
        self.assertEqual(self.rpc.result("Queue"), [])
        self.assertIsNone(self.rpc.result("Cancel"))
        pipe.close()
        final = self.rpc.reply("w")["result"]
        self.assertTrue(final["finished"])
        events = [e for e in self.rpc.events() if e["finished"]]
        self.assertEqual(events, [final])  # the final event comes before the wait's reply

    def test_an_analysis_waiting_on_a_media_pipe_is_cancelled(self):
        pipe = BlockedPipe(self.tmp, "film.mkv")  # holds the writer's end, never writes
        self.addCleanup(pipe.close)
        self.assertIsNone(self.rpc.result("AnalyzeMedia", pipe.path))
        pipe.wait_for_reader(self)
        self.assertIsNone(self.rpc.result("Cancel"))
        final = self.rpc.result("host.wait")
        self.assertEqual((final["kind"], final["finished"], final["cancelled"]),
                         ("analysis", True, True))
        # The next job starts: nothing is left running.
        self.assertIsNone(self.rpc.result("ImportPaths", [self.path("clean.srt")]))
        self.assertEqual(self.rpc.result("host.wait")["error"], "")
        self.assertEqual(self.rpc.close()[0], 0)

    def signal_ends_a_running_job(self, sig):
        pipe = self.start_blocked_import(self.rpc)
        self.rpc.proc.send_signal(sig)
        pipe.close()
        rest = []
        while (line := self.rpc.lines.get(timeout=DEADLINE)) is not None:
            rest.append(json.loads(line))
        self.assertEqual(self.rpc.proc.wait(timeout=DEADLINE), 0)  # its input is still open
        self.assertTrue(rest, "no final event")
        self.assertEqual(rest[-1]["method"], "progress")
        self.assertTrue(rest[-1]["params"]["finished"])

    def test_sigint_cancels_the_job_and_ends_after_its_final_event(self):
        self.signal_ends_a_running_job(signal.SIGINT)

    def test_sigterm_cancels_the_job_and_ends_after_its_final_event(self):
        self.signal_ends_a_running_job(signal.SIGTERM)

    def test_a_signal_ends_an_idle_server(self):
        self.assertEqual(self.rpc.result("Queue"), [])
        self.rpc.proc.send_signal(signal.SIGTERM)
        self.assertIsNone(self.rpc.lines.get(timeout=DEADLINE))
        self.assertEqual(self.rpc.proc.wait(timeout=DEADLINE), 0)


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
