"""--best against a brute-force reference, and its progress line.

The reference ranks the plain search's output (--phrases, --within) itself:
each word's rarity from the list in order of commonness (or from scowl's
lists, when installed), a phrase's cost the sum and 500 a word, a stable sort,
the first N. Random lists give ties, unknown words, repeats in other letters,
counts after the words, and limits below, at and above the number of results.
The progress line is looked at in a terminal (tmux) and must not show on a pipe.
"""
import math
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile

import waiting

APP = os.path.realpath(sys.argv[1])
SLOW_READS = os.path.realpath(sys.argv[2])
WORK = tempfile.mkdtemp(prefix="best-test-")
ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
ENV.update(LC_ALL="C.UTF-8")
failures = []


def run(args, stdin=None, env=ENV):
    done = subprocess.run([APP] + args, input=stdin, capture_output=True, cwd=WORK, env=env, timeout=120)
    if done.returncode not in (0, 1) or done.stderr:
        failures.append("%r: status %d, %r" % (args, done.returncode, done.stderr))
    return [line for line in done.stdout.decode().split("\n") if line]


def ranked_list_rarities(text):
    """Rarities of a list in order of commonness, by the rules the manual gives."""
    places = {}
    entries = 0
    for line in re.split("[\r\n]", text):
        line = line.lstrip("".join(chr(c) for c in range(33)))
        entry = re.split("[\x00-\x20]", line, maxsplit=1)[0]
        entry = re.sub("[,.;:]", "", entry).lower()
        if not entry:
            continue
        entries += 1
        places.setdefault(entry, entries)
    return {w: min(9999, round(10000 * math.log(r) / math.log(entries + 1))) for w, r in places.items()}


def scowl_rarities(variant="american"):
    rarity = {}
    for size in (10, 20, 35, 40, 50, 55, 60, 70, 80, 95):
        for part in ("english", variant):
            name = "/usr/share/dict/scowl/%s-words.%d" % (part, size)
            if os.path.exists(name):
                with open(name, encoding="utf-8") as f:
                    for w in f.read().split():
                        rarity.setdefault(w.lower(), size * 100)
    return rarity


def cost(phrase, rarity):
    words = phrase.split(" ")
    return sum(rarity.get(w, 10000) for w in words) + 500 * len(words)


def check_ranked(label, plain_args, rarity, key, extra):
    plain = run(plain_args)
    ranked = sorted(plain, key=key)  # stable: ties keep the plain order
    for limit in sorted({1, 3, max(1, len(plain) - 1), max(1, len(plain)), len(plain) + 5}):
        got = run(plain_args + ["--best", "--limit", str(limit)] + extra)
        if got != ranked[:limit]:
            failures.append("%s --limit %d: %r, not %r" % (label, limit, got[:10], ranked[:limit][:10]))
    print("ok" if not failures else "..", label, len(plain), "results")


