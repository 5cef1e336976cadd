#!/usr/bin/env python3
"""Scores detected changes against a truth file: a cut matches within one frame, a gradual
transition within six; each truth and each detection matches at most once.
  score.py TRUTH.json FRAME...   prints {"tp", "fp", "fn", "precision", "recall", "f1", ...}"""
import json
import sys


def score(truth, found):
    cuts = sorted(truth["cuts"], key=lambda c: c["frame"])
    left = sorted(found)
    tp, missed = 0, []
    for c in cuts:
        tol = 1 if c["kind"] == "cut" else 6
        near = [f for f in left if abs(f - c["frame"]) <= tol]
        if near:
            left.remove(min(near, key=lambda f: abs(f - c["frame"])))
            tp += 1
        else:
            missed.append(c)
    fp, fn = len(left), len(cuts) - tp
    p = tp / (tp + fp) if tp + fp else 1.0
    r = tp / (tp + fn) if tp + fn else 1.0
    f1 = 2 * p * r / (p + r) if p + r else 0.0
    return {"tp": tp, "fp": fp, "fn": fn, "precision": round(p, 4), "recall": round(r, 4),
            "f1": round(f1, 4), "missed": missed, "extra": left}


if __name__ == "__main__":
    print(json.dumps(score(json.load(open(sys.argv[1])), [int(x) for x in sys.argv[2:]])))
