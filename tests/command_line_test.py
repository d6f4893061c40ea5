"""A table of command lines: each with its standard output, standard error,
exit status, and whether a window appeared.

Lines that must open no window run without any display (and with Qt told to
use X11): had the program made its application object for a window, it would
have stopped with Qt's "could not connect to display". They must not even
load the window's libraries (QtGui, QtWidgets, QtDBus, X11), as the dynamic
loader's report of the run shows. Lines that open the
window run on the X server in DISPLAY, where the test types a word into it.
"""
import itertools
import os
import re
import resource
import shutil
import signal
import socket
import subprocess
import sys
import time

from waiting import until

APP = sys.argv[1]
WORK = sys.argv[2]
# The window's library, where the build put it beside the program.
WINDOW_LIBRARY = sys.argv[3]
os.makedirs(WORK)
BAD = b"bad\xff\xfename.txt"
WORDS = b"Silent\nlisten\nTinsel\nenlist\nLISTEN\nother\n"
FOUND = b"enlist\nlisten\nsilent\ntinsel\n"
USAGE = ("Usage: quorvella [options] [FILE]\n"
         "       quorvella --find PATTERN [FILE]\n"
         "       quorvella --within LETTERS [--min-length N] [--best [--limit N] [--common LIST]]\n"
         "                 [FILE]\n"
         "       quorvella --phrases PHRASE [--max-words N] [--min-length N] [--with WORD]...\n"
         "                 [--without WORD]... [--limit N] [--best [--common LIST]] [FILE]\n"
         "       quorvella --groups [FILE]\n")
TRY = "Try 'quorvella --help' for more information.\n"


def fixture(name, content):
    with open(os.path.join(WORK.encode(), name), "wb") as f:
        f.write(content)


fixture(b"words.txt", WORDS)
fixture(b"dict.txt", b"stop\npots\ntops\n")
fixture(BAD, WORDS)
fixture(b"\xe0\x9f\xbf\xed\xbf\xbf\xf0\x8f\xbf\xbf", WORDS)
fixture(b"-dash.txt", b"ab-\n-ab\nb-a\n")
fixture(b"bom.txt", "k\ufeff\nk\n\ufeffk\n".encode())
fixture(b"big.txt", b"listen\nsilent\n" * 200000)
fixture(b"parts.txt", b"is\nlet\nnet\nsilt\nen\nList\ntin\nels\nstilen\nt\n")
# Every word of two letters: a phrase of many words has billions of answers.
fixture(b"pairs.txt", "".join(a + b + "\n" for a in "abcdefghijklmnopqrstuvwxyz"
                               for b in "abcdefghijklmnopqrstuvwxyz").encode())
# U+1F4C5: its UTF-16 ends in U+DCC5, where bytes that are not UTF-8 are kept.
CALENDAR = "\U0001F4C5".encode()
fixture(CALENDAR + b"l.txt", WORDS + CALENDAR + b"x\n")
# 100,000 different words of five letters, last first: 600 kB of results,
# far more than a pipe holds.
fixture(b"many.txt", b"".join(
    bytes(w) + b"\n" for w in reversed(list(itertools.product(b"abcdefghij", repeat=5)))))
# Characters of the bytes 0x80 to 0x9F, where Windows-1252 and Latin-1 differ:
# as UTF-8, and as 8-bit text.
fixture(b"high.txt", "a\u0161\n\u2122\u20ac\nx\u00ff\na\u0081\n".encode())
fixture(b"high1252.txt", b"a\x9a\n\x99\x80\nx\xff\n")
# Lists in order of commonness: counts after a space or a tab, a repeat in
# other letters (the first counts), Windows-1252 and UTF-8 with a mark.
fixture(b"common.txt", b"en 100\nTin\t90\nlist 80 noun\nEN 75\nels 70\n")
fixture(b"accents.txt", "et\nte\nt\u00e9\n".encode())
fixture(b"common1252.txt", b"T\xc9\t12\nte 5\n")
fixture(b"commonutf8.txt", "\ufeffT\u00c9\t12\r\nte 5\r\n".encode())
fixture(b"commonrepeat.txt", "TE 9\nt\u00e9 8\nte 7\n".encode())
os.mkdir(os.path.join(WORK, "folder"))
os.mkfifo(os.path.join(WORK, "fifo"))


def no_display_env():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
    return env


def error(text):
    return "quorvella: " + text + "\n" + USAGE + TRY


def cannot_open(name, reason):
    return 'quorvella: Cannot open file "%s/%s". %s.\n' % (WORK, name, reason)


# Standard input closed, rather than given.
CLOSED = object()

# (arguments, standard input, exit status, standard output, standard error)
# An expected output given as a compiled pattern is matched from its start.
HELP = re.compile(re.escape(USAGE) + r"(.|\n)*--find <PATTERN>(.|\n)*--within <LETTERS>(.|\n)*--phrases <PHRASE>"
                  r"(.|\n)*--groups(.|\n)*FILE(.|\n)*Examples:(.|\n)*--within(.|\n)*--phrases(.|\n)*--groups")
