#!/usr/bin/env python3
"""Runs the built lumora-cli on fixtures in fresh temporary folders.

    cli_test.py PATH/TO/lumora-cli [unittest arguments]

Every test gets its own HOME and XDG_CONFIG_HOME, so the user's settings are never read
or written, and a work folder holding copies of tests/fixtures/cli.
"""
import csv
import json
import os
import pty
import queue
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

CLI = None
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "cli")
DEADLINE = 60  # seconds; generous, only reached when something hangs


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def files_under(folder):
    found = []
    for root, _, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(root, n), folder) for n in names]
    return sorted(found)


def make_once(folder, make):
    """Makes a generated corpus in folder unless it is there: make(scratch) fills a scratch
    folder that is renamed into place, so test processes side by side never see half of it."""
    if os.path.exists(os.path.join(folder, "done")):
        return
    scratch = tempfile.mkdtemp(prefix=os.path.basename(folder) + ".", dir=os.path.dirname(folder))
    try:
        make(scratch)
        with open(os.path.join(scratch, "done"), "w") as f:
            f.write("ok\n")
        try:
            os.rename(scratch, folder)
        except OSError:  # lost a race: the other corpus is as good
            pass
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


class Base(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="lumora-cli-test-")
        self.home = os.path.join(self.tmp, "home")
        self.config = os.path.join(self.home, ".config")
        self.work = os.path.join(self.tmp, "work")
        self.out = os.path.join(self.tmp, "out")
        os.makedirs(self.config)
        shutil.copytree(FIXTURES, self.work)
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=self.config, LC_ALL="C")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.work, name)

    def settings_file(self):
        return os.path.join(self.config, "Lumora", "settings.json")

    def write_settings(self, **fields):
        os.makedirs(os.path.dirname(self.settings_file()), exist_ok=True)
        with open(self.settings_file(), "w") as f:
            json.dump(fields, f)

    def cli(self, *args, stdin=None):
        return subprocess.run([CLI, *args], input=stdin, capture_output=True, text=True,
                              env=self.env, cwd=self.work, timeout=DEADLINE)


