#!/usr/bin/env python3
"""lumora-cli fix --sync-to and check --sync-to on generated media.

    sync_test.py PATH/TO/lumora-cli [unittest arguments]

The media is made by scripts/media-corpus once per build tree, in the folder named by
$LUMORA_CLI_MEDIA (a scratch folder renamed into place): 75 s of speech as MKV with its true
cues beside it (an alignment needs at least 20 cues, and the speech has one every 3 s or
so), a file without audio, the MKV truncated, digital silence, and the first 15 s of the
MKV. Every test is skipped when ffmpeg, sox or espeak-ng is missing.
"""
import os
import pty
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_test  # noqa: E402  (the shared test base)

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS_SCRIPT = os.path.join(HERE, "..", "..", "scripts", "media-corpus")
TOOLS = ("ffmpeg", "sox", "espeak-ng")
SECONDS = 75
TOLERANCE = 100  # ms: how close a synced cue start must come to the truth
MEDIA = None     # the corpus folder, once made


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", *args], check=True)


def make_media(folder):
    """Makes the corpus in folder unless it is there; the corpus is the same on every run."""
    def make(scratch):
        subprocess.run([sys.executable, CORPUS_SCRIPT, scratch, "--seconds", str(SECONDS),
                        "--formats", "mkv", "--extras"], check=True, stdout=subprocess.DEVNULL)
        ffmpeg("-i", os.path.join(scratch, "speech-mkv.mkv"), "-t", "15", "-c", "copy",
               os.path.join(scratch, "short.mkv"))
    cli_test.make_once(folder, make)


def setUpModule():
    global MEDIA
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        raise unittest.SkipTest(", ".join(missing) + " not installed")
    MEDIA = os.environ.get("LUMORA_CLI_MEDIA") or os.path.join(tempfile.gettempdir(),
                                                              "lumora-cli-media")
    make_media(MEDIA)


def corpus(name):
    return os.path.join(MEDIA, name)


def srt_ms(h, m, s, ms):
    return ((int(h) * 60 + int(m)) * 60 + int(s)) * 1000 + int(ms)


def read_cues(path):
    """The (start, end) of every cue of an SRT file, in milliseconds."""
    times = re.findall(r"(\d+):(\d+):(\d+),(\d+) --> (\d+):(\d+):(\d+),(\d+)", cli_test.read(path))
    return [(srt_ms(*t[:4]), srt_ms(*t[4:])) for t in times]


def srt_time(ms):
    return f"{ms // 3600000:02}:{ms // 60000 % 60:02}:{ms // 1000 % 60:02},{ms % 1000:03}"


def write_cues(path, cues):
    with open(path, "w") as f:
        for n, (start, end) in enumerate(cues, 1):
            f.write(f"{n}\n{srt_time(start)} --> {srt_time(end)}\nline {n}\n\n")


def moved(cues, move):
    return [(round(move(s)), round(move(e))) for s, e in cues]


def irregular(n, seed, start):
    """n cues of irregular lengths and gaps from start (no offset but the true one fits them)."""
    rng, t, out = random.Random(seed), start, []
    for _ in range(n):
        length = rng.randint(700, 3500)
        out.append((t, t + length))
        t += length + rng.randint(250, 2750)
    return out


class SyncTest(cli_test.Base):
    def setUp(self):
        super().setUp()
        self.media = corpus("speech-mkv.mkv")
        self.truth = read_cues(corpus("speech-mkv.srt"))

    def subtitle(self, name, cues):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_cues(path, cues)
        return path

    def assert_near(self, got, want):
        self.assertEqual(len(got), len(want))
        worst = max(abs(g[0] - w[0]) for g, w in zip(got, want))
        self.assertLessEqual(worst, TOLERANCE, f"cue starts {got} against {want}")

    def saved(self, out):
        """The one file fix saved in out."""
        names = os.listdir(out)
        self.assertEqual(len(names), 1, names)
        return os.path.join(out, names[0])