VERSION = "quorvella 1.0.0.0\n"
CASES = [
    (["--help"], None, 0, HELP, ""),
    (["-h"], None, 0, HELP, ""),
    (["--version"], None, 0, VERSION, ""),
    (["-v"], None, 0, VERSION, ""),
    (["--help", "--version", "--find", "x"], None, 0, HELP, ""),
    (["--version", "--version"], None, 0, VERSION, ""),
    (["-platform", "offscreen", "--version"], None, 0, VERSION, ""),
    (["--bogus"], None, 2, "", error("Unknown option '--bogus'.")),
    (["words.txt", "--bogus", "--help"], None, 2, "", error("Unknown option '--bogus'.")),
    (["-platform", "offscreen", "-x"], None, 2, "", error("Unknown option '-x'.")),
    (["--bogus=3", "words.txt"], None, 2, "", error("Unknown option '--bogus'.")),
    (["-x=3", "words.txt"], None, 2, "", error("Unknown option '-x'.")),
    (["--find"], None, 2, "", error("Missing value after '--find'.")),
    (["words.txt", "other.txt"], None, 2, "", error("Only one FILE may be given; got 2.")),
    ([""], None, 2, "", error("The FILE name is empty.")),
    (["--find", "listen", "words.txt"], None, 0, FOUND, ""),
    (["words.txt", "--find", "listen"], None, 0, FOUND, ""),
    (["--find", "x", "--find=LISTEN", "words.txt"], None, 0, FOUND, ""),
    (["--find", "stop"], None, 0, b"pots\nstop\ntops\n", ""),
    (["--find", "listen", "-"], WORDS, 0, FOUND, ""),
    (["--find", "o????", "words.txt"], None, 0, b"other\n", ""),
    (["--find", "zzzzzz", "words.txt"], None, 1, "", ""),
    (["--find", "", "words.txt"], None, 1, "", "quorvella: The pattern is empty: no word matches it.\n"),
    (["--find", "-ab", "--", "-dash.txt"], None, 0, b"-ab\nab-\nb-a\n", ""),
    (["--find", "listen", "missing.txt"], None, 2, "", cannot_open("missing.txt", "No such file or directory")),
    (["--find", "listen", "folder"], None, 2, "", cannot_open("folder", "Is a directory")),
    ([b"--find", b"listen", BAD], None, 0, FOUND, ""),
    ([b"--find", b"listen", b"gone\xff.txt"], None, 2, "", cannot_open("gone\\xFF.txt", "No such file or directory")),
    # Control characters in a name neither steer the terminal nor split the line.
    ([b"--find", b"listen", b"x\x1b[7mREV\x1b[0m\n.txt"], None, 2, "",
     cannot_open("x\\x1B[7mREV\\x1B[0m\\n.txt", "No such file or directory")),
    (["--find", "\ufeffk", "bom.txt"], None, 0, "k\ufeff\n\ufeffk\n".encode(), ""),
    ([b"--find", b"x" + CALENDAR, CALENDAR + b"l.txt"], None, 0, CALENDAR + b"x\n", ""),
    (["--find", "x", "-"], CLOSED, 2, "", 'quorvella: Cannot open file "/dev/stdin". Bad file descriptor.\n'),
    ([b"--find", b"\xe9lan", b"words.txt"], None, 1, "", ""),
    # Words within letters: longest first, then in order; spaces left out; '?' a blank.
    (["--within", "listen", "parts.txt"], None, 0, b"stilen\nlist\nsilt\nels\nlet\nnet\ntin\nen\nis\n", ""),
    (["--within", "l i s t", "--min-length", "3", "parts.txt"], None, 0, b"list\nsilt\n", ""),
    (["--within", "o????", "words.txt"], None, 0, b"other\n", ""),
    (["--within", "zz?", "words.txt"], None, 1, "", ""),
    (["--within", "listen", "-"], WORDS, 0, FOUND, ""),
    (["--within", "listen", "missing.txt"], None, 2, "", cannot_open("missing.txt", "No such file or directory")),
    # Phrases: fewer words first, then in order word by word.
    (["--phrases", "listen", "parts.txt"], None, 0, b"stilen\nels tin\nen list\nen silt\n", ""),
    (["--phrases", "list ent", "--min-length", "1", "parts.txt"], None, 0,
     b"list net\nnet silt\nstilen t\nels t tin\nen list t\nen silt t\n", ""),
    (["--phrases", "listen", "--max-words", "1", "words.txt"], None, 0, FOUND, ""),
    (["--phrases", "listen", "--with", "EN", "parts.txt"], None, 0, b"en list\nen silt\n", ""),
    (["--phrases", "listen", "--limit", "2", "parts.txt"], None, 0, b"stilen\nels tin\n", ""),
    (["--phrases", "lis?en", "--max-words", "1", "-"], WORDS, 0, FOUND, ""),
    (["--phrases", "listen", "--with", "zz", "parts.txt"], None, 1, "",
     'quorvella: "zz" does not fit in the phrase: no phrase holds it.\n'),
    # A word that does not fit is shown as names are: it cannot steer the terminal.
    (["--phrases", "listen", "--with", "x\x1b]0;T\x07\ny", "parts.txt"], None, 1, "",
     'quorvella: "x\\x1B]0;T\\x07\\ny" does not fit in the phrase: no phrase holds it.\n'),
    (["--phrases", "qqq", "parts.txt"], None, 1, "", ""),
    # The best first: the phrase's cost adds up its words' rarities (en 0,
    # tin, list, els; unknown words the rarest) and a little a word.
    (["--phrases", "listen", "--best", "--common", "common.txt", "parts.txt"], None, 0,
     b"en list\nstilen\nen silt\nels tin\n", ""),
    (["--phrases", "listen", "--best", "--limit", "2", "--common", "common.txt", "parts.txt"], None, 0,
     b"en list\nstilen\n", ""),
    (["--phrases", "listen", "--best", "--common", "-", "parts.txt"], b"els\ntin\n", 0,
     b"els tin\nstilen\nen list\nen silt\n", ""),
    (["--phrases", "listen", "--without", "en", "parts.txt"], None, 0, b"stilen\nels tin\n", ""),
    (["--phrases", "listen", "--without", "en els", "--without", "stilen", "parts.txt"], None, 1, "", ""),
    (["--phrases", "listen", "--with", "en", "--without", "EN", "parts.txt"], None, 1, "", ""),
    # Words within letters: the most common first, equally common ones (here
    # the unknown) in the plain order, the longer first.
    (["--within", "listen", "--best", "--common", "common.txt", "parts.txt"], None, 0,
     b"en\ntin\nlist\nels\nstilen\nsilt\nlet\nnet\nis\n", ""),
    (["--within", "listen", "--best", "--limit", "3", "--common", "common.txt", "parts.txt"], None, 0,
     b"en\ntin\nlist\n", ""),
    (["--within", "listen", "--best", "--common", "/dev/null", "parts.txt"], None, 0,
     b"stilen\nlist\nsilt\nels\nlet\nnet\ntin\nen\nis\n", ""),
    (["--within", "\u00e9te", "--best", "--common", "common1252.txt", "accents.txt"], None, 0,
     "t\u00e9\nte\net\n".encode(), ""),
    (["--within", "\u00e9te", "--best", "--common", "commonutf8.txt", "accents.txt"], None, 0,
     "t\u00e9\nte\net\n".encode(), ""),
    (["--within", "\u00e9te", "--best", "--common", "commonrepeat.txt", "accents.txt"], None, 0,
     "te\nt\u00e9\net\n".encode(), ""),
    (["--within", "listen", "--best", "--common", "missing.txt", "parts.txt"], None, 2, "",
     cannot_open("missing.txt", "No such file or directory")),
    ([b"--within", b"listen", b"--best", b"--common", b"gone\xff.txt", b"parts.txt"], None, 2, "",
     cannot_open("gone\\xFF.txt", "No such file or directory")),
    (["--within", "listen", "--best", "--common", "folder", "parts.txt"], None, 2, "",
     cannot_open("folder", "Is a directory")),
    # Anagram sets, each in order, the sets in the order of their first words.
    (["--groups", "words.txt"], None, 0, b"enlist listen silent tinsel\n", ""),
    (["--groups"], None, 0, b"pots stop tops\n", ""),
    (["--groups", "-"], b"b a\nab ba\n", 0, b"ab ba\n", ""),
    (["--groups", "--", "-dash.txt"], None, 0, b"-ab ab- b-a\n", ""),
    # Bad input.
    (["--within", "", "words.txt"], None, 2, "", error("The letters are empty: no word is made of them.")),
    (["--within", "  ", "words.txt"], None, 2, "", error("The letters are empty: no word is made of them.")),
    (["--phrases", "", "words.txt"], None, 2, "", error("The phrase is empty: no words are made of it.")),
    (["--phrases", "ab", "--max-words", "0"], None, 2, "", error("--max-words takes a positive whole number, not '0'.")),
    (["--phrases", "ab", "--min-length", "x"], None, 2, "", error("--min-length takes a positive whole number, not 'x'.")),
    (["--phrases", "ab", "--limit", "-3"], None, 2, "", error("--limit takes a positive whole number, not '-3'.")),
    # Whole numbers past what a count holds, or past the deepest phrase.
    (["--phrases", "ab", "--limit", "99999999999999999999"], None, 2, "",
     error("--limit takes a positive whole number; '99999999999999999999' is too large.")),
    (["--within", "ab", "--min-length", "18446744073709551616"], None, 2, "",
     error("--min-length takes a positive whole number; '18446744073709551616' is too large.")),
    (["--phrases", "ab", "--max-words", "256"], None, 2, "",
     error("--max-words takes a whole number from 1 to 255; '256' is too large.")),
    (["--phrases", "ab", "--max-words", "50000", "--max-words", "255", "parts.txt"], None, 1, "", ""),
    (["--phrases", "ab", "--with", ""], None, 2, "", error("--with takes a word, not ''.")),
    (["--phrases", "ab", "--with", "a", "--with", "  "], None, 2, "", error("--with takes a word, not '  '.")),
    (["--phrases", "ab", "--without", " "], None, 2, "", error("--without takes a word, not ' '.")),
    (["--within", "ab", "--min-length", "2.5"], None, 2, "", error("--min-length takes a positive whole number, not '2.5'.")),
    (["--find", "x", "--within", "y"], None, 2, "", error("Only one of --find, --within, --phrases and --groups may be given.")),
    (["--groups", "--phrases", "y"], None, 2, "", error("Only one of --find, --within, --phrases and --groups may be given.")),
    (["--with", "a", "words.txt"], None, 2, "", error("--with goes with --phrases.")),
    (["--within", "ab", "--limit", "2"], None, 2, "", error("--limit goes with --phrases.")),
    (["--groups", "--min-length", "2"], None, 2, "", error("--min-length goes with --within or --phrases.")),
    (["--find", "x", "--best"], None, 2, "", error("--best goes with --phrases or --within.")),
    (["--groups", "--best"], None, 2, "", error("--best goes with --phrases or --within.")),
    (["--within", "ab", "--without", "a"], None, 2, "", error("--without goes with --phrases.")),
    (["--phrases", "ab", "--common", "common.txt"], None, 2, "", error("--common goes with --best.")),
    (["--within", "ab", "--best", "--limit", "0"], None, 2, "", error("--limit takes a positive whole number, not '0'.")),
    (["--phrases", "ab", "--best", "--common", "", "words.txt"], None, 2, "", error("The --common file name is empty.")),
    (["--phrases", "ab", "--best", "--common", "-", "-"], None, 2, "",
     error("--common and FILE cannot both be '-': standard input is read once.")),
    # A count given twice: the last one counts, whatever the first was.
    (["--phrases", "listen", "--limit", "1", "--limit", "2", "parts.txt"], None, 0, b"stilen\nels tin\n", ""),
    (["--phrases", "listen", "--limit", "2", "--limit", "1", "parts.txt"], None, 0, b"stilen\n", ""),
    (["--phrases", "listen", "--limit", "0", "--limit", "1", "parts.txt"], None, 0, b"stilen\n", ""),
    (["--phrases", "listen", "--limit", "1", "--limit", "0", "parts.txt"], None, 2, "",
     error("--limit takes a positive whole number, not '0'.")),
    (["--phrases", "listen", "--max-words", "2", "--max-words", "1", "parts.txt"], None, 0, b"stilen\n", ""),
    (["--phrases", "listen", "--max-words", "1", "--max-words", "2", "parts.txt"], None, 0,
     b"stilen\nels tin\nen list\nen silt\n", ""),
    (["--within", "listen", "--min-length", "4", "--min-length", "5", "parts.txt"], None, 0, b"stilen\n", ""),
    (["--within", "listen", "--min-length", "5", "--min-length", "4", "parts.txt"], None, 0,
     b"stilen\nlist\nsilt\n", ""),
    (["--within", "qq", "--within", "listen", "--min-length", "5", "parts.txt"], None, 0, b"stilen\n", ""),
    (["--phrases", "qqq", "--phrases", "listen", "--max-words", "1", "parts.txt"], None, 0, b"stilen\n", ""),
    # A count with a sign.
    (["--phrases", "listen", "--limit", "+2", "parts.txt"], None, 2, "",
     error("--limit takes a positive whole number, not '+2'.")),
    (["--phrases", "listen", "--max-words", "+1", "parts.txt"], None, 2, "",
     error("--max-words takes a positive whole number, not '+1'.")),
    (["--within", "listen", "--min-length", "+3", "parts.txt"], None, 2, "",
     error("--min-length takes a positive whole number, not '+3'.")),
    (["--within", "listen", "--min-length", "-0", "parts.txt"], None, 2, "",
     error("--min-length takes a positive whole number, not '-0'.")),
    # --with words with blanks before, after and between them, each word alone.
    (["--phrases", "listen", "--with", " EN ", "parts.txt"], None, 0, b"en list\nen silt\n", ""),
    (["--phrases", "listen", "--with", "list  en", "parts.txt"], None, 0, b"en list\n", ""),
    (["--phrases", "listen", "--with", "  en", "--with", "list  ", "parts.txt"], None, 0, b"en list\n", ""),
    (["--phrases", "listen", "--with", " zz ", "parts.txt"], None, 1, "",
     'quorvella: "zz" does not fit in the phrase: no phrase holds it.\n'),
    # As many --with words as a phrase may have words: they use it up, or no phrase is left.
    (["--phrases", "listen", "--with", "list", "--with", "en", "--max-words", "2", "parts.txt"], None, 0,
     b"en list\n", ""),
    (["--phrases", "abc", "--with", "cab", "--max-words", "1", "parts.txt"], None, 0, b"cab\n", ""),
    (["--phrases", "listen", "--with", "list", "--with", "en", "--max-words", "1", "parts.txt"], None, 1, "", ""),
    # A --with word not in the list that sorts just before a word of the phrase (ek before els).
    (["--phrases", "listenek", "--with", "ek", "parts.txt"], None, 0,
     b"ek stilen\nek els tin\nek en list\nek en silt\n", ""),
    # Pattern bytes that are not UTF-8 are Windows-1252, 0x80 to 0x9F included.
    ([b"--find", b"\x8aA", b"high.txt"], None, 0, "a\u0161\n".encode(), ""),
    ([b"--find", b"\x80\x99", b"high.txt"], None, 0, "\u2122\u20ac\n".encode(), ""),
    ([b"--find", b"\x9f?", b"high.txt"], None, 0, "x\u00ff\n".encode(), ""),
    ([b"--find", b"\x81a", b"high.txt"], None, 0, "a\u0081\n".encode(), ""),
    ([b"--find", b"\x8aa", b"high1252.txt"], None, 0, "a\u0161\n".encode(), ""),
    ([b"--find", b"\x99\x80", b"high1252.txt"], None, 0, "\u2122\u20ac\n".encode(), ""),
    # Names at the bounds of UTF-8: overlong forms after E0 and F0, a surrogate after ED.
    ([b"--find", b"listen", b"\xe0\x9f\xbf.txt"], None, 2, "",
     cannot_open("\\xE0\\x9F\\xBF.txt", "No such file or directory")),
    ([b"--find", b"listen", b"\xf0\x8f\xbf\xbf.txt"], None, 2, "",
     cannot_open("\\xF0\\x8F\\xBF\\xBF.txt", "No such file or directory")),
    ([b"--find", b"listen", b"\xed\xa0\x80.txt"], None, 2, "",
     cannot_open("\\xED\\xA0\\x80.txt", "No such file or directory")),
    ([b"--find", b"listen", b"\xed\x9f\xbf\xe0\xa0\x80.txt"], None, 2, "",
     cannot_open("\ud7ff\u0800.txt", "No such file or directory")),
    ([b"--find", b"listen", b"\xe0\x9f\xbf\xed\xbf\xbf\xf0\x8f\xbf\xbf"], None, 0, FOUND, ""),
]
# scowl's lists, when installed, rank the common word first; without them
# (and without --common) --best says what is missing.
fixture(b"scowl.txt", b"zqxjv\nthe\n")
if os.path.exists("/usr/share/dict/scowl/english-words.10"):
    CASES.append((["--within", "thezqxjv", "--best", "scowl.txt"], None, 0, b"the\nzqxjv\n", ""))
