"""Times the window from the program's start to its first paint on the X
server in DISPLAY: the moment the 2 x 2 pixels at the centre of the screen,
where the window opens, first change (the bare screen's pattern alternates
black and white there, so no colour of the window can match all four).
Usage: window_start.py RUNS FOLDER PROGRAM [PROGRAM ...]
Several programs run in turn, run by run, so that the host's load falls on
each alike. Prints each program's times and their median, in milliseconds,
and the median processor time (user and system) of its runs."""
import ctypes
import ctypes.util
import os
import signal
import statistics
import subprocess
import sys
import time

runs, folder, programs = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
screen = x11.XDefaultScreen(display)
cx, cy = x11.XDisplayWidth(display, screen) // 2, x11.XDisplayHeight(display, screen) // 2
ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2


def centre():
    image = x11.XGetImage(display, root, cx, cy, 2, 2, ALL_PLANES, Z_PIXMAP)
    value = tuple(x11.XGetPixel(image, x, y) for x in (0, 1) for y in (0, 1))
    x11.XDestroyImage(image)
    return value


def until(condition, what):
    deadline = time.monotonic() + 30
    while not condition():
        if time.monotonic() > deadline:
            sys.exit("timed out waiting for " + what)
        time.sleep(0.0005)


def one_run(program):
    bare = centre()
    start = time.monotonic()
    app = subprocess.Popen([program], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    until(lambda: centre() != bare or app.poll() is not None, "the window")
    if app.poll() is not None:
        sys.exit("%s ended without a window" % program)
    took = (time.monotonic() - start) * 1000
    app.send_signal(signal.SIGTERM)
    _, _, usage = os.wait4(app.pid, 0)
    app.returncode = 0
    # The next run starts on the bare screen again.
    until(lambda: centre() == bare, "the bare screen")
    return took, (usage.ru_utime + usage.ru_stime) * 1000


times = {program: [] for program in programs}
for _ in range(runs):
    for program in programs:
        times[program].append(one_run(program))
for program in programs:
    print(program + ":")
    print("  " + " ".join("%.1f" % t for t, _ in times[program]))
    print("  median %.1f ms over %d runs; processor time of the whole run (to its end at SIGTERM), median %.1f ms"
          % (statistics.median(t for t, _ in times[program]), runs,
             statistics.median(cpu for _, cpu in times[program])))