class FixTest(SyncTest):
    def test_the_cues_go_where_they_are_spoken(self):
        truth = self.truth
        cases = [
            # name, how the subtitles are off, options ("SYNC" for --sync-to PATH), reference,
            # where the cues must end up relative to the truth
            ("late, auto", lambda t: t + 2500, ["SYNC"], None, 0),
            ("early, offset only", lambda t: t - 700, ["SYNC", "--sync-mode", "offset"], None, 0),
            ("another frame rate, linear", lambda t: t * 23.976 / 25,
             ["--sync-mode", "linear", "SYNC"], None, 0),
            ("to a subtitle file in time", lambda t: t + 3000, ["SYNC"], "reference.srt", 0),
            ("after an offset", lambda t: t + 2500, ["--offset", "-1000", "SYNC"], None, 0),
            ("before an offset", lambda t: t + 2500, ["SYNC", "--offset", "400"], None, 400),
        ]
        shutil.copy(corpus("speech-mkv.srt"), self.path("reference.srt"))
        for n, (name, move, options, reference, shift) in enumerate(cases):
            with self.subTest(name):
                to = self.path(reference) if reference else self.media
                args = [a for o in options for a in (["--sync-to", to] if o == "SYNC" else [o])]
                path = self.subtitle(f"case{n}.srt", moved(truth, move))
                out = os.path.join(self.out, str(n))
                r = self.cli("fix", *args, "--out", out, path)
                self.assertIn(r.returncode, (0, 1), r.stderr)  # 1: issues remain
                self.assertEqual(r.stderr, "")
                self.assert_near(read_cues(self.saved(out)), moved(truth, lambda t: t + shift))
                self.assertEqual(read_cues(path), moved(truth, move))  # the source stays

    def test_replaces_each_original_after_its_backup(self):
        # Each file's sync is a batch of its own, each confirmed.
        paths = [self.subtitle(f"{n}.srt", moved(self.truth, lambda t, d=d: t + d))
                 for n, d in (("a", 2500), ("b", 1500))]
        r = self.cli("fix", "--sync-to", self.media, "--replace-originals", "--yes", *paths)
        self.assertIn(r.returncode, (0, 1), r.stderr)
        for path, d in zip(paths, (2500, 1500)):
            self.assert_near(read_cues(path), self.truth)
            self.assertEqual(read_cues(path + ".bak"), moved(self.truth, lambda t: t + d))

    def test_dry_run_previews_and_writes_nothing(self):
        path = self.subtitle("late.srt", moved(self.truth, lambda t: t + 2500))
        before = cli_test.files_under(self.tmp)
        r = self.cli("fix", "--dry-run", "--sync-to", self.media, "--out", self.out, path)
        self.assertIn(r.returncode, (0, 1), r.stderr)
        self.assertEqual(r.stderr, "")
        n = len(self.truth)
        head = (f"{path}: --sync-to {self.media}: {n} entries would change\n"
                f"  sync to {self.media}: offset ")
        self.assertTrue(r.stdout.startswith(head), r.stdout)
        offset = int(re.match(r"(-?\d+) ms, scale 1, confidence [\d.]+ \(reliable\)\n",
                              r.stdout[len(head):]).group(1))
        self.assertLessEqual(abs(offset + 2500), TOLERANCE)
        first = self.truth[0][0]
        self.assertIn(f"  #1 00:00:0{first // 1000}.", r.stdout)
        self.assertEqual(cli_test.files_under(self.tmp), before)

    def test_each_file_pairs_with_its_media_by_name(self):
        films = os.path.join(self.work, "films")
        os.makedirs(films)
        shutil.copy(self.media, os.path.join(films, "Film.mkv"))
        for name in ("Twice.mkv", "Twice.mp4"):
            shutil.copy(self.media, os.path.join(films, name))
        late = moved(self.truth, lambda t: t + 2500)
        paths = [self.subtitle(os.path.join("subs", n), late)
                 for n in ("Film.en.forced.srt", "Lonely.fr.srt", "Twice.srt")]
        r = self.cli("fix", "--sync-to", films, "--out", self.out, os.path.join(self.work, "subs"))
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stderr.splitlines(), [
            f"lumora-cli: {paths[1]}: no media file for Lonely.fr.srt in {films}",
            f"lumora-cli: {paths[2]}: several media files for Twice.srt in {films}: "
            "Twice.mkv, Twice.mp4",
        ])
        self.assert_near(read_cues(self.saved(self.out)), self.truth)
        self.assertTrue(self.saved(self.out).endswith("Film.en.forced_fixed.srt"))

        # Beside each subtitle, when the folder named is its own.
        shutil.copy(paths[0], os.path.join(films, "Film.en.srt"))
        out = os.path.join(self.tmp, "beside")
        r = self.cli("fix", "--sync-to", films, "--out", out, os.path.join(films, "Film.en.srt"))
        self.assertIn(r.returncode, (0, 1), r.stderr)
        self.assert_near(read_cues(self.saved(out)), self.truth)


