#!/usr/bin/env python3
"""lumora-cli at the process's limits: no thread to be had (a low process limit, as an
unprivileged user since the superuser is exempt), many waits pending in rpc, request lines
over the bound.

    limits_test.py PATH/TO/lumora-cli [unittest arguments]
"""
import json
import os
import resource
import subprocess
import sys
import unittest

import cli_test
from cli_test import DEADLINE, Base
from rpc_edge_test import BlockedPipe

NOBODY = 65534
NO_THREAD = "lumora-cli: cannot start the job: no thread could be started"


def limited(nproc):
    """A child's set-up: at most nproc processes and threads for its user."""

    def setup():
        if os.getuid() == 0:
            os.setgroups([])
            os.setgid(NOBODY)
            os.setuid(NOBODY)
        resource.setrlimit(resource.RLIMIT_NPROC, (nproc, nproc))

    return setup


class LimitsTest(Base):
    def setUp(self):
        super().setUp()
        # The unprivileged user reads the fixtures and writes the output folder.
        for folder in (self.tmp, self.home, self.config, self.work):
            os.chmod(folder, 0o755)
        os.makedirs(self.out, mode=0o777)
        os.chmod(self.out, 0o777)

    def run_limited(self, nproc, *args, stdin=None):
        return subprocess.run([cli_test.CLI, *args], input=stdin, capture_output=True, text=True,
                              env=self.env, cwd=self.work, timeout=DEADLINE,
                              preexec_fn=limited(nproc))

    def test_a_thread_that_cannot_start_fails_the_job_not_the_process(self):
        commands = [
            ("check", ["check", "overlap.srt"], 1),
            ("fix", ["fix", "--out", self.out, "--offset", "100", "overlap.srt"], 1),
            ("check --spell", ["check", "--spell", "en_US", "overlap.srt"], 1),
        ]
        for name, args, fine in commands:
            # 1: the main thread only; then one thread more at a time, until the command works.
            for nproc in range(1, 6):
                with self.subTest(name, nproc=nproc):
                    r = self.run_limited(nproc, *args)
                    self.assertNotIn("terminate called", r.stderr)
                    self.assertIn(r.returncode, (2, fine), r.stderr)
                    if r.returncode == 2:
                        self.assertTrue(r.stderr.startswith(NO_THREAD), r.stderr)
                        self.assertEqual(r.stdout, "")
            self.assertEqual(self.run_limited(5, *args).returncode, fine)

    def test_waits_pending_in_rpc_need_no_thread_each(self):
        pipe = BlockedPipe(self.tmp)
        self.addCleanup(pipe.close)
        os.chmod(pipe.path, 0o666)
        proc = subprocess.Popen([cli_test.CLI, "rpc"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                env=self.env, cwd=self.work, preexec_fn=limited(16))
        waits = 200
        lines = [json.dumps({"jsonrpc": "2.0", "id": 1, "method": "ImportPaths",
                             "params": [[pipe.path]]})]
        lines += [json.dumps({"jsonrpc": "2.0", "id": "w%d" % i, "method": "host.wait"})
                  for i in range(waits)]
        proc.stdin.write("\n".join(lines) + "\n")
        proc.stdin.flush()
        pipe.wait_for_reader(self)
        out, err = proc.communicate(
            json.dumps({"jsonrpc": "2.0", "id": 2, "method": "Cancel"}) + "\n", timeout=DEADLINE)
        self.assertEqual(proc.returncode, 0, err)
        replies = [json.loads(line) for line in out.splitlines()]
        answered = [m for m in replies if str(m.get("id", "")).startswith("w")]
        self.assertEqual([m["id"] for m in answered], ["w%d" % i for i in range(waits)])
        self.assertTrue(all(m["result"]["finished"] for m in answered), answered[:1])

    def test_a_request_line_over_the_bound_is_refused_and_the_next_is_read(self):
        proc = subprocess.Popen([cli_test.CLI, "rpc"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env,
                                cwd=self.work)
        long_line = (b'{"jsonrpc":"2.0","id":1,"method":"Queue","params":["' +
                     b"x" * (200 << 20) + b'"]}\n')
        out, err = proc.communicate(
            long_line + b'{"jsonrpc":"2.0","id":2,"method":"Queue"}\n', timeout=DEADLINE)
        self.assertEqual(proc.returncode, 0, err)
        self.assertEqual([json.loads(line) for line in out.splitlines()], [
            {"jsonrpc": "2.0", "id": None,
             "error": {"code": -32600, "message": "a request line may hold at most 64 MiB"}},
            {"jsonrpc": "2.0", "id": 2, "result": []},
        ])
        # Never held whole: the 200 MiB line costs no more than the bound.
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        self.assertLess(peak_kib, 160 << 10)


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