else:
    CASES.append((["--within", "thezqxjv", "--best", "scowl.txt"], None, 2, "",
                  "quorvella: No data on how common words are: install the scowl package, or give a list in order "
                  "of commonness with --common LIST.\n"))
if os.geteuid() != 0:
    fixture(b"locked.txt", WORDS)
    os.chmod(os.path.join(WORK, "locked.txt"), 0)
    CASES.append((["--find", "listen", "locked.txt"], None, 2, "", cannot_open("locked.txt", "Permission denied")))

failures = []


def check(label, what, got, want):
    if isinstance(want, re.Pattern):
        ok = want.match(got.decode()) is not None
    else:
        ok = got == (want.encode() if isinstance(want, str) else want)
    if not ok:
        failures.append("%s: %s is %r, not %r" % (label, what, got, want))


# A run without a window loads none of the window's libraries: the dynamic
# loader's own report of every file it loaded is read once the run has ended.
WINDOW_LIBRARIES = re.compile(r"libQt6(Gui|Widgets|DBus|XcbQpa|WaylandClient|OpenGL)|libX11|libxcb|libxkbcommon"
                              r"|libwayland|libEGL|libGL|libdbus-1|libquorvella-window")
runs = 0


def loader_report_env():
    global runs
    runs += 1
    folder = os.path.join(WORK, "loaded", str(runs))
    os.makedirs(folder)
    return dict(no_display_env(), LD_DEBUG="files", LD_DEBUG_OUTPUT=os.path.join(folder, "report")), folder