class BadInputTest(SyncTest):
    """Each bad file gets its error, naming it; nothing is written for it; the rest go on."""

    def setUp(self):
        super().setUp()
        self.folder = os.path.join(self.work, "batch")
        os.makedirs(self.folder)
        late = moved(self.truth, lambda t: t + 2500)
        with open(os.path.join(self.folder, "Garbage.mkv"), "w") as f:
            f.write("not a media file\n" * 100)
        media = {"NoAudio.mkv": "video-only.mkv", "Truncated.mkv": "truncated.mkv",
                 "Silent.mka": "silence.mka", "Short.mkv": "short.mkv",
                 "Few.mkv": "speech-mkv.mkv", "Good.mkv": "speech-mkv.mkv"}
        for name, source in media.items():
            os.symlink(corpus(source), os.path.join(self.folder, name))
        for name in ("Garbage", "NoAudio", "Truncated", "Silent", "Short", "Good", "Lonely"):
            self.subtitle(os.path.join("batch", name + ".srt"), late)
        self.subtitle(os.path.join("batch", "Few.srt"), late[:10])
        f = os.path.join(self.folder, "")
        self.errors = {  # subtitle: the start of its error
            "Few.srt": f"sync to {f}Few.mkv: alignment needs at least 20 timed cues, found 10",
            "Garbage.srt": f"{f}Garbage.mkv: cannot be read as media: ",
            "Lonely.srt": f"no media file for Lonely.srt in {self.folder}",
            "NoAudio.srt": f"{f}NoAudio.mkv: no audio stream",
            "Short.srt": f"sync to {f}Short.mkv: the reference is much shorter than the subtitles",
            "Silent.srt": f"sync to {f}Silent.mka: the reference has no speech",
            "Truncated.srt": f"{f}Truncated.mkv: truncated: the audio ends at ",
        }

    def assert_errors(self, r, dry):
        self.assertEqual(r.returncode, 2)
        lines = r.stderr.splitlines()
        self.assertEqual(len(lines), len(self.errors), r.stderr)
        for line, (name, error) in zip(lines, sorted(self.errors.items())):
            with self.subTest(name):
                path = os.path.join(self.folder, name)
                label = f"--sync-to {self.folder}: " if dry else ""
                self.assertTrue(line.startswith(f"lumora-cli: {path}: {label}{error}"), line)

    def test_fix_goes_on_past_each_bad_file(self):
        r = self.cli("fix", "--sync-to", self.folder, "--out", self.out, self.folder)
        self.assert_errors(r, False)
        self.assertEqual(os.listdir(self.out), ["Good_fixed.srt"])
        self.assert_near(read_cues(os.path.join(self.out, "Good_fixed.srt")), self.truth)
        self.assertEqual(r.stdout, f"{os.path.join(self.folder, 'Good.srt')} -> "
                                   f"{os.path.join(self.out, 'Good_fixed.srt')}\n")

    def test_dry_run_and_check_report_the_same_files(self):
        before = cli_test.files_under(self.tmp)
        r = self.cli("fix", "--dry-run", "--sync-to", self.folder, self.folder)
        self.assert_errors(r, True)
        self.assertIn(f"{self.folder}/Good.srt: --sync-to {self.folder}: ", r.stdout)
        r = self.cli("check", "--sync-to", self.folder, self.folder)
        self.assert_errors(r, False)
        self.assertRegex(r.stdout, rf"^{re.escape(self.folder)}/Good.srt: sync to "
                                   rf"{re.escape(self.folder)}/Good.mkv: offset -2\d\d\d ms, "
                                   r"scale 1, confidence [\d.]+ \(reliable\)\n$")
        self.assertEqual(cli_test.files_under(self.tmp), before)

    def test_another_episode_is_refused_unless_forced(self):
        reference = self.subtitle("episode2.srt", irregular(60, 11, 300_000))
        path = self.subtitle("episode1.srt", irregular(60, 12345, 300_000))
        r = self.cli("fix", "--sync-to", reference, "--out", self.out, path)
        self.assertEqual(r.returncode, 2)
        self.assertRegex(r.stderr, rf"^lumora-cli: {re.escape(path)}: no reliable match with "
                                   rf"{re.escape(reference)} \(confidence [\d.]+, needs 10\): "
                                   r"nothing changed; force the sync to apply it anyway\n$")
        self.assertFalse(os.path.exists(self.out))
        r = self.cli("check", "--sync-to", reference, path)
        self.assertEqual(r.returncode, 1)
        self.assertIn(" (no reliable match)\n", r.stdout)
        r = self.cli("fix", "--sync-to", reference, "--force-sync", "--out", self.out, path)
        self.assertIn(r.returncode, (0, 1), r.stderr)
        self.assertEqual(len(os.listdir(self.out)), 1)


