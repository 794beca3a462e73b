"""A real X display for tests that drive the player as a user does: an Xvfb
server on a display number it picks itself, with or without openbox as its
window manager, xdotool for the keys, clicks and the windows' places, and
ImageMagick for screenshots and for reading what a part of a window shows."""

import hashlib
import os
import shutil
import subprocess
import time

TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import", "convert")
# How long a step that waits on the player may take: a start, a registration,
# a connection or a reconnection under a sanitizer on a busy machine take tens
# of seconds.
SLOW = 120
# The part of a player's dialog that shows its grey face once it is drawn.
DIALOG_FACE = (10, 10, 200, 100)


def missing_tools():
    """The programs a display session needs that this machine lacks."""
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def wait_for(condition, timeout, what, pause=0.2):
    """condition's first true value, asked every pause seconds; an
    AssertionError naming what after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(pause)


class XSession:
    """Xvfb on a free display, with openbox when window_manager is true."""

    def __init__(self, window_manager, size="1600x1000x24"):
        self.window_manager = None
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size,
                                        "-nolisten", "tcp"],
                                       pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as told:
            number = told.readline().strip()
        if not number.isdigit():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display)
        if window_manager:
            self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL)
            wait_for(self.window_manager_runs, 60, "openbox")

    def close(self):
        for process in (self.window_manager, self.server):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def run(self, *command, check=True):
        return subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=30, check=check)

    def window_manager_runs(self):
        """True once a window manager has announced itself on the root window."""
        told = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
        return told.returncode == 0 and "window id" in told.stdout

    def windows(self, window_class):
        """{window: (title, x, y, width, height)} of the mapped windows of the class."""
        found = self.run("xdotool", "search", "--onlyvisible", "--class", "^%s$" % window_class, check=False)
        shown = {}
        for window in (int(w) for w in found.stdout.split()):
            title = self.run("xdotool", "getwindowname", str(window), check=False)
            place = self.geometry(window)
            if title.returncode == 0 and place is not None:
                shown[window] = (title.stdout.rstrip("\n"),) + place
        return shown

    def geometry(self, window):
        """(x, y, width, height) of the window's inside on the screen; None
        once it is gone. xwininfo, as xdotool counts a window manager's frame
        twice in the place of a framed window."""
        told = self.run("xwininfo", "-id", str(window), check=False)
        if told.returncode != 0:
            return None
        values = dict(line.strip().split(":", 1) for line in told.stdout.splitlines() if ":" in line)
        return tuple(int(values[name]) for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                                                    "Height"))

    def screen_size(self):
        """(width, height) of the display."""
        width, height = self.run("xdotool", "getdisplaygeometry").stdout.split()
        return int(width), int(height)

    def exists(self, window):
        return self.geometry(window) is not None

    def focus(self):
        """The window that has the keyboard."""
        told = self.run("xdotool", "getwindowfocus", "-f", check=False)
        return int(told.stdout) if told.returncode == 0 and told.stdout.strip().isdigit() else None

    def title(self, window):
        return self.run("xdotool", "getwindowname", str(window), check=False).stdout.rstrip("\n")

    def key(self, keys):
        """A key chord (xdotool's names: "ctrl+w") pressed as a user presses
        it: it goes to whichever window has the keyboard, or nowhere."""
        self.run("xdotool", "key", "--clearmodifiers", keys)

    def screen_place(self, window, x, y):
        """Where (x, y) inside the window is on the screen."""
        place = self.geometry(window)
        if place is None:
            raise AssertionError("the window %d to point at is gone" % window)
        return place[0] + x, place[1] + y

    def point(self, x, y):
        """The pointer moved to (x, y) on the screen, with the buttons as they are."""
        self.run("xdotool", "mousemove", "--sync", str(x), str(y))

    def click(self, window, x, y, button=1):
        """A click at (x, y) inside the window as a user makes it: the pointer
        moved to that place on the screen and the button pressed and released
        there. Nothing is raised first: it goes to whatever shows there."""
        self.point(*self.screen_place(window, x, y))
        self.run("xdotool", "click", str(button))

    def drag(self, window, x, y, dx, dy, steps=10):
        """The left button pressed at (x, y) inside the window, the pointer
        moved by (dx, dy) in steps as a hand moves it, and the button released
        there."""
        left, top = self.screen_place(window, x, y)
        self.point(left, top)
        self.run("xdotool", "mousedown", "1")
        for step in range(1, steps + 1):
            time.sleep(0.05)
            self.point(left + dx * step // steps, top + dy * step // steps)
        self.run("xdotool", "mouseup", "1")

    def darkest(self, window, x, y, width, height):
        """The darkest grey level (0 black to 1 white) in the window's rectangle."""
        shot = self.run("import", "-window", str(window), "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                        "-colorspace", "gray", "-format", "%[fx:minima.intensity]", "info:", check=False)
        try:
            return float(shot.stdout)
        except ValueError:
            return 1.0

    def grab(self, window, x, y, width, height, form):
        """The pixels of the window's rectangle in ImageMagick's form ("rgb",
        "png"); empty when the grab does not answer (a window just mapped
        may keep it waiting)."""
        try:
            return subprocess.run(["import", "-window", str(window), "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                                   form + ":-"], env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=30).stdout
        except subprocess.TimeoutExpired:
            return b""

    def measure(self, window, x, y, width, height, operations, failed):
        """The number ImageMagick's convert gives for the window's rectangle
        after `operations` (ending in a "-format"); `failed` when the grab
        or the measure did not answer."""
        told = subprocess.run(["convert", "png:-"] + operations + ["info:"],
                              input=self.grab(window, x, y, width, height, "png"), capture_output=True, timeout=30)
        try:
            return float(told.stdout)
        except ValueError:
            return failed

    def reddest(self, window, x, y, width, height):
        """How red (0 none to 1 pure red) the reddest pixel in the window's rectangle is."""
        return self.measure(window, x, y, width, height, ["-fx", "r-g-b", "-format", "%[fx:maxima]"], 0.0)

    def colourfulness(self, window, x, y, width, height):
        """How coloured (0 all grey to 1 all fully saturated) the window's
        rectangle is on average; 1 when the grab did not answer."""
        return self.measure(window, x, y, width, height,
                            ["-colorspace", "HSL", "-channel", "G", "-separate", "+channel", "-format", "%[fx:mean]"],
                            1.0)

    def signature(self, window, x, y, width, height):
        """A digest of the pixels in the window's rectangle; None when the grab did not answer."""
        shot = self.grab(window, x, y, width, height, "rgb")
        return hashlib.sha1(shot).hexdigest() if shot else None

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.run("import", "-window", "root", path)