def check_libraries(label, folder):
    loaded = set()
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), errors="replace") as report:
            loaded.update(re.findall(r"\bfile=(\S+)", report.read()))
    if not any("libQt6Core" in f for f in loaded):
        failures.append("%s: the loader's report names no QtCore: %r" % (label, sorted(loaded)))
    window = sorted(f for f in loaded if WINDOW_LIBRARIES.search(f))
    if window:
        failures.append("%s: loaded the window's libraries %r" % (label, window))


def run_without_window(args, stdin, status, out, err):
    label = "quorvella " + " ".join(repr(a) for a in args)
    env, loaded = loader_report_env()
    if stdin is CLOSED:
        done = subprocess.run([APP] + args, capture_output=True, cwd=WORK, env=env, timeout=60,
                              preexec_fn=lambda: os.close(0))
    else:
        done = subprocess.run([APP] + args, input=stdin, capture_output=True, cwd=WORK, env=env, timeout=60)
    check(label, "exit status", str(done.returncode).encode(), str(status))
    check(label, "standard output", done.stdout, out)
    check(label, "standard error", done.stderr, err)
    check_libraries(label, loaded)
    print("ok" if not failures else "..", label, "->", done.returncode, "no window")


for case in CASES:
    run_without_window(*case)


# Standard input is read as it was handed over, whatever it is.
def run_with_stdin(label, stdin, out, args=("--find", "listen", "-"), prefix=()):
    done = subprocess.run(list(prefix) + [APP] + list(args), stdin=stdin, capture_output=True, cwd=WORK,
                          env=no_display_env(), timeout=60)
    check(label, "exit status", str(done.returncode).encode(), "0")
    check(label, "standard output", done.stdout, out)
    check(label, "standard error", done.stderr, "")
    print("ok" if not failures else "..", label)