class CheckTest(SyncTest):
    def test_prints_the_map_and_writes_nothing(self):
        truth = self.truth
        split_at = truth[len(truth) // 2][0]
        cases = [
            # name, how the subtitles are off, options, the status and lines wanted ({} for
            # numbers)
            ("offset", lambda t: t + 2500, [], 0, ["sync to {M}: offset {-2500} ms, scale 1, "
                                                   "confidence {} (reliable)"]),
            ("frame rate", lambda t: t * 23.976 / 25, ["--sync-mode", "linear"], 0,
             ["sync to {M}: offset {0} ms, scale {1.042709~0.00001}, confidence {} (reliable)"]),
            # Twelve cues a side are too few for a split to clear the threshold: the map is
            # found and shown, and not trusted.
            ("a break", lambda t: t + 1000 if t < split_at - 500 else t + 4000, [], 1,
             ["sync to {M}: offset {-1000} ms, scale 1, confidence {} (no reliable match)",
              "  split at {T}: offset {-4000} ms"]),
        ]
        for name, move, options, status, want in cases:
            with self.subTest(name):
                path = self.subtitle(name + ".srt", moved(truth, move))
                before = cli_test.files_under(self.tmp)
                r = self.cli("check", "--sync-to", self.media, *options, path)
                self.assertEqual((r.returncode, r.stderr), (status, ""))
                self.assertEqual(cli_test.files_under(self.tmp), before)
                lines = r.stdout.splitlines()
                self.assertEqual(len(lines), len(want), r.stdout)
                for line, pattern in zip([lines[0][len(path) + 2:]] + lines[1:], want):
                    self.assert_line(line, pattern)

    def test_the_audio_stream_chosen_and_a_video_longer_than_it(self):
        # The film's speech behind a silent first audio stream; and its video running on for
        # ten seconds after the audio ends.
        two = os.path.join(self.tmp, "two-streams.mkv")
        ffmpeg("-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-i", self.media,
               "-map", "1:v", "-map", "0:a", "-map", "1:a", "-t", str(SECONDS), "-c:v", "copy",
               "-c:a", "aac", "-disposition:a:0", "default", two)
        longer = os.path.join(self.tmp, "longer-video.mkv")
        ffmpeg("-f", "lavfi", "-i", f"testsrc=size=64x36:rate=5:duration={SECONDS + 10}",
               "-i", self.media, "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset",
               "ultrafast", "-c:a", "copy", longer)
        path = self.subtitle("late.srt", moved(self.truth, lambda t: t + 2500))
        silent = self.cli("check", "--sync-to", two, path)
        self.assertEqual(silent.returncode, 2)
        self.assertEqual(silent.stderr,
                         f"lumora-cli: {path}: sync to {two}: the reference has no speech\n")
        cases = [("the second audio stream", two, ["--audio-stream", "2"]),
                 ("a video longer than its audio", longer, [])]
        for name, media, options in cases:
            with self.subTest(name):
                r = self.cli("check", "--sync-to", media, *options, path)
                self.assertEqual((r.returncode, r.stderr), (0, ""))
                self.media = media
                self.assert_line(r.stdout.splitlines()[0][len(path) + 2:],
                                 "sync to {M}: offset {-2500} ms, scale 1, confidence {} (reliable)")
        r = self.cli("check", "--sync-to", two, "--audio-stream", "7", path)
        self.assertEqual(r.stderr, f"lumora-cli: {path}: {two}: no audio stream with index 7\n")

    def assert_line(self, line, pattern):
        """line as pattern: {M} the media, {T} a time, {} any figure, {N} a figure within
        100 of N, {N~D} one within D of N."""
        parts = re.split(r"(\{[^}]*\})", pattern.replace("{M}", self.media))
        regex = "".join(
            re.escape(p) if not p.startswith("{") else
            r"\d\d:\d\d:\d\d,\d\d\d" if p == "{T}" else r"(-?[\d.]+)" for p in parts)
        m = re.fullmatch(regex, line)
        self.assertIsNotNone(m, f"{line!r} against {pattern!r}")
        figures = [p[1:-1] for p in parts if p.startswith("{") and p != "{T}"]
        for value, near in zip(m.groups(), figures):
            if near:
                want, _, within = near.partition("~")
                self.assertLessEqual(abs(float(value) - float(want)), float(within or TOLERANCE),
                                     line)


class UsageTest(SyncTest):
    def test_bad_options(self):
        cases = [
            ("fix", ["--sync-to", "x.mkv", "--sync-mode", "fast"],
             'lumora-cli: --sync-mode needs offset, linear or auto, not "fast"'),
            ("fix", ["--force-sync"], "lumora-cli: --sync-mode and --force-sync need --sync-to"),
            ("fix", ["--sync-to", ""],
             "lumora-cli: --sync-to needs a media file, a subtitle file or a folder"),
            ("check", ["--sync-to", "x.mkv", "--json"],
             "lumora-cli: --sync-to cannot be used with --json"),
            ("check", ["--sync-mode", "offset"],
             "lumora-cli: --sync-mode and --force-sync need --sync-to"),
            ("check", ["--audio-stream", "1"], "lumora-cli: --audio-stream needs --sync-to"),
            ("fix", ["--sync-to", "x.mkv", "--audio-stream", "1.5"],
             'lumora-cli: --audio-stream needs a stream index (0, 1, ...), not "1.5"'),
        ]
        for command, args, complaint in cases:
            with self.subTest(" ".join([command, *args])):
                before = cli_test.files_under(self.tmp)
                r = self.cli(command, *args, "--out" if command == "fix" else "--cps",
                             self.out if command == "fix" else "15", "clean.srt")
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stderr.splitlines()[0], complaint)
                self.assertEqual(cli_test.files_under(self.tmp), before)

    def test_help_explains_it(self):
        fix = self.cli("fix", "--help").stdout
        for text in ("--sync-to PATH", "--sync-mode MODE", "--force-sync", "'lumora-cli check --sync-to'"):
            self.assertIn(text, fix)
        self.assertIn("--sync-to PATH", self.cli("check", "--help").stdout)