class Rpc:
    """A lumora-cli rpc process: requests go in as lines, every line out is kept."""

    def __init__(self, test):
        self.proc = subprocess.Popen([CLI, "rpc"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=test.env,
                                     cwd=test.work)
        self.lines = queue.Queue()
        self.seen = []  # every message, in order
        self.next_id = 0
        threading.Thread(target=self._pump, daemon=True).start()

    def _pump(self):
        for line in self.proc.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def send_raw(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def message(self):
        line = self.lines.get(timeout=DEADLINE)
        if line is None:
            raise AssertionError("lumora-cli rpc ended early")
        msg = json.loads(line)  # each line must be exactly one JSON value
        self.seen.append(msg)
        return msg

    def reply(self, id_):
        """Reads until the reply with id_; notifications met on the way stay in seen."""
        while True:
            msg = self.message()
            if isinstance(msg, list) or msg.get("id", "no id") == id_:
                return msg

    def call(self, method, *params):
        self.next_id += 1
        self.send_raw(json.dumps({"jsonrpc": "2.0", "id": self.next_id, "method": method,
                                  "params": list(params)}))
        return self.reply(self.next_id)

    def result(self, method, *params):
        msg = self.call(method, *params)
        if "error" in msg:
            raise AssertionError(f"{method} failed: {msg['error']}")
        return msg["result"]

    def events(self):
        return [m["params"] for m in self.seen if m.get("method") == "progress"]

    def close(self):
        self.proc.stdin.close()
        rest = []
        while True:
            line = self.lines.get(timeout=DEADLINE)
            if line is None:
                break
            rest.append(json.loads(line))
        self.seen += rest
        code = self.proc.wait(timeout=DEADLINE)
        self.stderr = self.proc.stderr.read()
        self.proc.stdout.close()
        self.proc.stderr.close()
        return code, rest


class RpcBase(Base):
    """A test with its own lumora-cli rpc process, closed at the end if still running."""

    def setUp(self):
        super().setUp()
        self.rpc = Rpc(self)

    def tearDown(self):
        if self.rpc.proc.poll() is None:
            self.rpc.close()
        super().tearDown()


class RpcTest(RpcBase):

    def test_replies(self):
        cases = [
            ("a result", '{"jsonrpc":"2.0","id":1,"method":"Queue","params":[]}',
             {"jsonrpc": "2.0", "id": 1, "result": []}),
            ("null for nothing", '{"jsonrpc":"2.0","id":"c","method":"Cancel","params":[]}',
             {"jsonrpc": "2.0", "id": "c", "result": None}),
            ("params may be left out", '{"jsonrpc":"2.0","id":2,"method":"Queue"}',
             {"jsonrpc": "2.0", "id": 2, "result": []}),
            ("the service's message", '{"jsonrpc":"2.0","id":3,"method":"GetFile",'
             '"params":["/nowhere.srt",0]}',
             {"jsonrpc": "2.0", "id": 3,
              "error": {"code": -32000, "message": "file is not in the queue"}}),
            ("a dialog cancelled by an empty queue",
             '{"jsonrpc":"2.0","id":4,"method":"PickFolder","params":[]}',
             {"jsonrpc": "2.0", "id": 4, "result": ""}),
        ]
        for name, line, want in cases:
            with self.subTest(name):
                self.rpc.send_raw(line)
                self.assertEqual(self.rpc.message(), want)

    def test_errors_keep_the_host_running(self):
        cases = [
            ("malformed JSON", '{"jsonrpc":"2.0","id":1,', None, -32700),
            ("not an object", '42', None, -32600),
            ("wrong version", '{"jsonrpc":"1.0","id":5,"method":"Queue"}', 5, -32600),
            ("no method", '{"jsonrpc":"2.0","id":6}', 6, -32600),
            ("unknown method", '{"jsonrpc":"2.0","id":7,"method":"Explode","params":[]}', 7,
             -32601),
            ("params not a list", '{"jsonrpc":"2.0","id":8,"method":"Queue","params":{}}', 8,
             -32602),
            ("wrong argument type", '{"jsonrpc":"2.0","id":9,"method":"GetFile",'
             '"params":[1,"x"]}', 9, -32602),
            ("too few arguments", '{"jsonrpc":"2.0","id":10,"method":"ImportPaths",'
             '"params":[]}', 10, -32602),
            ("host.answer without an answer", '{"jsonrpc":"2.0","id":11,"method":"host.answer",'
             '"params":[]}', 11, -32602),
            ("host.answer with a number", '{"jsonrpc":"2.0","id":12,"method":"host.answer",'
             '"params":[3]}', 12, -32602),
            ("host.wait with arguments", '{"jsonrpc":"2.0","id":13,"method":"host.wait",'
             '"params":[1]}', 13, -32602),
        ]
        for name, line, id_, code in cases:
            with self.subTest(name):
                self.rpc.send_raw(line)
                msg = self.rpc.message()
                self.assertEqual(msg["jsonrpc"], "2.0")
                self.assertEqual(msg["id"], id_)
                self.assertEqual(msg["error"]["code"], code)
                self.assertTrue(msg["error"]["message"])
        self.assertEqual(self.rpc.result("Queue"), [])

    def test_cue_edits_join_across_a_gap_where_merge_refuses(self):
        doc = {"format": "srt", "entries": [
            {"index": 1, "start": 0, "end": 1000, "text": "<i>a</i>"},
            {"index": 2, "start": 1500, "end": 2500, "text": "b"},
            {"index": 3, "start": 3000, "end": 4000, "text": "c"}]}
        cases = [
            ("join with the next", [0], "join",
             [{"index": 1, "start": 0, "end": 2500, "text": "<i>a</i>\nb"}, doc["entries"][2]]),
            ("join of the last cue", [2], "join", "no next entry to join with"),
            ("merge keeps its refusal", [0, 1], "merge",
             "merge requires consecutive timing without gaps or overlaps; edit timing "
             "explicitly first"),
        ]
        for name, positions, action, want in cases:
            with self.subTest(name):
                msg = self.rpc.call("EditCues", doc, positions, action)
                got = msg["result"] if isinstance(want, list) else msg["error"]["message"]
                self.assertEqual(got, want)

    def test_notifications_and_batches(self):
        self.rpc.send_raw('{"jsonrpc":"2.0","method":"Cancel","params":[]}')
        self.rpc.send_raw('[{"jsonrpc":"2.0","id":1,"method":"Queue"},'
                          '{"jsonrpc":"2.0","method":"Cancel"},'
                          '{"jsonrpc":"2.0","id":2,"method":"Nope"}]')
        batch = self.rpc.message()  # the notification above got no reply
        self.assertEqual([m["id"] for m in batch], [1, 2])
        self.assertEqual(batch[0]["result"], [])
        self.assertEqual(batch[1]["error"]["code"], -32601)

    def test_import_sends_progress_then_wait_returns_the_final_record(self):
        self.assertIsNone(self.rpc.result("host.wait"))  # no job has run
        self.assertIsNone(self.rpc.result("ImportPaths", [self.path("clean.srt"),
                                                          self.path("missing.srt")]))
        final = self.rpc.result("host.wait")
        self.assertEqual(final, {"kind": "import", "current": "", "done": 1, "total": 1,
                                 "error": "", "finished": True, "cancelled": False})
        events = self.rpc.events()
        self.assertEqual(events[-1], final)
        self.assertEqual(len([e for e in events if e["finished"]]), 1)
        self.assertTrue(any("missing.srt" in e["error"] for e in events))
        queued = self.rpc.result("Queue")
        self.assertEqual([(q["name"], q["count"]) for q in queued], [("clean.srt", 2)])

    def test_dialogs_take_answers_in_order(self):
        self.rpc.result("host.answer", [self.path("clean.srt"), self.path("overlap.srt")])
        self.rpc.result("host.answer", self.out)
        self.assertIsNone(self.rpc.result("AddFiles"))
        self.rpc.result("host.wait")
        self.assertEqual([q["name"] for q in self.rpc.result("Queue")],
                         ["clean.srt", "overlap.srt"])
        self.assertEqual(self.rpc.result("PickFolder"), self.out)
        self.assertEqual(self.rpc.result("PickFolder"), "")  # the queue is empty again
        self.assertIsNone(self.rpc.result("AddFiles"))  # cancelled: no job
        self.assertEqual(self.rpc.result("Queue")[0]["name"], "clean.srt")

    def test_replacement_question_answered_no_and_unanswered(self):
        settings = self.rpc.result("GetSettings")
        settings["overwrite"] = True
        self.assertIsNone(self.rpc.result("SaveSettings", settings))
        self.rpc.result("ImportPaths", [self.path("clean.srt")])
        self.rpc.result("host.wait")
        for answer in ["No", None]:
            with self.subTest(answer=answer):
                if answer is not None:
                    self.rpc.result("host.answer", answer)
                msg = self.rpc.call("StartBatch", [self.path("clean.srt")], {"kind": ""}, True, "")
                self.assertEqual(msg["error"], {"code": -32000, "message": "replacement cancelled"})
        self.rpc.result("host.answer", "Yes")
        self.assertIsNone(self.rpc.result("StartBatch", [self.path("clean.srt")], {"kind": ""},
                                          True, ""))
        self.assertEqual(self.rpc.result("host.wait")["done"], 1)
        self.assertIn("clean.srt.bak", os.listdir(self.work))

    def test_export_report_refuses_an_existing_file(self):
        self.rpc.result("ImportPaths", [self.path("overlap.srt")])
        self.rpc.result("host.wait")
        target = os.path.join(self.tmp, "report.json")
        self.rpc.result("host.answer", target)
        self.assertEqual(self.rpc.result("ExportReport", "json"), target)
        first = read(target)
        self.assertEqual(json.loads(first)[0]["path"], self.path("overlap.srt"))
        self.rpc.result("host.answer", target)
        msg = self.rpc.call("ExportReport", "json")
        self.assertTrue(msg["error"]["message"].startswith("choose a new report filename: "))
        self.assertEqual(read(target), first)

    def test_end_of_input_cancels_the_job_and_sends_its_final_event(self):
        folder = os.path.join(self.tmp, "many")
        os.makedirs(folder)
        for i in range(200):
            shutil.copy(self.path("clean.srt"), os.path.join(folder, f"{i:03}.srt"))
        self.rpc.result("ImportPaths", [folder])
        code, rest = self.rpc.close()
        self.assertEqual(code, 0)
        finals = [e for e in self.rpc.events() if e["finished"]]
        self.assertEqual(len(finals), 1)
        self.assertIs(self.rpc.seen[-1]["params"], finals[0])


class CheckTest(Base):
    def test_summary_and_status(self):
        cases = [
            ("clean file", ["clean.srt"], 0,
             "{w}/clean.srt: srt, UTF-8, 2 entries, 0 issues\n"),
            ("an overlap", ["overlap.srt"], 1,
             "{w}/overlap.srt: srt, UTF-8, 2 entries, 1 issue\n"
             "{w}/overlap.srt:5: warning: #2 Overlaps an earlier subtitle [overlap]\n"),
            ("files in the order given", ["clean.vtt", "clean.srt"], 0,
             "{w}/clean.vtt: vtt, UTF-8, 1 entry, 0 issues\n"
             "{w}/clean.srt: srt, UTF-8, 2 entries, 0 issues\n"),
        ]
        for name, args, status, want in cases:
            with self.subTest(name):
                r = self.cli("check", *args)
                self.assertEqual(r.stdout, want.format(w=self.work))
                self.assertEqual(r.stderr, "")
                self.assertEqual(r.returncode, status)

    def test_unreadable_input(self):
        cases = [
            ("missing file", ["missing.srt"], "missing.srt"),
            ("not a subtitle", ["garbage.srt"], "garbage.srt: no readable subtitle entries"),
            ("unknown extension", ["notes.txt"], "notes.txt: unsupported format: txt"),
        ]
        for name, args, complaint in cases:
            with self.subTest(name):
                r = self.cli("check", "clean.srt", *args)
                self.assertEqual(r.returncode, 2)
                self.assertIn(complaint, r.stderr)
                self.assertTrue(r.stderr.startswith("lumora-cli: "))
                self.assertIn("clean.srt: srt", r.stdout)  # the readable file is still checked

    def test_folders_are_searched_recursively_for_subtitles(self):
        nested = os.path.join(self.work, "season", "one")
        os.makedirs(nested)
        shutil.move(self.path("clean.vtt"), os.path.join(nested, "Episode.VTT"))
        os.remove(self.path("garbage.srt"))
        r = self.cli("check", "season", "clean.srt")
        self.assertEqual([l.split(":")[0] for l in r.stdout.splitlines() if ", " in l],
                         [os.path.join(nested, "Episode.VTT"), self.path("clean.srt")])
        self.assertEqual(r.returncode, 0)

    def test_json_prints_the_report(self):
        r = self.cli("check", "--json", "overlap.srt", "clean.srt")
        self.assertEqual(r.returncode, 1)
        reports = json.loads(r.stdout)
        self.assertEqual([(x["path"], x["originalCount"], [i["code"] for i in x["issues"]])
                          for x in reports],
                         [(self.path("overlap.srt"), 2, ["overlap"]),
                          (self.path("clean.srt"), 2, [])])

    def test_limits_override_the_settings_for_this_run(self):
        self.write_settings(maxChars=10)
        self.assertIn("long_line", self.cli("check", "clean.srt").stdout)
        r = self.cli("check", "--max-chars", "60", "clean.srt")
        self.assertEqual(r.returncode, 0)
        self.assertEqual(json.loads(read(self.settings_file())), {"maxChars": 10})

    def test_usage(self):
        cases = [
            ("no paths", [], 2, "check needs at least one PATH"),
            ("unknown option", ["--frobnicate", "clean.srt"], 2, "unknown option --frobnicate"),
            ("missing value", ["clean.srt", "--cps"], 2, "option --cps needs a value"),
            ("bad limit", ["--max-chars", "9", "clean.srt"], 2,
             "invalid line or reading-speed limits"),
        ]
        for name, args, status, complaint in cases:
            with self.subTest(name):
                r = self.cli("check", *args)
                self.assertEqual(r.returncode, status)
                self.assertIn(complaint, r.stderr)
                self.assertEqual(r.stdout, "")

    def test_help(self):
        for args in (["check", "--help"], ["fix", "-h"], ["rpc", "--help"], ["--help"]):
            with self.subTest(args=args):
                r = self.cli(*args)
                self.assertEqual(r.returncode, 0)
                self.assertTrue(r.stdout.startswith("Usage: lumora-cli"))
                self.assertEqual(r.stderr, "")
        r = self.cli("explode")
        self.assertEqual(r.returncode, 2)
        self.assertIn('unknown command "explode"', r.stderr)
        # A name from outside reaches the terminal escaped, as every other outside text.
        r = self.cli("ex\x1b[2Jplode")
        self.assertEqual(r.returncode, 2)
        self.assertIn('unknown command "ex\\x1b[2Jplode"', r.stderr)
        self.assertNotIn("\x1b", r.stderr)

    def test_a_broken_settings_file_is_named_in_the_warning(self):
        self.write_settings(maxChars=5)
        r = self.cli("check", "clean.srt")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr.splitlines(), [
            "lumora-cli: warning: Settings could not be loaded: %s: invalid line or "
            "reading-speed limits" % self.settings_file(),
            "  Using safe defaults.",
        ])


class FixTest(Base):
    def fix(self, *args):
        return self.cli("fix", "--out", self.out, *args)

    def test_saves_new_files_and_never_overwrites(self):
        source = read(self.path("clean.srt"), "rb")
        first = self.fix("clean.srt")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(first.stdout, f"{self.path('clean.srt')} -> {self.out}/clean_fixed.srt\n")
        written = read(os.path.join(self.out, "clean_fixed.srt"), "rb")
        second = self.fix("clean.srt")
        self.assertEqual(second.stdout,
                         f"{self.path('clean.srt')} -> {self.out}/clean_fixed (2).srt\n")
        self.assertEqual(read(os.path.join(self.out, "clean_fixed.srt"), "rb"), written)
        self.assertEqual(read(self.path("clean.srt"), "rb"), source)
        self.assertFalse(os.path.exists(self.settings_file()))

    def test_operations_apply_in_order(self):
        cases = [
            ("offset", ["--offset", "1500"], "clean_fixed.srt",
             "1\n00:00:02,500 --> 00:00:04,500\nHello there.\n\n"
             "2\n00:00:05,500 --> 00:00:08,000\nGeneral Kenobi.\n\n"),
            ("offset from entry 2", ["--offset", "1500", "--from", "2"], "clean_fixed.srt",
             "1\n00:00:01,000 --> 00:00:03,000\nHello there.\n\n"
             "2\n00:00:05,500 --> 00:00:08,000\nGeneral Kenobi.\n\n"),
            ("fps on entry 1 only", ["--fps", "25:20", "--entries", "1-1"], "clean_fixed.srt",
             "1\n00:00:01,250 --> 00:00:03,750\nHello there.\n\n"
             "2\n00:00:04,000 --> 00:00:06,500\nGeneral Kenobi.\n\n"),
            ("two-point from entry 2, then an offset of all",
             ["--resync", "4000:4100:6500:6600", "--from", "2", "--offset", "10"],
             "clean_fixed.srt",
             "1\n00:00:01,010 --> 00:00:03,010\nHello there.\n\n"
             "2\n00:00:04,110 --> 00:00:06,610\nGeneral Kenobi.\n\n"),
            ("replace then upper", ["--replace", "there", "--with", "world", "--text", "upper"],
             "clean_fixed.srt",
             "1\n00:00:01,000 --> 00:00:03,000\nHELLO WORLD.\n\n"
             "2\n00:00:04,000 --> 00:00:06,500\nGENERAL KENOBI.\n\n"),
            ("convert", ["--to", "vtt", "--suffix", ".web"], "clean.web.vtt",
             "WEBVTT\n\n00:00:01.000 --> 00:00:03.000\nHello there.\n\n"
             "00:00:04.000 --> 00:00:06.500\nGeneral Kenobi.\n\n"),
        ]
        for name, args, output, want in cases:
            with self.subTest(name):
                shutil.rmtree(self.out, ignore_errors=True)
                r = self.fix(*args, "clean.srt")
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(os.listdir(self.out), [output])
                self.assertEqual(read(os.path.join(self.out, output)), want)

    def test_dry_run_writes_nothing(self):
        before = files_under(self.tmp)
        r = self.cli("fix", "--dry-run", "--offset", "-500", "overlap.srt")
        self.assertEqual(r.returncode, 1, r.stderr)  # the overlap stays
        self.assertEqual(r.stdout,
                         f"{self.path('overlap.srt')}: --offset -500: 2 entries would change\n"
                         '  #1 00:00:00.500 --> 00:00:02.500 "First line."\n'
                         '  #2 00:00:01.500 --> 00:00:03.500 "Overlapping line."\n'
                         f"{self.path('overlap.srt')} (1 issue)\n")
        self.assertEqual(files_under(self.tmp), before)

    def test_replacing_originals_needs_yes_and_keeps_a_backup(self):
        source = read(self.path("clean.srt"))
        refused = self.cli("fix", "--replace-originals", "--offset", "1000", "clean.srt")
        self.assertEqual(refused.returncode, 2)
        self.assertIn("add --yes", refused.stderr)
        self.assertEqual(read(self.path("clean.srt")), source)
        done = self.cli("fix", "--replace-originals", "--yes", "--offset", "1000", "clean.srt")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(read(self.path("clean.srt.bak")), source)
        self.assertIn("00:00:02,000 --> 00:00:04,000", read(self.path("clean.srt")))
        self.assertFalse(os.path.exists(self.settings_file()))

    def test_settings_are_used_but_never_written(self):
        self.write_settings(outputFolder=self.out, suffix="-mine")
        r = self.cli("fix", "clean.srt")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(os.listdir(self.out), ["clean-mine.srt"])
        r = self.cli("fix", "--suffix", "-other", "clean.srt")
        self.assertEqual(sorted(os.listdir(self.out)), ["clean-mine.srt", "clean-other.srt"])
        self.assertEqual(json.loads(read(self.settings_file())),
                         {"outputFolder": self.out, "suffix": "-mine"})

    def test_report_by_extension_and_never_over_a_file(self):
        report = os.path.join(self.tmp, "r.csv")
        r = self.fix("--report", report, "overlap.srt")
        self.assertEqual(r.returncode, 1)
        lines = read(report).splitlines()
        self.assertEqual(lines[0], "source,original_entries,final_entries,issues,repairs,"
                                   "output,error")
        self.assertTrue(lines[1].startswith(self.path("overlap.srt") + ",2,2,"))
        r = self.fix("--report", report, "clean.srt")
        self.assertEqual(r.returncode, 2)
        self.assertIn("choose a new report filename: ", r.stderr)
        self.assertEqual(read(report).splitlines(), lines)

    def test_a_failing_operation_skips_the_file(self):
        report = os.path.join(self.tmp, "r.csv")
        r = self.fix("--replace", "(", "--with", "x", "--regex", "--report", report,
                     "clean.srt", "overlap.srt")
        self.assertEqual(r.returncode, 2)
        self.assertIn(self.path("clean.srt") + ": ", r.stderr)
        self.assertFalse(os.path.exists(self.out) and os.listdir(self.out))
        # The skipped files' rows still list the issues of the files as read.
        rows = {row[0]: row[3] for row in csv.reader(read(report).splitlines()[1:])}
        self.assertEqual(rows, {self.path("clean.srt"): "",
                                self.path("overlap.srt"): "overlap[2]: Overlaps an earlier subtitle"})

    def test_usage(self):
        cases = [
            ("no paths", ["--out", "x"], "fix needs at least one PATH"),
            ("replace without with", ["--replace", "a", "clean.srt"], "--replace needs --with"),
            ("with without replace", ["--with", "a", "clean.srt"], "--with must follow --replace"),
            ("bad repair", ["--repair", "everything", "clean.srt"], 'unknown repair "everything"'),
            ("bad fps", ["--fps", "25", "clean.srt"], "--fps FROM:TO needs numbers"),
            ("bad offset", ["--offset", "soon", "clean.srt"], "--offset MS needs a number"),
            ("from without a timing step", ["--from", "2", "clean.srt"],
             "--from must follow --offset, --fps or --resync"),
            ("entries after a replace", ["--replace", "a", "--with", "b", "--entries", "1-2",
                                         "clean.srt"],
             "--entries must follow --offset, --fps or --resync"),
            ("from entry 0", ["--offset", "1", "--from", "0", "clean.srt"],
             '--from N needs an entry number, not "0"'),
            ("entries of one number", ["--offset", "1", "--entries", "2", "clean.srt"],
             '--entries A-B needs two entry numbers, not "2"'),
            ("range twice", ["--offset", "1", "--from", "2", "--entries", "1-2", "clean.srt"],
             "--from or --entries given twice for one step"),
            ("report kind", ["--out", "o", "--report", "r.txt", "clean.srt"], ".json or .csv"),
            ("no output folder", ["clean.srt"], "no output folder"),
            ("bad suffix", ["--out", "o", "--suffix", "a/b", "clean.srt"], "invalid output suffix"),
        ]
        for name, args, complaint in cases:
            with self.subTest(name):
                before = files_under(self.tmp)
                r = self.cli("fix", *args)
                self.assertEqual(r.returncode, 2)
                self.assertIn(complaint, r.stderr)
                self.assertEqual(files_under(self.tmp), before)


class ProgressTest(Base):
    def run_on_pty(self, *args):
        """Runs lumora-cli with standard error on a pseudo-terminal; returns (status, bytes)."""
        leader, follower = pty.openpty()
        proc = subprocess.Popen([CLI, *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=follower, env=self.env, cwd=self.work)
        os.close(follower)
        seen = b""
        while True:
            ready, _, _ = select.select([leader], [], [], DEADLINE)
            if not ready:
                proc.kill()
                raise AssertionError("no output from lumora-cli on the terminal")
            try:
                chunk = os.read(leader, 4096)
            except OSError:  # the terminal closed: the process is done with it
                break
            if not chunk:
                break
            seen += chunk
        os.close(leader)
        proc.communicate(timeout=DEADLINE)
        return proc.returncode, seen

    def test_bar_on_a_terminal_only(self):
        os.remove(self.path("garbage.srt"))
        status, seen = self.run_on_pty("check", self.work)
        self.assertEqual(status, 1)  # overlap.srt has an issue
        self.assertIn(b"import", seen)
        self.assertIn(b"3/3", seen)
        self.assertIn(b"\r\x1b[K", seen)
        self.assertTrue(seen.endswith(b"\r\x1b[K"))  # the final event erases the line
        plain = self.cli("check", self.work)
        self.assertEqual(plain.stderr, "")


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