rng = random.Random(30)
LETTERS = "aeinrst"
for trial in range(4):
    words = sorted({"".join(rng.choice(LETTERS) for _ in range(rng.randint(2, 5))) for _ in range(150)})
    with open(os.path.join(WORK, "list%d.txt" % trial), "w") as f:
        f.write("\n".join(words) + "\n")
    # About half the words, in a random order; some repeated in capitals, some with counts or tags.
    # Single letters too: a --with word shorter than --min-length is ranked as well.
    common = rng.sample(words, len(words) // 2) + list(LETTERS) + ["zzz"]
    rng.shuffle(common)
    lines = []
    for i, w in enumerate(common):
        lines.append(w + rng.choice(["", " %d" % (1000 - i), "\t%d" % (1000 - i), " n"]))
        if rng.random() < 0.2:
            lines.append(w.upper() + " 1")
    text = "\r\n".join(lines) + "\n"
    with open(os.path.join(WORK, "common%d.txt" % trial), "w", encoding="cp1252") as f:
        f.write(text)
    rarity = ranked_list_rarities(text)
    phrase = "".join(rng.choice(LETTERS) for _ in range(9))
    check_ranked("--phrases %s, list %d" % (phrase, trial),
                 ["--phrases", phrase, "--max-words", "4", "list%d.txt" % trial],
                 rarity, lambda p: cost(p, rarity), ["--common", "common%d.txt" % trial])
    check_ranked("--phrases %s --with, list %d" % (phrase, trial),
                 ["--phrases", phrase, "--with", phrase[0], "--min-length", "3", "list%d.txt" % trial],
                 rarity, lambda p: cost(p, rarity), ["--common", "common%d.txt" % trial])
    check_ranked("--within %s, list %d" % (phrase, trial), ["--within", phrase, "list%d.txt" % trial],
                 rarity, lambda w: rarity.get(w, 10000), ["--common", "common%d.txt" % trial])

if os.path.exists("/usr/share/dict/scowl/english-words.10"):
    rarity = scowl_rarities()
    # Words of scowl's lists and others: every tier, and unknown words.
    known = sorted(w for w in rarity if re.fullmatch("[a-z]{2,6}", w) and set(w) <= set("etaoinsrdl"))
    words = sorted(set(rng.sample(known, 400)) | {"zq", "qx", "eatz"})
    with open(os.path.join(WORK, "scowl.txt"), "w") as f:
        f.write("\n".join(words) + "\n")
    check_ranked("--phrases from scowl", ["--phrases", "orientals", "--min-length", "3", "scowl.txt"], rarity,
                 lambda p: cost(p, rarity), [])
    check_ranked("--within from scowl", ["--within", "ordinates", "scowl.txt"], rarity,
                 lambda w: rarity.get(w, 10000), [])
    # Words scowl lists in capitals ("OK", "kW", "pH") count for their lowercase forms.
    with open(os.path.join(WORK, "capitals.txt"), "w") as f:
        f.write("hp\nok\nkw\nph\nwk\n")
    check_ranked("--within from scowl, words it lists in capitals", ["--within", "okwph", "capitals.txt"], rarity,
                 lambda w: rarity.get(w, 10000), [])
    # Words of every length and kind: up to 8 bytes, up to 16, longer; with
    # an apostrophe; beyond ASCII; in capitals; and unknown ones as long.
    with open(os.path.join(WORK, "kinds.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(["act", "Ability's", "account's", "o'clock", "café", "Cliché", "attaché's",
                           "indistinguishable", "characteristically", "dissatisfaction's",
                           "counterrevolutionaries", "internationalization", "counterrevolutionaries",
                           "indistinguishablé", "zq", "Dissatisfactions's"]) + "\n")
    check_ranked("--within from scowl, words of every length and kind", ["--within", "?" * 24, "kinds.txt"],
                 rarity, lambda w: rarity.get(w, 10000), [])
    # Without --limit, the best 20.
    plain = run(["--within", "ordinates", "scowl.txt"])
    got = run(["--within", "ordinates", "--best", "scowl.txt"])
    if len(plain) <= 20 or got != sorted(plain, key=lambda w: rarity.get(w, 10000))[:20]:
        failures.append("--best without --limit: %d of %d results" % (len(got), len(plain)))
    # The spellings of the user's English: each list holds only its own.
    with open(os.path.join(WORK, "colour.txt"), "w") as f:
        f.write("color\ncolour\n")
    for locale, first in [("en_US.UTF-8", "color"), ("en_GB.UTF-8", "colour"), ("en_CA.UTF-8", "colour"),
                          ("de_DE.UTF-8", "color")]:
        env = {k: v for k, v in ENV.items() if k not in ("LC_ALL", "LC_MESSAGES")}
        env["LANG"] = locale
        got = run(["--within", "colour", "--best", "colour.txt"], env=env)
        if got[:1] != [first]:
            failures.append("--best in %s: %r" % (locale, got))
    print("ok" if not failures else "..", "the default limit and the locale's spellings")
else:
    print("skipped: the ranking by scowl's lists (scowl is not installed)")


def until(what, condition, seconds=30):
    return waiting.until(what, condition, seconds)


