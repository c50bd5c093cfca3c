#!/usr/bin/env python3
"""Plays scenarios with `springboard-sim test` and reads its JUnit report back as a CI system would.

usage: matrix_junit.py TOOL suite SCENARIO_DIR WORKDIR   the shipped scenarios pass on the whole matrix
       matrix_junit.py TOOL failing WORKDIR              failures and stops are where CI looks for them
"""
import json
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

VERSIONS = ["5.0", "5.1", "6.0", "6.1"]


def numbers(v):
    return [int(p) for p in v.split(".")]


def ran(device, version):
    """Whether a profile from `devices --json` ran the version (its last one covers every x.y.z)."""
    v = numbers(version)
    first = numbers(device["firstVersion"])
    pad = lambda a, n: a + [0] * (n - len(a))
    n = max(len(v), len(first))
    if pad(v, n) < pad(first, n):
        return False
    last = device["lastVersion"]
    return last is None or v[: len(numbers(last))] <= numbers(last)


def play(tool, args, cwd):
    return subprocess.run([tool, "test", *args], cwd=cwd, capture_output=True, text=True, timeout=3000)


def check(condition, message):
    if not condition:
        sys.exit("matrix_junit: " + message)


def read_report(path):
    # Parsing is the check of well-formedness: a stray '&' or control character fails here.
    root = ET.parse(path).getroot()
    check(root.tag == "testsuites", "the root is <%s>, not <testsuites>" % root.tag)
    cases = root.findall("testsuite/testcase")
    check(int(root.get("tests")) == len(cases), "tests=%s but %d testcases" % (root.get("tests"), len(cases)))
    for suite in root.findall("testsuite"):
        for attr in ("name", "tests", "failures", "errors", "skipped", "time"):
            check(suite.get(attr) is not None, "a testsuite without %s" % attr)
        check(int(suite.get("tests")) == len(suite.findall("testcase")), "testsuite %s miscounts" % suite.get("name"))
    for case in cases:
        for attr in ("classname", "name", "time"):
            check(case.get(attr), "a testcase without %s" % attr)
        float(case.get("time"))
    names = [(c.get("classname"), c.get("name")) for c in cases]
    check(len(set(names)) == len(names), "two testcases share a class and a name")
    return root, cases


def suite(tool, scenario_dir, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    report = os.path.join(work, "r.xml")
    r = play(tool, [scenario_dir, "--devices", "all", "--ios", ",".join(VERSIONS), "-j", "2", "--junit", report,
                    "--out", os.path.join(work, "out")], work)
    sys.stdout.write(r.stdout[-3000:])
    check(r.returncode == 0, "exit status %d\n%s" % (r.returncode, r.stderr))
    root, cases = read_report(report)
    check(root.get("failures") == "0" and root.get("errors") == "0", "failures or errors in the report")

    devices = json.loads(subprocess.run([tool, "devices", "--json"], capture_output=True, text=True).stdout)
    real = {"%s iOS %s" % (d["name"], v) for d in devices for v in VERSIONS if ran(d, v)}
    check(len(real) == 29, "%d real combinations, expected 29" % len(real))
    by_file = {}
    for c in cases:
        check(c.get("name") in real, "%s is not a real combination" % c.get("name"))
        by_file.setdefault(c.get("file"), set()).add(c.get("name"))
    scenarios = sorted(f for f in os.listdir(scenario_dir) if f.endswith(".scn"))
    check(len(by_file) == len(scenarios), "%d scenarios reported, %d shipped" % (len(by_file), len(scenarios)))
    for name in scenarios:
        path = os.path.join(scenario_dir, name)
        with open(path) as f:
            restricted = any(line.lstrip("# \t").startswith("matrix:") for line in f if line.startswith("#"))
        got = next(v for k, v in by_file.items() if os.path.basename(k) == name)
        if not restricted:
            check(got == real, "%s ran on %d combinations, not all %d" % (name, len(got), len(real)))
    print("matrix_junit: %d testcases, one per scenario and real combination" % len(cases))


def failing(tool, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "suite"))
    files = {
        "passes.scn": "# matrix: ipad-mini\nactivate\nwait 1.5\nexpect controller.open == true\n",
        # Markup and quotes in the expectation and the value found end up in attributes and text.
        "fails.scn": "# matrix: ipad-mini\n# <&> \"quoted\"\nactivate\nwait 1.5\nexpect controller.open == \"<a & b>\"\n",
        "stops.scn": "# matrix: ipad-mini ios=6.0\nactivate\nwait 1.5\ntap icon:40\n",
    }
    for name, text in files.items():
        with open(os.path.join(work, "suite", name), "w") as f:
            f.write(text)
    r = play(tool, ["suite", "--junit", "r.xml"], work)
    check(r.returncode == 2, "exit status %d, expected 2 for a stopped run" % r.returncode)
    root, cases = read_report(os.path.join(work, "r.xml"))
    check((root.get("tests"), root.get("failures"), root.get("errors")) == ("5", "2", "1"), "counts %s" % root.attrib)
    failures = root.findall(".//testcase/failure")
    check(len(failures) == 2, "%d failures" % len(failures))
    expected = 'suite/fails.scn:5: expectation failed: expect controller.open == "<a & b>" (found true) [iPad mini, iOS 6.0]'
    check(failures[0].get("message") == expected, "failure message %r" % failures[0].get("message"))
    check(failures[0].get("type") == "expectation", "failure type %r" % failures[0].get("type"))
    check(expected in r.stdout.split("failures:")[-1], "the summary does not list the failure")
    errors = root.findall(".//testcase/error")
    check(len(errors) == 1 and errors[0].get("message").startswith("suite/stops.scn:4: target 'icon:40'"),
          "error %r" % [e.attrib for e in errors])
    for case in cases:
        out = case.find("system-out")
        check(out is not None and "booted iPad mini" in out.text, "a testcase without its log")
    print("matrix_junit: failures and stops read back from the report")


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[2] == "suite":
        suite(sys.argv[1], os.path.abspath(sys.argv[3]), os.path.abspath(sys.argv[4]))
    elif len(sys.argv) == 4 and sys.argv[2] == "failing":
        failing(sys.argv[1], os.path.abspath(sys.argv[3]))
    else:
        sys.exit(__doc__)
