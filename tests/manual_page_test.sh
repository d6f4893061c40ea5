#!/usr/bin/env bash
# The manual page renders with man without a warning, and its list of options
# is the program's: the options --help lists (which it makes from the table of
# options) are the entries of the page's OPTIONS, each with the same names,
# value and searches it goes with, and the page has no other.
set -euo pipefail
page=$1 app=$2
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || { echo "FAILED: man reports: $warnings"; exit 1; }
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | col -b)
fail=0
for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES; do
  grep -qx "$section" <<<"$text" || { echo "FAILED: no section $section"; fail=1; }
done
# Wide, so that no entry's first sentence is broken or hyphenated.
wide=$(LC_ALL=C.UTF-8 MANWIDTH=250 man -E UTF-8 -l "$page" 2>/dev/null | col -b)
help=$("$app" --help)
python3 - "$wide" "$help" <<'PYTHON' || fail=1
import re
import sys

page, help_text = sys.argv[1], sys.argv[2]


def entries(lines):
    """(heading, body) of each entry: a line at the section's indent that
    begins with "-" and is followed by its body, indented further."""
    found, entry = [], None
    for line, following in zip(lines, lines[1:] + [""]):
        indent = len(line) - len(line.lstrip())
        if indent == 7 and line.lstrip().startswith("-") and following.startswith(" " * 8):
            entry = [line.strip(), ""]
            found.append(entry)
        elif entry and indent > 7:
            entry[1] += " " + line.strip()
        elif line.strip():
            entry = None
    return [(h, b.strip()) for h, b in found]


def with_clause(body):
    """The searches or option an entry goes with: its "With --phrases:" opening."""
    m = re.match(r"(With [^:]*):", body)
    return m.group(1) if m else None


# --help: "  -0, --null          With ...", "  --find <PATTERN>    Print ...".
options = help_text.split("\nOptions:\n", 1)[1].split("\n\n", 1)[0].splitlines()
listed = {}
name, body = None, ""
for line in options + ["  -"]:
    m = re.match(r"  (-\S*(?:, --\S+)?(?: <\S+>)?)(?:\s{2,}(.*))?$", line)
    if m:
        if name:
            listed[name] = with_clause(body)
        name, body = m.group(1).replace("<", "").replace(">", ""), m.group(2) or ""
    else:
        body += " " + line.strip()

# The page: OPTIONS up to the next section, its entries' headings at the first indent.
section = page.split("\nOPTIONS\n", 1)[1]
section = [line.expandtabs() for line in re.split(r"\n[A-Z][A-Z ]+\n", section, 1)[0].splitlines()]
described = {}
for heading, body in entries(section):
    # "--find PATTERN, --find=PATTERN": the form with "=" is the same option.
    names = ", ".join(p for p in heading.split(", ") if "=" not in p)
    if names != "--":
        described[names] = with_clause(body)

fail = False
for name, clause in listed.items():
    if name not in described:
        print("FAILED: --help lists %r, the manual page has no entry for it" % name)
        fail = True
    elif described[name] != clause:
        print("FAILED: %s goes with %r in --help, with %r in the manual page" % (name, clause, described[name]))
        fail = True
for name in described:
    if name not in listed:
        print("FAILED: the manual page has an entry %r, --help lists no such option" % name)
        fail = True
if not fail:
    print("ok: the manual page's %d options are those of --help: %s" % (len(described), ", ".join(described)))
sys.exit(1 if fail else 0)
PYTHON
[[ $fail -eq 0 ]] && echo "ok: the manual page renders and lists the program's options"
exit $fail