# Every word of two letters: a phrase of many words has billions of answers,
# which --best goes through to the end.
with open(os.path.join(WORK, "pairs.txt"), "w") as f:
    f.write("".join(a + b + "\n" for a in "abcdefghijklmnopqrstuvwxyz" for b in "abcdefghijklmnopqrstuvwxyz"))
ENDLESS = [APP, "--phrases", "abcdefghijklmnopqrstuvwx", "--max-words", "12", "--best", "--common", "/dev/null",
           "pairs.txt"]

def in_terminal(what, command, check):
    """Runs `command` in a pane of its own (tmux), and check(pane, keys) on it."""
    session = "best-%d-%d" % (os.getpid(), len(failures))
    tmux = ["tmux", "-L", session]
    # The shell outlives Ctrl+C to tell the search's status.
    subprocess.run(tmux + ["new-session", "-d", "-s", session, "-x", "100", "-y", "10", "-c", WORK, "sh", "-c",
                           "trap : INT; %s; echo status=$?; sleep 600" % command], check=True, env=ENV)

    def pane():
        return subprocess.run(tmux + ["capture-pane", "-p", "-t", session], capture_output=True,
                              text=True).stdout

    def keys(k):
        subprocess.run(tmux + ["send-keys", "-t", session, k], check=True)

    try:
        check(pane, keys)
    except AssertionError as e:
        failures.append("%s: %s; the pane shows %r" % (what, e, pane()))
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)
    print("ok" if not failures else "..", what)


# In a terminal: after a second, one line with the percent done; Ctrl+C
# ends the search at once and erases the line.
def phrases_progress(pane, keys):
    shown = until("the progress line", lambda: re.search(r"quorvella: (\d+)% searched", pane()))
    if not 0 <= int(shown.group(1)) <= 99:
        failures.append("progress line: %r" % shown.group(0))
    lines = [line for line in pane().split("\n") if line.strip()]
    if len(lines) != 1:
        failures.append("progress: more than one line: %r" % lines)
    keys("C-c")
    after = until("the end after Ctrl+C", lambda: "status=" in pane() and pane(), seconds=10)
    if "status=130" not in after or "searched" in after:
        failures.append("after Ctrl+C the pane shows %r" % after)


# --within: the share of the list read so far, moving as it is read, and
# erased before the words are written. Every read of the list is slowed down
# to last past a second.
def within_progress(pane, keys):
    shown = until("the progress line of --within past 0%",
                  lambda: [m for m in re.finditer(r"quorvella: (\d+)% searched", pane()) if m.group(1) != "0"])[0]
    if not 1 <= int(shown.group(1)) <= 99:
        failures.append("--within progress line: %r" % shown.group(0))
    after = until("the end of --within", lambda: "status=" in pane() and pane(), seconds=60)
    lines = [line for line in after.split("\n") if line.strip()]
    if lines != ["nastier", "retains", "stainer", "status=0"]:
        failures.append("--within after its progress line, the pane shows %r" % lines)


if shutil.which("tmux"):
    in_terminal("progress in a terminal", " ".join("'%s'" % a for a in ENDLESS), phrases_progress)
    with open(os.path.join(WORK, "slow.txt"), "w") as f:
        for i in range(400000):
            f.write("retains\nstainer\nnastier\n" if i % 1000 == 0 else "abcdefghij%d\n" % i)
    in_terminal("--within progress in a terminal",
                "LD_PRELOAD='%s' '%s' --within 'retains' --best --common /dev/null slow.txt" % (SLOW_READS, APP),
                within_progress)
else:
    failures.append("tmux is missing (scripts/deps.sh test installs it)")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# On a pipe: nothing on standard error however long the search runs.
search = subprocess.Popen(ENDLESS, cwd=WORK, env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
try:
    until("a search past two seconds", lambda: cpu_seconds(search.pid) >= 2, seconds=90)
finally:
    search.send_signal(signal.SIGINT)
err = search.stderr.read()
search.wait(timeout=30)
if err:
    failures.append("progress on a pipe: standard error is %r" % err)
print("ok" if not failures else "..", "no progress on a pipe")

shutil.rmtree(WORK, ignore_errors=True)
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