ours, theirs = socket.socketpair()
ours.sendall(WORDS)
ours.close()
run_with_stdin("standard input a socket", theirs, FOUND)
theirs.close()
with open(os.path.join(WORK, "words.txt"), "rb", buffering=0) as f:
    f.read(len(b"Silent\n"))
    run_with_stdin("standard input a file read in part", f, b"enlist\nlisten\ntinsel\n")
if os.geteuid() == 0 and shutil.which("setpriv"):
    # Opened here, as root; read by a program that runs as another user.
    fixture(b"private.txt", WORDS)
    os.chmod(os.path.join(WORK, "private.txt"), 0o600)
    with open(os.path.join(WORK, "private.txt"), "rb") as f:
        run_with_stdin("standard input opened by another user", f, FOUND,
                       prefix=("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"))
else:
    print("skipped: standard input opened by another user (needs root and setpriv to change user)")


def opened_by(pid, path):
    """Whether process pid holds path open."""
    fds = "/proc/%d/fd" % pid
    try:
        return any(os.readlink(os.path.join(fds, fd)) == path for fd in os.listdir(fds))
    except OSError:
        return False


def write_late(fifo, pid, content):
    """Once pid has the FIFO open, writes content into it and closes it. A
    writer that found no reader would fail here rather than wait."""
    until("the FIFO opened", lambda: opened_by(pid, fifo))
    writer = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
    os.write(writer, content)
    os.close(writer)