class RpcTest(SyncTest):
    def test_analysis_then_preview(self):
        path = self.subtitle("late.srt", moved(self.truth, lambda t: t + 2500))
        rpc = cli_test.Rpc(self)
        try:
            op = {"kind": "sync", "media": self.media}
            rpc.result("ImportPaths", [path])
            rpc.result("host.wait")
            self.assertEqual(rpc.call("Preview", path, op)["error"]["message"],
                             f"{self.media}: not analysed yet; analyse the media first")
            rpc.result("AnalyzeMedia", self.media)
            final = rpc.result("host.wait")
            self.assertEqual((final["kind"], final["done"], final["error"]), ("analysis", 1000, ""))
            info = rpc.result("MediaInfo", self.media)
            self.assertEqual(info["audio"]["codec"], "aac")
            self.assertLessEqual(abs(info["duration"] - SECONDS * 1000), 500)
            peaks = rpc.result("MediaPeaks", self.media, 1000)
            self.assertEqual(len(peaks["min"]), len(peaks["max"]))
            found = rpc.result("Preview", path, op)["sync"]
            self.assertEqual((found["reference"], found["reliable"]), (self.media, True))
            self.assertLessEqual(abs(found["offset"] + 2500), TOLERANCE)
            rpc.result("Apply", path, op)
            view = rpc.result("GetFile", path, 0)
            starts = [(e["start"], e["end"]) for e in view["doc"]["entries"]]
            self.assert_near(starts, self.truth)
        finally:
            rpc.close()


