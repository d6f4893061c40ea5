"""-0 and --null: every terminal search ends each result with a NUL instead of
a line end, the words of a phrase or a set still apart by one space; the
rest (exit status, errors, a reader that leaves, a full disk) is as without it.
"""
import os
import select
import subprocess
import sys
import tempfile
import time

APP = os.path.abspath(sys.argv[1])
WORK = tempfile.mkdtemp(prefix="null-output-")
ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
ENV.update(QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
failures = []


def fixture(name, content):
    with open(os.path.join(WORK, name), "wb") as f:
        f.write(content)


fixture("words.txt", b"Silent\nlisten\nTinsel\nenlist\nLISTEN\nother\nen\nlist\ntin\nsilt\nstile\n")
fixture("common.txt", b"tin\nen\nlist\nsilt\nlisten\n")
# Every word of two letters: a phrase of many words has billions of answers.
fixture("pairs.txt", "".join(a + b + "\n" for a in "abcdefghijklmnopqrstuvwxyz"
                             for b in "abcdefghijklmnopqrstuvwxyz").encode())
fixture("many.txt", "".join(a + b + c + "\n" for a in "abcdefghijklmnopqrstuvwxyz"
                            for b in "abcdefghijklmnopqrstuvwxyz" for c in "abcdefghij").encode() * 20)


def run(args, **kw):
    return subprocess.run([APP] + args, cwd=WORK, env=ENV, capture_output=True, timeout=60, **kw)


def check(label, what, got, want):
    if got != want:
        failures.append("%s: %s is %r, not %r" % (label, what, got, want))


# Each search, with the flag in either spelling and place: the same results,
# each closed by a NUL; spaces stay where a result has several words.
CASES = [
    (["--find", "listen", "words.txt"], False),
    (["--find", "xyz", "words.txt"], False),
    (["--within", "listen", "words.txt"], False),
    (["--within", "listen", "--best", "--common", "common.txt", "--limit", "3", "words.txt"], False),
    (["--phrases", "listen", "words.txt"], True),
    (["--phrases", "listen", "--best", "--common", "common.txt", "words.txt"], True),
    (["--phrases", "listen", "--limit", "5", "words.txt"], True),
    (["--groups", "words.txt"], True),
]
for args, spaces in CASES:
    lines = run(args)
    for flag, at in (("-0", 0), ("--null", len(args) - 1), ("-0", len(args))):
        label = " ".join(args[:at] + [flag] + args[at:])
        ended = run(args[:at] + [flag] + args[at:])
        check(label, "exit status", ended.returncode, lines.returncode)
        check(label, "standard error", ended.stderr, lines.stderr)
        check(label, "standard output", ended.stdout, lines.stdout.replace(b"\n", b"\0"))
        if b"\n" in ended.stdout or (lines.stdout and not ended.stdout.endswith(b"\0")):
            failures.append("%s: a result is not closed by a NUL: %r" % (label, ended.stdout))
    if spaces and b" " not in lines.stdout:
        failures.append("%s: no result of several words to show the spaces: %r" % (" ".join(args), lines.stdout))
    print("ok" if not failures else "..", " ".join(args))

# Without a terminal search it is an error, as the other search options are.
for args in (["-0"], ["--null", "words.txt"], ["-0", "--best", "words.txt"]):
    done = run(args)
    label = " ".join(args)
    check(label, "exit status", done.returncode, 2)
    check(label, "first line of standard error", done.stderr.split(b"\n")[0],
          b"quorvella: --null goes with --find, --within, --phrases or --groups.")
    check(label, "standard output", done.stdout, b"")

# A reader that leaves after a few bytes ends the search quietly, also one
# that would print billions of phrases.
for args, first in [(["--find", "???", "many.txt"], b"aaa\0"),
                    (["--phrases", "abcdefghijklmnopqrst", "--max-words", "10", "pairs.txt"],
                     b"ab cd ef gh ij kl mn op qr st\0")]:
    label = " ".join(args) + " -0 | head -c %d" % len(first)
    started = time.monotonic()
    done = subprocess.run(["bash", "-c", 'set -o pipefail; "$0" "$@" -0 | head -c %d; echo " ${PIPESTATUS[0]}"'
                           % len(first), APP] + args, cwd=WORK, env=ENV, capture_output=True, timeout=60)
    check(label, "what the reader got and the exit status", done.stdout, first + b" 0\n")
    check(label, "standard error", done.stderr, b"")
    print("ok" if not failures else "..", label, "-> ended after %.1f s" % (time.monotonic() - started))

# What is found is handed on at once, though far less than a write's worth,
# while the search goes on: the phrase is a word of the list, then no phrase
# of more words is found for hours (each word takes one letter of a to e and
# one of f to j, and the phrase has more of the first five).
PHRASE = "aabbccddee" * 5 + "ffgghhiijj" * 3
fixture("halves.txt", ("".join(a + b + "\n" for a in "abcde" for b in "fghij") + PHRASE + "\n").encode())
label = "--phrases with one early answer and hours of search -0"
reader = subprocess.Popen([APP, "--phrases", PHRASE, "--max-words", "40", "-0", "halves.txt"], cwd=WORK, env=ENV,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
got, deadline = b"", time.monotonic() + 30
while not got.endswith(b"\0") and time.monotonic() < deadline:
    if select.select([reader.stdout], [], [], 1)[0]:
        more = os.read(reader.stdout.fileno(), 4096)
        if not more:
            break
        got += more
still_running = reader.poll() is None
reader.kill()
reader.wait()
check(label, "what came before the search ended", (got, still_running), (PHRASE.encode() + b"\0", True))
print("ok" if not failures else "..", label)

# A full disk is an error as without the flag.
for args in (["--find", "listen", "words.txt"], ["--groups", "words.txt"]):
    label = " ".join(args) + " -0 > /dev/full"
    with open("/dev/full", "wb") as full:
        done = subprocess.run([APP] + args + ["-0"], cwd=WORK, env=ENV, stdout=full, stderr=subprocess.PIPE,
                              timeout=60)
    check(label, "exit status", done.returncode, 2)
    check(label, "standard error", done.stderr, b"quorvella: Cannot write the results. No space left on device.\n")

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
