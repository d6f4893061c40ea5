#!/usr/bin/python3
"""Drives and reads Quorvella's window through the accessibility bus (AT-SPI),
the way a screen reader sees it.

Usage: atspi_driver.py COMMAND [ARGS]
  controls CAPTION      the window is a frame named CAPTION; every control is
                        found by role and name; the list shows the
                        information text as list items
  search WORD LINE...   types WORD into the field, presses Go by its action,
                        and expects the list items LINE... and the caption
                        "dict.txt"
  error TEXT            presses Go by its action and expects an error box
                        whose text begins with TEXT; closes it with its OK
                        button
  extents NAME          prints x y width height of the control named NAME,
                        relative to the window's inside
  item ROW              prints the screen position of the list's row ROW
  field                 prints the entry field's text
  lines LINE...         expects the list items LINE...
Every wait has a deadline; a failed expectation exits with status 1.
"""
import os
import sys
import time

import pyatspi

DEADLINE = 20.0

# The information text the list shows at start, one item a line; the window tests read it too.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "info_lines.txt"), encoding="utf-8") as f:
    INFO_LINES = f.read().split("\n")[:-1]


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, deadline=DEADLINE):
    """Calls probe until it returns something other than None."""
    end = time.monotonic() + deadline
    last_error = None
    while time.monotonic() < end:
        try:
            value = probe()
            if value is not None:
                return value
        except Exception as e:  # objects come and go while the window changes
            last_error = e
        time.sleep(0.05)
    fail("timed out waiting for %s%s" % (what, " (%s)" % last_error if last_error else ""))


def application():
    def probe():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Quorvella":
                return app
        return None
    return wait_for("the application on the accessibility bus", probe)


def children(obj):
    return [obj.getChildAtIndex(i) for i in range(obj.childCount)]


def descendants(obj):
    for child in children(obj):
        yield child
        yield from descendants(child)


def main_window(app):
    def probe():
        for child in children(app):
            if child.getRoleName() == "frame":
                return child
        return None
    return wait_for("a frame", probe)


def control(window, role, name):
    def probe():
        for child in descendants(window):
            if child.getRoleName() == role and child.name == name:
                return child
        return None
    return wait_for("%s %r" % (role, name), probe)


def items(window):
    return [item.name for item in children(control(window, "list", "Results"))]


def press(obj):
    action = obj.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            return
    fail("%r has no Press action" % obj.name)


def screen_extents(obj):
    e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def expect_lines(window, expected):
    def probe():
        return True if items(window) == expected else None
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        try:
            if probe():
                return
        except Exception:
            pass
        time.sleep(0.05)
    fail("list items %r, expected %r" % (items(window), expected))


def cmd_controls(caption):
    window = main_window(application())
    wait_for("the caption %r" % caption, lambda: True if window.name == caption else None)
    for role, name in [("push button", "Open"), ("push button", "Go"), ("push button", "Paste word"),
                       ("text", "Word"), ("list", "Results")]:
        control(window, role, name)
    results = control(window, "list", "Results")
    roles = {item.getRoleName() for item in children(results)}
    if roles != {"list item"}:
        fail("the list's rows are %r, not list items" % roles)
    expect_lines(window, INFO_LINES)
    print("ok: frame %r with every control; the information text as %d list items" % (caption, len(INFO_LINES)))


def cmd_search(word, *expected):
    window = main_window(application())
    field = control(window, "text", "Word")
    field.queryEditableText().setTextContents(word)
    if field.queryText().getText(0, -1) != word:
        fail("the field holds %r" % field.queryText().getText(0, -1))
    press(control(window, "push button", "Go"))
    wait_for("the caption dict.txt", lambda: True if window.name == "dict.txt" else None)
    expect_lines(window, list(expected))
    print("ok: %r gave %r" % (word, list(expected)))


def cmd_error(text):
    app = application()
    window = main_window(app)
    press(control(window, "push button", "Go"))

    def box():
        for child in children(app):
            if child.getRoleName() in ("alert", "dialog") and child.name == "Quorvella":
                return child
        return None
    dialog = wait_for("the error box", box)
    labels = [c.name for c in descendants(dialog) if c.getRoleName() == "label"]
    read = [label for label in labels if label.startswith(text)]
    if not read:
        fail("the error box reads %r, expected %r..." % (labels, text))
    press(control(dialog, "push button", "OK"))
    wait_for("the error box to close", lambda: True if box() is None else None)
    print("ok: the error box reads %r" % read[0])


def cmd_extents(name):
    window = main_window(application())
    wx, wy, _, _ = screen_extents(window)
    for child in children(window):
        if child.name == name:
            x, y, w, h = screen_extents(child)
            print(x - wx, y - wy, w, h)
            return
    fail("no control named %r" % name)


def cmd_item(row):
    window = main_window(application())
    item = children(control(window, "list", "Results"))[int(row)]
    x, y, w, h = screen_extents(item)
    print(x + w // 2, y + h // 2)


def cmd_field():
    window = main_window(application())
    print(control(window, "text", "Word").queryText().getText(0, -1))


def cmd_lines(*expected):
    expect_lines(main_window(application()), list(expected))


COMMANDS = {"controls": cmd_controls, "search": cmd_search, "error": cmd_error, "extents": cmd_extents,
            "item": cmd_item, "field": cmd_field, "lines": cmd_lines}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    COMMANDS[sys.argv[1]](*sys.argv[2:])