# A FIFO whose writer comes late is waited for, as cat waits.
late = os.path.join(WORK, "fifo")
reader = subprocess.Popen([APP, "--find", "listen", "fifo"], cwd=WORK, env=no_display_env(),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
try:
    write_late(late, reader.pid, WORDS)
except (AssertionError, OSError) as e:
    failures.append("--find on a FIFO whose writer comes late: %s" % e)
out, err = reader.communicate(timeout=60)
check("--find on a late FIFO", "exit status", str(reader.returncode).encode(), "0")
check("--find on a late FIFO", "standard output", out, FOUND)
check("--find on a late FIFO", "standard error", err, "")

# A current folder that was deleted: the message names the file tried.
done = subprocess.run(["sh", "-c", 'mkdir gone && cd gone && rmdir ../gone && exec "$0" --find x', APP],
                      cwd=WORK, capture_output=True, env=no_display_env(), timeout=60)
check("--find in a deleted folder", "exit status", str(done.returncode).encode(), "2")
check("--find in a deleted folder", "standard error", done.stderr,
      'quorvella: Cannot open file "dict.txt". No such file or directory.\n')

# A closed pipe ends the output quietly: only the first line is read. With
# "?????" the reader closes while results are still being written, and the
# rest meets a broken pipe.
# A phrase with billions of answers: the first comes at once, and the
# reader's leaving ends the search.
for label, args, line in [("--find | head -1", ["--find", "listen", "big.txt"], b"listen\n"),
                          ("--find | head -1, a broken pipe", ["--find", "?????", "many.txt"], b"aaaaa\n"),
                          ("--phrases | head -1", ["--phrases", "abcdefghijklmnopqrst", "--max-words", "10",
                                                   "pairs.txt"], b"ab cd ef gh ij kl mn op qr st\n")]:
    reader = subprocess.Popen([APP] + args, cwd=WORK, env=no_display_env(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    first = reader.stdout.readline()
    reader.stdout.close()
    err = reader.stderr.read()
    status = reader.wait(timeout=60)
    check(label, "first line", first, line)
    check(label, "exit status", str(status).encode(), "0")
    check(label, "standard error", err, "")
# A reader that leaves while the search has printed nothing ends it, even
# when the list is a stream that never ends.
for args in (["--find", "listen"], ["--within", "listen"], ["--phrases", "listen"], ["--groups"]):
    label = " ".join(args) + " on an endless stream, its reader gone"
    feed, given = os.pipe()
    reader = subprocess.Popen([APP] + args + ["-"], cwd=WORK, env=no_display_env(), stdin=feed,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(feed)
    os.write(given, WORDS)
    reader.stdout.close()
    try:
        status = reader.wait(timeout=20)
        check(label, "standard error", reader.stderr.read(), "")
    except subprocess.TimeoutExpired:
        reader.kill()
        reader.wait()
        failures.append("%s: still running after 20 s" % label)
    os.close(given)
    print("ok" if not failures else "..", label)


def limited(what, value):
    return lambda: resource.setrlimit(what, (value, value))


# A phrase of as many words as the search goes deep runs on a small stack.
fixture(b"a.txt", b"a\n")
done = subprocess.run([APP, "--phrases", "a" * 255, "--max-words", "255", "--min-length", "1", "a.txt"], cwd=WORK,
                      env=no_display_env(), capture_output=True, timeout=60,
                      preexec_fn=limited(resource.RLIMIT_STACK, 256 << 10))
check("255 words on a 256 KiB stack", "exit status", str(done.returncode).encode(), "0")
check("255 words on a 256 KiB stack", "standard output", done.stdout, b" ".join([b"a"] * 255) + b"\n")
# Every string of a and b up to 16 letters: one batch of the phrase's last two
# words holds billions of phrases, yet the first comes within bounded memory.
fixture(b"ab16.txt", "".join("".join(t) + "\n" for n in range(1, 17)
                             for t in itertools.product("ab", repeat=n)).encode())
label = "a batch of billions of phrases in 1 GiB of address space"
reader = subprocess.Popen([APP, "--phrases", "a" * 16 + "b" * 16, "--max-words", "2", "--min-length", "1",
                           "ab16.txt"], cwd=WORK, env=no_display_env(), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, preexec_fn=limited(resource.RLIMIT_AS, 1 << 30))
first = reader.stdout.readline()
reader.stdout.close()
err = reader.stderr.read()
status = reader.wait(timeout=60)
check(label, "first line", first, b"a" * 16 + b" " + b"b" * 16 + b"\n")
check(label, "exit status", str(status).encode(), "0")
check(label, "standard error", err, "")
# A reader that leaves before the search has printed anything: the program
# ends quietly, well within a bound many times what it takes. The list holds
# its matches only at its end, after 20 MB of other words; the phrase search
# finds nothing for hours: its words each take one letter of a to e and one
# of f to j, and the phrase has more of the first five.
fixture(b"late.txt", b"qwertyuiop\n" * 2000000 + WORDS)
fixture(b"halves.txt", "".join(a + b + "\n" for a in "abcde" for b in "fghij").encode())
SILENT_BOUND = 60
for label, args, status in [
        # Whether the matches were found before the search saw its reader
        # gone decides between 0 and 1.
        ("--find, the reader gone before the results", ["--find", "listen", "late.txt"], (0, 1)),
        ("--within, the reader gone before the results", ["--within", "listen", "late.txt"], (0, 1)),
        ("--phrases, the reader gone while none is found",
         ["--phrases", "aabbccddeeaabbccddeeaabbccddeeaabbccddeeaabbccddeeffgghhiijjffgghhiijjffgghhiijj",
          "--max-words", "40", "--min-length", "2", "halves.txt"], 1)]:
    reader = subprocess.Popen([APP] + args, cwd=WORK, env=no_display_env(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    reader.stdout.close()
    started = time.monotonic()
    try:
        err = reader.communicate(timeout=SILENT_BOUND)[1]
    except subprocess.TimeoutExpired:
        reader.kill()
        reader.communicate()
        failures.append("%s: still running %d s after its reader left" % (label, SILENT_BOUND))
        continue
    if isinstance(status, tuple):
        if reader.returncode not in status:
            failures.append("%s: exit status is %d, not one of %r" % (label, reader.returncode, status))
    else:
        check(label, "exit status", str(reader.returncode).encode(), str(status))
    check(label, "standard error", err, "")
    print("ok" if not failures else "..", label, "-> ended after %.1f s" % (time.monotonic() - started))

# A full disk is an error, whatever was to be written.
FULL = [
    (["--find", "listen", "words.txt"], "quorvella: Cannot write the results. No space left on device.\n"),
    (["--help"], "quorvella: Cannot write the help text. No space left on device.\n"),
    (["--version"], "quorvella: Cannot write the version. No space left on device.\n"),
    (["--phrases", "listen", "parts.txt"], "quorvella: Cannot write the results. No space left on device.\n"),
]
for args, message in FULL:
    label = " ".join(args) + " > /dev/full"
    env, loaded = loader_report_env()
    with open("/dev/full", "wb") as full:
        done = subprocess.run([APP] + args, cwd=WORK, env=env, stdout=full, stderr=subprocess.PIPE, timeout=60)
    check(label, "exit status", str(done.returncode).encode(), "2")
    check(label, "standard error", done.stderr, message)
    check_libraries(label, loaded)


# The window: it appears with its first caption; a word typed and Enter
# search the file named, whose full path the caption then shows.
def xdotool(*args):
    done = subprocess.run(["xdotool"] + list(args), capture_output=True)
    return done.stdout.decode(errors="replace").split() if done.returncode == 0 else []


def caption(win):
    done = subprocess.run(["xdotool", "getwindowname", win], capture_output=True)
    return done.stdout.decode(errors="replace").rstrip("\n")


def clipboard():
    done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True)
    return done.stdout


def run_window(args, shown, error_box=False, results=None, stdin=None, late=None, program=APP, path=None):
    """late: (FIFO, content) written once the window's search has opened the FIFO.
    program: started as named, through `path` as PATH when given."""
    label = " ".join(["quorvella" if program == APP else program] + [repr(a) for a in args])
    if path:
        label += " on PATH " + path
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
    if path is not None:
        env["PATH"] = path + ":" + env.get("PATH", "")
    closed = stdin is CLOSED
    app = subprocess.Popen([program] + args, cwd=WORK, env=env, stdin=None if closed else stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, preexec_fn=(lambda: os.close(0)) if closed else None)
    try:
        win = until("the window", lambda: xdotool("search", "--all", "--pid", str(app.pid),
                                                   "--name", "^The Quorvella Team$"))[0]
        until("the focus", lambda: subprocess.run(["xdotool", "windowfocus", "--sync", win]).returncode == 0)
        xdotool("type", "--delay", "20", "listen")
        xdotool("key", "Return")
        until("caption %r" % shown, lambda: caption(win) == shown)
        if late is not None:
            write_late(late[0], app.pid, late[1])
        if results is not None:
            # The list's menu (a right click in it) and its "Copy All".
            xdotool("mousemove", "--window", win, "120", "120", "click", "3")
            until("the list's menu", lambda: len(xdotool("search", "--all", "--pid", str(app.pid),
                                                         "--onlyvisible", "--class", "quorvella")) >= 2)
            xdotool("key", "Down", "Down", "Return")
            until("the results on the clipboard", lambda: clipboard() == results)
        if error_box:
            until("the error box", lambda: xdotool("search", "--all", "--pid", str(app.pid), "--name", "^Quorvella$"))
        print("ok", label, "-> window, caption", shown)
    except (AssertionError, OSError) as e:
        app.send_signal(signal.SIGTERM)
        failures.append("%s: %s (caption %r); the program said: %r" % (
            label, e, caption(win) if "win" in locals() else None, app.communicate(timeout=20)[0]))
    finally:
        app.send_signal(signal.SIGTERM)
        app.wait(timeout=20)


run_window(["words.txt"], WORK + "/words.txt")
run_window(["-style", "Fusion", "--", "-dash.txt"], WORK + "/-dash.txt")
run_window([BAD], WORK + "/bad\\xFF\\xFEname.txt", results=FOUND.replace(b"\n", b"\r\n"))
run_window(["missing.txt"], WORK + "/missing.txt", error_box=True)
run_window([], "dict.txt")
# The window waits for a FIFO's late writer, and reads standard input as it was handed over.
run_window(["fifo"], WORK + "/fifo", results=FOUND.replace(b"\n", b"\r\n"), late=(late, WORDS))
ours, theirs = socket.socketpair()
ours.sendall(WORDS)
ours.close()
run_window(["-"], "/dev/stdin", results=FOUND.replace(b"\n", b"\r\n"), stdin=theirs)
theirs.close()
# Closed, it is an error, not whatever the program opened first (the X server's connection).
run_window(["-"], "/dev/stdin", error_box=True, stdin=CLOSED)

# The program finds its window's library from its own file, however it was
# started: through PATH, through a link in another folder, through PATH to such a link.
links = os.path.join(WORK, "links")
os.mkdir(links)
os.symlink(APP, os.path.join(links, "quorvella"))
run_window(["words.txt"], WORK + "/words.txt", program="quorvella", path=os.path.dirname(APP))
run_window(["words.txt"], WORK + "/words.txt", program=os.path.join(links, "quorvella"))
run_window(["words.txt"], WORK + "/words.txt", program="quorvella", path=links)


# A copy of the program whose window library is missing, is not a library,
# or is a library without the window's entry: an error and status 2, and no
# window (there is no display to open one on).
def copied_program(name, library):
    """A copy of the program in a folder of its own, and `library` (bytes or None) where it looks for the window's."""
    relative = os.path.relpath(WINDOW_LIBRARY, os.path.dirname(APP))
    depth = len([p for p in relative.split(os.sep) if p == ".."])
    folder = os.path.join(WORK, "copies", name, *["d"] * depth)
    os.makedirs(folder)
    shutil.copy2(APP, os.path.join(folder, "quorvella"))
    if library is not None:
        placed = os.path.normpath(os.path.join(folder, relative))
        os.makedirs(os.path.dirname(placed), exist_ok=True)
        with open(placed, "wb") as f:
            f.write(library)
    return os.path.join(folder, "quorvella")


def a_loaded_library():
    """A shared library this Python has loaded, which holds no window."""
    with open("/proc/self/maps") as maps:
        for line in maps:
            path = line.split()[-1]
            if re.search(r"/lib(m|z|expat)\.so[.0-9]*$", path):
                with open(path, "rb") as f:
                    return f.read()
    raise AssertionError("no libm, libz or libexpat loaded")


NOT_STARTED = "quorvella: Cannot start the window. .*libquorvella-window\\.so: "
for label, library, message in [
        ("the window library missing", None, NOT_STARTED + r"cannot open shared object file: No such file or directory"),
        ("the window library not a library", b"not a library\n" * 100, NOT_STARTED + r"(invalid ELF header|file too short)"),
        ("the window library without its entry", a_loaded_library(), NOT_STARTED + r"undefined symbol: quorvella_window_main"),
]:
    copy = copied_program(label.replace(" ", "-"), library)
    done = subprocess.run([copy, "words.txt"], cwd=WORK, capture_output=True, env=no_display_env(), timeout=60)
    check(label, "exit status", str(done.returncode).encode(), "2")
    check(label, "standard output", done.stdout, "")
    check(label, "standard error", done.stderr, re.compile(message + r"\.?\n$"))
    print("ok" if not failures else "..", label, "->", done.returncode)

for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
