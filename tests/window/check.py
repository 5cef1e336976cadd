#!/usr/bin/env python3
"""Judges the report that probe.js wrote from inside the real window.

usage: check.py <results.json> <dropped path>...
Prints one line per failed expectation and exits 1 if there was any.
"""
import json
import sys


def main() -> int:
    with open(sys.argv[1], encoding="utf-8") as f:
        r = json.load(f)
    dropped = sys.argv[2:]
    failures = []

    def expect(name, ok, detail=""):
        if not ok:
            failures.append(f"{name}: {detail}")

    expect("no exception in the probe", "exception" not in r, r.get("exception", ""))
    bridge = r.get("bridge", {})
    expect("window.lumora defined and frozen", bridge.get("defined") and bridge.get("frozen"), bridge)
    expect("window.lumora functions", bridge.get("functions") == ["call", "on", "onFileDrop"], bridge)
    expect("served from the page scheme", str(r.get("location", "")).startswith("lumora://app/"), r.get("location"))

    settings = r.get("settings", {})
    expect("GetSettings resolves with a record", settings.get("ok") and isinstance(settings.get("value"), dict), settings)
    queue = r.get("queue", {})
    expect("Queue resolves with a list", queue.get("ok") and isinstance(queue.get("value"), list), queue)

    unknown = r.get("unknown", {})
    expect("an unknown method rejects with an Error",
           not unknown.get("ok") and unknown.get("isError") and unknown.get("code") == -32601 and unknown.get("message"),
           unknown)
    bad = r.get("badParams", {})
    expect("bad params reject with an Error",
           not bad.get("ok") and bad.get("isError") and bad.get("code") == -32602 and bad.get("message"), bad)

    overlap = r.get("overlap", [])
    want = {"Queue": ("fulfilled", "array"), "GetSettings": ("fulfilled", "object"), "NoSuchMethod": ("rejected", -32601)}
    expect("24 overlapping calls all settle", len(overlap) == 24, len(overlap))
    for i, o in enumerate(overlap):
        expect(f"overlapping call {i} ({o.get('method')}) got its own answer",
               (o.get("status"), o.get("kind")) == want.get(o.get("method")), o)

    expect("an inline script does not run", r.get("inlineScriptRan") is False, r.get("inlineScriptRan"))
    expect("the network is out of reach", r.get("fetch", {}).get("ok") is False, r.get("fetch"))
    expect("no new windows", r.get("windowOpen") == "refused", r.get("windowOpen"))

    dialog = r.get("cancelledDialog", {})
    expect("a cancelled folder dialog settles the call with nothing",
           dialog.get("ok") is True and dialog.get("value") is None, dialog)

    expect("the drop delivers absolute paths", r.get("dropped") == dropped, r.get("dropped"))
    final = r.get("finalEvent", {})
    expect("the import job's final progress event reaches the page",
           final.get("finished") is True and final.get("kind") == "import"
           and final.get("done") == len(dropped) and final.get("total") == len(dropped), final)
    events = r.get("events", [])
    expect("one event per file and one final event", len(events) == len(dropped) + 1, events)
    after = r.get("queueAfter", {})
    paths = [s.get("path") for s in after.get("value", [])] if after.get("ok") else []
    expect("the dropped files are queued", paths == dropped, after)
    expect("still on the page after everything", r.get("locationAfter") == r.get("location"), r.get("locationAfter"))

    for f in failures:
        print("FAIL", f)
    checked = "all expectations met" if not failures else f"{len(failures)} expectation(s) failed"
    print(f"window bridge: {checked}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
