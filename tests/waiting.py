"""Waiting on a condition with a deadline, for the tests that drive the program from outside."""
import time


def until(what, condition, seconds=20):
    """The condition's first true value, asked every 50 ms; AssertionError after `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)
