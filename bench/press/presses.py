"""Presses one of Form1's buttons again and again and prints, for each press,
the panel's figure and the wall time from the click to the panel's new text.

Run by program-presses.sh, which starts the display, the accessibility bus and
the program. Reads the panel (a status bar whose name is its caption) through
the accessibility bus: a query waits while the program's GUI thread is busy,
so the first answer with a new caption comes when the press has ended.

    python3 presses.py BUTTON PRESSES PAUSE_S
"""
import re
import subprocess
import sys
import time

import pyatspi

BUTTONS = {"1": (176 + 37, 382 + 16), "2": (336 + 37, 382 + 16)}  # the form's stored layout


def find(node, role):
    if node.getRole() == role:
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), role)
        if found is not None:
            return found
    return None


def the_panel(deadline):
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "cdstimer":
                panel = find(app, pyatspi.ROLE_STATUS_BAR)
                if panel is not None:
                    # Every read asks the program, never a copy kept here.
                    app.set_cache_mask(pyatspi.cache.NONE)
                    return panel
        time.sleep(0.2)
    sys.exit("presses.py: the program's panel did not appear")


def main():
    button, presses, pause = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Form1"],
                            capture_output=True, text=True, timeout=60).stdout.split()[0]
    panel = the_panel(time.monotonic() + 60)
    x, y = BUTTONS[button]
    for press in range(1, presses + 1):
        time.sleep(pause)
        before = panel.name
        subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y)], check=True)
        subprocess.run(["xdotool", "mousedown", "1"], check=True)
        # The button acts on the release; the clock starts once it is sent
        # (xdotool's own click waits 0.1 s between the two).
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        start = time.monotonic()
        while True:
            text = panel.name
            # Only a caption with a figure is the press's: an empty answer is
            # a query the program did not answer in time.
            if text != before and re.search(r"[0-9]", text or ""):
                break
            if time.monotonic() - start > 600:
                sys.exit("presses.py: the panel did not change")
            time.sleep(0.002)
        wall = time.monotonic() - start
        shown = float(re.search(r"[0-9]+(\.[0-9]+)?", text).group(0))
        print(f"press {press} panel_s {shown:.3f} wall_s {wall:.3f}", flush=True)


main()