class ProgressTest(SyncTest):
    run_on_pty = cli_test.ProgressTest.run_on_pty

    def test_the_analysis_shows_a_percentage(self):
        path = self.subtitle("late.srt", moved(self.truth, lambda t: t + 2500))
        status, seen = self.run_on_pty("check", "--sync-to", self.media, path)
        self.assertEqual(status, 0, seen)
        name = os.path.basename(self.media).encode()
        lines = [line for line in seen.split(b"\r\x1b[K") if line.startswith(b"analysis")]
        self.assertTrue(lines, seen)
        for line in lines:
            self.assertRegex(line, rb"^analysis  \[[#.]{24}\]  (\d|[1-9]\d|100)%  .*" + name + b"$")
        self.assertNotIn(b"/1000", seen)


class CancelTest(SyncTest):
    def test_a_signal_stops_the_analysis(self):
        # 20 minutes of the corpus end to end, so the analysis outlasts the signal's way.
        listing = os.path.join(self.tmp, "parts.txt")
        with open(listing, "w") as f:
            f.write(f"file '{self.media}'\n" * 16)
        long = os.path.join(self.work, "Long.mkv")
        ffmpeg("-f", "concat", "-safe", "0", "-i", listing, "-c", "copy", long)
        path = self.subtitle("Long.srt", moved(self.truth, lambda t: t + 2500))
        leader, follower = pty.openpty()
        proc = subprocess.Popen([cli_test.CLI, "fix", "--sync-to", long, "--out", self.out, path],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=follower, env=self.env, cwd=self.work)
        os.close(follower)
        seen = b""
        try:
            while b"analysis" not in seen:
                ready, _, _ = select.select([leader], [], [], cli_test.DEADLINE)
                self.assertTrue(ready, "no progress on the terminal")
                seen += os.read(leader, 4096)
            proc.send_signal(signal.SIGINT)
            while True:
                ready, _, _ = select.select([leader], [], [], cli_test.DEADLINE)
                try:
                    chunk = os.read(leader, 4096) if ready else b""
                except OSError:  # the terminal closed
                    break
                if not chunk:
                    break
                seen += chunk
        finally:
            os.close(leader)
            proc.communicate(timeout=cli_test.DEADLINE)
        self.assertEqual(proc.returncode, 2)
        self.assertIn(b"lumora-cli: cancelled after saving 0 of 1 file\r\n", seen)
        self.assertFalse(os.path.exists(self.out))


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
