"""A new user's first run of the demo on a real X display, driven with the
keyboard and the mouse as the user drives it: scripts/demo against the built
run folder with a home and state folders of its own, the connection wizard
walked to its end as the demo's base station offers it (the TV area, the
remote for input 1 found by the search from the base station's captures and
its power test reaching the base station, the outside-access test), the
picture seen moving, the settings left with OK and opened again as they
were, Ctrl+M at once after the settings, the quality dialog and the About
box close with Esc, the remote window's power key reaching the base station,
a click on an empty part of the remote window and on its Basic tab and the
key after each, a remote of the user's own taught a key in the custom-remote
window from the base station's capture and saved as a new remote file, full
screen and back to the earlier place and size a few times, a drag of the
main window by its title bar, the channel list's edit dialog opened from the
settings and cancelled, and Ctrl+W, which must end the player with status 0.
Each run is made with openbox and without a window manager; TLX_WALK_ROUNDS
repeats them (default 1).

Keys go to whichever window has the keyboard and clicks to whatever shows
at their place, as a user's do: nothing is raised or given the keyboard
first, so a key or click lost after a dialog closes fails the walk. Only
an act on a window just mapped, which a loaded machine may not have drawn
or made ready yet, is done again when nothing came of it; every act done
again is named with its round and case in the log and at the end of the
walk, and the walk fails when one act was done again in two or more thirds
of the rounds of one case (with one round, in that round; with three, in
two of them).

Screenshots of each step are kept in TLX_ARTIFACT_DIR, and the demo's clips
for later runs. Every wait is bounded; a failure names the step it waited
for and the screenshot of the display at that moment. Skipped where Xvfb,
openbox, xdotool, xprop, xwininfo or ImageMagick are missing."""

import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from demo_test import children, command_of, read_record, sanitizer_rules
from quality_switching import QUALITY_TITLE, WALK_PLAN, QualitySwitching
from x_session import DIALOG_FACE, SLOW, XSession, missing_tools, wait_for

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DEMO = os.path.join(ROOT, "scripts", "demo")
ARTIFACTS = os.environ.get("TLX_ARTIFACT_DIR", os.path.join(tempfile.gettempdir(), "first_run_walk"))
ROUNDS = int(os.environ.get("TLX_WALK_ROUNDS", "1"))
# The first run of the demo makes its clips with ffmpeg before the player starts.
CLIPS = 900
# How many times the main window goes full screen and back.
TOGGLES = 3

# The wizard's frame (800 x 600, untitled) and where its parts are.
WIZARD_SIZE = (800, 600)
START = (400, 434)           # page 01's Start
NEXT = (447, 569)            # the frame's Next
NEXT_LABEL = (425, 562, 45, 14)
SECOND = (544, 569)          # the frame's second button ("no remote" on the remote pages)
CHECK = (320, 402)           # the network check's Check
REGISTER = (295, 464)        # the automatic registration's Register
PREFECTURE = (152, 280)      # the TV area's second prefecture
POWER_TEST = (340, 418)      # the found remote's power test
NET_TEST = (340, 402)        # the outside-access test
FINISH = (400, 496)          # the last page's Finish
TITLE_STRIP = (10, 52, 500, 22)
# The settings window and the channel list's edit dialog.
CHANNEL_LIST_TOPIC = (96, 53)
FIRST_CHANNEL = (439, 79)
EDIT = (594, 386)
EDIT_CANCEL = (311, 274)
SETTINGS_CANCEL = (513, 448)
SETTINGS_OK = (425, 448)
SETTINGS_PAGE = (180, 40, 400, 380)
# The settings' remote page of video input 1 and the custom-remote window.
VIDEO_1_TOPIC = (121, 80)
USER_MAKER = (258, 127)
FIRST_MODEL = (495, 114)
TEACH = (304, 367)
CUSTOM_SIZE = (209, 511)
CUSTOM_PLAY = (107, 363)
CUSTOM_PLAY_KEY = (86, 348, 44, 32)
CUSTOM_CLOSE = (188, 18)
SAVE = (196, 101)
# The remote window: its face, its power key, an empty part of it and its
# greyed Basic tab.
REMOTE_FACE = (0, 0, 209, 100)
REMOTE_POWER = (174, 55)
REMOTE_EMPTY = (30, 270)
REMOTE_BASIC_TAB = (153, 88)
# The About box's title.
ABOUT_TITLE = "About Telvara Player"
# Where the main window shows the picture, a place on it clear of the panels,
# and the About item of the player's menu opened at that place.
PICTURE = (100, 100, 200, 120)
ON_PICTURE = (200, 300)
ABOUT_ITEM = (290, 533)
# The main window's own title bar, shown over the picture's top after a click
# on the picture, an empty part of it, and how far it is dragged; it is a
# window of its own, this high.
TITLE_BAR_STRIP = (300, 4, 150, 24)
TITLE_BAR_HEIGHT = 34
TITLE_BAR = (350, 16)
DRAG = (60, 40)
# How far the window may lag the pointer's way: the move starts a step or so
# into the drag.
DRAG_SLACK = 8
# Where a user working with the keyboard leaves the pointer: off the player's
# windows.
ASIDE = (5, 5)

MAIN_TITLE = "Telvara Player"


def case_name(window_manager):
    return "openbox" if window_manager else "no-wm"


def failing_repeats(repeated, rounds):
    """The (case, act) of repeated ({(case, act): rounds it was done again
    in}) done again in two or more thirds of the rounds."""
    return sorted(act for act, seen in repeated.items() if 3 * len(seen) >= 2 * rounds)


class Walk:
    """One demo run on one display, step by step; the acts it does again go
    into repeated ({(case, act): rounds})."""

    def __init__(self, test, x, folder, clips, shots, case, round_number, repeated):
        self.test, self.x, self.shots = test, x, shots
        self.case, self.round, self.repeated = case, round_number, repeated
        self.home = os.path.join(folder, "home")
        self.state = os.path.join(folder, "state")
        runtime = os.path.join(folder, "runtime")
        for path in (self.home, self.state, runtime):
            os.mkdir(path, 0o700)
        # The demo's clips, made by the first run, are not made again.
        self.demo_folder = os.path.join(self.state, "tlx-player", "demo")
        os.makedirs(self.demo_folder)
        for clip in os.listdir(clips):
            if not clip.endswith(".part"):
                shutil.copy(os.path.join(clips, clip), self.demo_folder)
        self.clips = clips
        self.env = dict(x.env, HOME=self.home, XDG_STATE_HOME=self.state, XDG_RUNTIME_DIR=runtime,
                        QT_QPA_PLATFORM="xcb", SDL_AUDIODRIVER="dummy", TLX_UI_LANGUAGE="1033")
        for name in ("XDG_CONFIG_HOME", "TLX_REGISTRY_DIR", "TLX_RESOURCE_DIR"):
            self.env.pop(name, None)
        self.reports = os.path.join(folder, "sanitizer-report")
        for kind in ("TSAN", "LSAN"):
            rules = os.path.join(folder, kind.lower() + ".supp")
            with open(rules, "w", encoding="utf-8") as f:
                f.write(sanitizer_rules(kind))
            self.env[kind + "_OPTIONS"] = "suppressions=%s:print_suppressions=0:log_path=%s" % (rules, self.reports)
        for kind in ("ASAN", "UBSAN"):
            self.env[kind + "_OPTIONS"] = "log_path=" + self.reports
        self.demo = None
        self.player = None
        self.step = 0

    def shot(self, what):
        """A screenshot of the whole display, numbered in the run's order: its path."""
        self.step += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self.step, what))
        self.x.screenshot(path)
        return path

    def send(self, text):
        """text sent to the main frame by tlx_copydata_send: the lines it printed."""
        # The demo's player is reached only from inside its network namespace.
        sent = subprocess.run(["nsenter", "--net=/proc/%d/ns/net" % self.player,
                               os.path.join(os.environ["TLX_RUN_FOLDER"], "tlx_copydata_send"),
                               "--class", "", "--title", MAIN_TITLE, text],
                              env=self.env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
        return sent.stdout.splitlines()

    def start(self):
        # The player's working folder is the run's screenshot folder: a core
        # dump of a crash is kept there.
        os.makedirs(self.shots, exist_ok=True)
        self.demo = subprocess.Popen([DEMO, os.environ["TLX_RUN_FOLDER"]], env=self.env, cwd=self.shots,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     text=True)
        self.player = wait_for(lambda: next((pid for pid in children(self.demo.pid)
                                             if any(b"tlxplayer" in part for part in command_of(pid))),
                                            None) or self.demo.poll() is not None, CLIPS, "the player's start")
        self.test.assertIsNone(self.demo.poll(), "the demo ended at its start")
        # The clips the demo made serve the next runs.
        for name in os.listdir(self.demo_folder):
            kept = os.path.join(self.clips, name)
            if name.startswith("clip-") and not os.path.exists(kept):
                shutil.copy(os.path.join(self.demo_folder, name), kept + ".part")
                os.replace(kept + ".part", kept)

    def stop(self):
        if self.demo is not None and self.demo.poll() is None:
            for pid in children(self.demo.pid):
                if any(b"tlxplayer" in part for part in command_of(pid)):
                    os.kill(pid, signal.SIGKILL)
            self.demo.kill()
            self.demo.wait()
        if self.demo is not None:
            self.demo.stderr.close()
        self.demo = None

    def shown(self, match, what):
        """The one mapped player window for which match(title, width, height)
        now, or None; a failure naming what when the player has ended."""
        self.test.assertIsNone(self.demo.poll(), "the player ended waiting for " + what)
        shown = [w for w, (title, _, _, width, height) in self.x.windows("tlxplayer").items()
                 if match(title, width, height)]
        return shown[0] if len(shown) == 1 else None

    def window(self, match, what):
        """The one mapped player window for which match(title, width, height)."""
        return wait_for(lambda: self.shown(match, what), SLOW, what)

    def act_until(self, act, found, what):
        """act() on a window just mapped until found() is true, its value: a
        window may be mapped before it takes a click or a key, so act() is
        done again when nothing came of it within a quarter of a slow step,
        and what is recorded as an act done again in this round and case."""
        acts = []

        def done():
            if acts:
                print("%s: nothing came of the act in time, done again: %s" % (os.path.basename(self.shots), what),
                      file=sys.stderr, flush=True)
                self.repeated.setdefault((self.case, what), set()).add(self.round)
            acts.append(act())
            try:
                return wait_for(found, SLOW / 4, what)
            except AssertionError:
                return None
        return wait_for(done, SLOW, what)

    def act_once(self, act, found, what):
        """act() done once, as a user does it, and found()'s first true value;
        when nothing comes of it, a failure naming what and the window that
        had the keyboard."""
        act()
        try:
            return wait_for(found, SLOW, what)
        except AssertionError:
            focus = self.x.focus()
            raise AssertionError("nothing came of %s; the keyboard was with window %s (%r)"
                                 % (what, focus, self.x.title(focus) if focus else None)) from None

    def press(self, keys, found, what):
        """act_once with keys pressed to whichever window has the keyboard."""
        return self.act_once(lambda: self.x.key(keys), found, what)

    def titled(self, name):
        """The one mapped player window titled name, or None."""
        return self.shown(lambda title, w, h: title == name, name)

    def open_settings(self, what):
        """Ctrl+P: the settings, drawn."""
        return self.settled(self.press("ctrl+p", lambda: self.titled("Settings"), what), SETTINGS_PAGE, what)

    def settled(self, window, area, what, grey=True):
        """window once its area shows the same pixels three times in a row
        half a second apart, and for a grey dialog page, little colour: a
        window is mapped before it is drawn, and until then a grab of it shows
        the coloured picture beneath it, which may stand still for a while on
        a loaded machine."""
        seen = []

        def steady():
            seen.append(self.x.signature(window, *area))
            return (len(seen) >= 3 and len(set(seen[-3:])) == 1 and seen[-1] is not None
                    and (not grey or self.x.colourfulness(window, *area) < 0.2))
        wait_for(steady, SLOW, what + " drawn", pause=0.5)
        return window

    def wizard(self):
        return self.window(lambda title, w, h: (w, h) == WIZARD_SIZE and title != MAIN_TITLE, "the wizard")

    def main(self):
        return self.window(lambda title, w, h: title == MAIN_TITLE, "the main window")

    def next_enabled(self, wizard):
        return self.x.darkest(wizard, *NEXT_LABEL) < 0.6

    def page_title(self, wizard):
        """What the wizard's page title strip shows."""
        return self.x.signature(wizard, *TITLE_STRIP)

    def click_for_new_page(self, wizard, where, what):
        """Clicks where and waits until the frame shows another page."""
        before = wait_for(lambda: self.page_title(wizard), SLOW, "the page's title before " + what)
        self.x.click(wizard, *where)
        wait_for(lambda: self.page_title(wizard) not in (before, None), SLOW, what)
        self.shot(what.replace(" ", "-"))

    def peer_events(self, event):
        """The peer's records of event so far."""
        return [e for e in read_record(os.path.join(self.demo_folder, "peer-record.jsonl")) if e["event"] == event]

    def first_run_wizard(self):
        """The wizard as the demo's base station offers it: the start, the
        network check, the choice of the automatic registration, the
        registration with its connection, the TV area, the remote for input 1
        found by the search from the base station's captures and its power
        test, which reaches the base station, no remote for input 2, the
        outside-access test and the last page."""
        wizard = self.wizard()
        self.shot("wizard")
        self.click_for_new_page(wizard, START, "the first step")
        wait_for(lambda: self.next_enabled(wizard), SLOW, "Next on the first step")
        self.click_for_new_page(wizard, NEXT, "the network check")
        self.x.click(wizard, *CHECK)
        wait_for(lambda: self.next_enabled(wizard), SLOW, "the network check's end")
        self.click_for_new_page(wizard, NEXT, "the choice of registration")
        self.click_for_new_page(wizard, NEXT, "the automatic registration")
        self.x.click(wizard, *REGISTER)
        wait_for(lambda: self.next_enabled(wizard), SLOW, "the registration and connection")
        self.click_for_new_page(wizard, NEXT, "the TV area")
        self.x.click(wizard, *PREFECTURE)
        self.shot("the-TV-area-chosen")
        wait_for(lambda: self.next_enabled(wizard), SLOW, "Next on the TV area")
        self.click_for_new_page(wizard, NEXT, "the remote set-up")
        self.click_for_new_page(wizard, NEXT, "the choice of the remote's search")
        self.click_for_new_page(wizard, NEXT, "the remote search")
        wait_for(lambda: self.next_enabled(wizard), SLOW, "the search's one remote")
        self.shot("the-remote-found")
        self.click_for_new_page(wizard, NEXT, "the power test")
        codes = len(self.peer_events("uircom_code"))
        self.x.click(wizard, *POWER_TEST)
        wait_for(lambda: len(self.peer_events("uircom_code")) > codes, SLOW, "the power code at the base station")
        self.click_for_new_page(wizard, NEXT, "the remote for input 2")
        self.click_for_new_page(wizard, SECOND, "the outside-access test")
        self.x.click(wizard, *NET_TEST)
        wait_for(lambda: self.next_enabled(wizard), SLOW, "the outside-access test's end")
        self.click_for_new_page(wizard, NEXT, "the last page")
        self.x.click(wizard, *FINISH)
        wait_for(lambda: not self.x.exists(wizard), SLOW, "the wizard's end")
        self.shot("watching")
        wait_for(lambda: self.send("Ravix:get")[-2:] == ["Ravix:connection=1", "result 1"], SLOW,
                 "the player's connection")

    def picture_plays(self):
        """The picture in the main window changes as the demo's clip moves."""
        main = self.main()
        first = wait_for(lambda: self.x.signature(main, *PICTURE), SLOW, "the picture")
        wait_for(lambda: self.x.signature(main, *PICTURE) not in (first, None), SLOW, "the picture to move", pause=0.5)
        self.shot("picture")

    def open_remote(self, what):
        """Ctrl+R to the player: the remote window, drawn."""
        known = set(self.x.windows("tlxplayer"))
        remote = self.press("ctrl+r", lambda: next(iter(set(self.x.windows("tlxplayer")) - known), None), what)
        return self.settled(remote, REMOTE_FACE, what, grey=False)

    def remote_key(self):
        """Ctrl+R opens the remote window; its power key's code reaches the
        base station. A plain click on an empty part of it, and one on its
        greyed Basic tab, leave it where it is as the pointer moves on, and
        Ctrl+R after the click closes it."""
        for place, what in ((REMOTE_EMPTY, "an empty part of the remote window"),
                            (REMOTE_BASIC_TAB, "the remote window's Basic tab")):
            remote = self.open_remote("Ctrl+R for the remote window before a click on " + what)
            self.shot("remote-window")
            if place == REMOTE_EMPTY:
                codes = len(self.peer_events("uircom_code"))
                self.act_until(lambda: self.x.click(remote, *REMOTE_POWER),
                               lambda: len(self.peer_events("uircom_code")) > codes, "a click on the remote's power key")
            before = self.x.geometry(remote)
            self.x.click(remote, *place)
            self.moved_on(remote, before, "a click on " + what)
            self.press("ctrl+r", lambda: not self.x.exists(remote), "Ctrl+R after a click on " + what)

    def moved_on(self, window, place, what):
        """The pointer moved on across the screen after what: the window stays
        at place."""
        left, top = self.x.screen_place(window, 0, 0)
        for step in range(1, 6):
            self.x.point(left + 40 * step, top + 30 * step)
        self.test.assertEqual(self.x.geometry(window), place, "the window followed the pointer after " + what)
        self.shot("pointer-moved-on")

    def settings_round_trip(self):
        """The settings opened, left with OK, and opened again at once show
        their first page as they showed it; Cancel closes them."""
        settings = self.open_settings("Ctrl+P for the settings")
        self.shot("settings")
        before = wait_for(lambda: self.x.signature(settings, *SETTINGS_PAGE), SLOW, "the settings' page")
        self.x.click(settings, *SETTINGS_OK)
        wait_for(lambda: not self.x.exists(settings), SLOW, "the settings' end at OK")
        settings = self.open_settings("Ctrl+P for the settings after OK")
        self.shot("settings-again")
        self.test.assertEqual(self.x.signature(settings, *SETTINGS_PAGE), before)
        self.x.click(settings, *SETTINGS_CANCEL)
        wait_for(lambda: not self.x.exists(settings), SLOW, "the settings' end")

    def muting(self):
        """Whether the player's sound is muted, as the player tells it."""
        told = [line for line in self.send("TV-VOLUME:get") if line.startswith("TV-VOLUME:muting=")]
        return told[-1].startswith("TV-VOLUME:muting=1,") if told else None

    def mute_key(self, what):
        """Ctrl+M to whichever window has the keyboard: the sound muted or
        heard again, whichever it was not."""
        before = self.muting()
        self.test.assertIsNotNone(before, "the player's sound state")
        self.press("ctrl+m", lambda: self.muting() is (not before), what)

    def open_about(self):
        """The player's menu at a right click on the picture, and its last
        item, the About box."""
        main = self.main()
        self.x.click(main, *ON_PICTURE, button=3)
        self.shot("player-menu")
        self.x.click(main, *ABOUT_ITEM)

    def keys_after_dialogs(self):
        """The settings, the quality dialog and the About box, each opened,
        the pointer moved aside off the player's windows, and closed with
        Esc followed at once by Ctrl+M: the player hears Ctrl+M."""
        for title, opening, name in (("Settings", lambda: self.x.key("ctrl+p"), "the settings"),
                                     (QUALITY_TITLE, lambda: self.x.key("ctrl+l"), "the quality dialog"),
                                     (ABOUT_TITLE, self.open_about, "the About box")):
            dialog = self.act_once(opening, lambda: self.titled(title), "the opening of " + name)
            self.settled(dialog, DIALOG_FACE, name)
            self.shot(name.replace(" ", "-"))
            self.x.point(*ASIDE)
            self.x.key("Escape")
            self.mute_key("Ctrl+M at once after Esc on " + name)
            wait_for(lambda: not self.x.exists(dialog), SLOW, "the end of %s at Esc" % name)

    def learned_remotes(self):
        """The names of the learned remotes' files in the demo's all-users folder."""
        folder = os.path.join(self.demo_folder, "all-users", "TL", "RC_DATA")
        return {name for name in os.listdir(folder) if name.startswith("user")} if os.path.isdir(folder) else set()

    def learn_custom_remote(self):
        """The settings' remote page of video input 1, the user's own maker
        and its first kind, Teach a remote: in the custom-remote window the
        play key learns the code the base station captures, shows its
        border, and the window's close saves the new remote's file beside the
        demo's remotes; Esc after it closes the settings."""
        learned = self.learned_remotes()
        settings = self.open_settings("the settings for teaching a remote")
        self.x.click(settings, *VIDEO_1_TOPIC)
        self.x.click(settings, *USER_MAKER)
        self.x.click(settings, *FIRST_MODEL)
        self.shot("remote-page")
        self.x.click(settings, *TEACH)
        custom = self.window(lambda title, w, h: (w, h) == CUSTOM_SIZE, "the custom-remote window")
        self.shot("custom-remote")
        captured = len(self.peer_events("uircom_captured"))
        self.act_until(lambda: self.x.click(custom, *CUSTOM_PLAY),
                       lambda: len(self.peer_events("uircom_captured")) > captured,
                       "the base station's capture of the play key")
        wait_for(lambda: self.x.reddest(custom, *CUSTOM_PLAY_KEY) > 0.5, SLOW, "the learned play key's border")
        self.shot("key-learned")
        self.x.click(custom, *CUSTOM_CLOSE)
        question = self.window(lambda title, w, h: title == "Teach a remote", "the question whether to save")
        self.shot("save-question")
        self.x.click(question, *SAVE)
        wait_for(lambda: not self.x.exists(custom), SLOW, "the custom-remote window's end")
        wait_for(lambda: self.learned_remotes() - learned, SLOW, "the learned remote's file")
        self.shot("remote-learned")
        self.press("Escape", lambda: not self.x.exists(settings), "Esc on the settings after the save question")

    def full_screen_and_back(self):
        """Alt+Enter to the player, TOGGLES times each way: the main window
        covers the screen, then returns to its earlier place and size."""
        main = self.main()
        screen = self.x.screen_size()
        for _ in range(TOGGLES):
            before = self.x.geometry(main)
            self.press("alt+Return", lambda: self.x.geometry(main) == (0, 0) + screen, "Alt+Enter for full screen")
            self.shot("full-screen")
            try:
                self.press("alt+Return", lambda: self.x.geometry(main) == before,
                           "Alt+Enter for the window's earlier place")
            finally:
                self.shot("back")

    def title_bar_shown(self):
        """Whether the main window's title bar, a window of its own, is mapped."""
        return any(height == TITLE_BAR_HEIGHT and title != MAIN_TITLE
                   for title, _, _, _, height in self.x.windows("tlxplayer").values())

    def title_bar_drag(self):
        """The main window dragged by its title bar: it moves with the drag,
        stays where the button was released as the pointer moves on, and the
        key after it reaches the player."""
        main = self.main()
        before = self.x.geometry(main)
        # The title bar shows at a click on the picture, and stays while the
        # pointer is on it. The player's return from full screen shows it too,
        # pinned, and a click then hides it: the click waits until it has
        # hidden itself, the pointer resting off it.
        wait_for(lambda: not self.title_bar_shown(), SLOW, "the title bar hidden before the click")
        self.x.click(main, *ON_PICTURE)
        self.x.point(*self.x.screen_place(main, *TITLE_BAR))
        self.settled(main, TITLE_BAR_STRIP, "the title bar")
        self.shot("title-bar")
        self.x.drag(main, *TITLE_BAR, *DRAG)

        def with_the_drag():
            place = self.x.geometry(main)
            return place if (place[2:] == before[2:] and abs(place[0] - before[0] - DRAG[0]) <= DRAG_SLACK
                             and abs(place[1] - before[1] - DRAG[1]) <= DRAG_SLACK) else None
        self.moved_on(main, wait_for(with_the_drag, SLOW, "the main window moved with the drag"),
                      "the title bar's drag")
        self.mute_key("Ctrl+M after the title bar's drag")

    def channel_edit_cancelled(self):
        """The channel list's edit dialog, opened from the settings and
        cancelled; Esc after it closes the settings."""
        settings = self.open_settings("Ctrl+P for the settings for the channel list")
        self.x.click(settings, *CHANNEL_LIST_TOPIC)
        self.x.click(settings, *FIRST_CHANNEL)
        self.shot("channel-list")
        # Clicked again only when no dialog came of the click: once the dialog
        # is up, the settings beneath it no longer take the keyboard.
        edit = self.act_until(lambda: self.x.click(settings, *EDIT), lambda: self.titled("Edit Channel"),
                              "a click on the channel list's Edit")
        self.shot("channel-edit")
        self.x.click(edit, *EDIT_CANCEL)
        wait_for(lambda: not self.x.exists(edit), SLOW, "the edit dialog's end")
        self.press("Escape", lambda: not self.x.exists(settings), "Esc on the settings after the edit dialog")

    def quit(self):
        """Ctrl+W to the player: the demo's status, the player's."""
        self.shot("before-quit")
        self.press("ctrl+w", lambda: self.demo.poll() is not None, "Ctrl+W for the player's end")
        return self.demo.wait(), self.demo.stderr.read()

    def kept_reports(self):
        """The sanitizers' reports so far, by name, each also copied beside
        the run's screenshots, as the run's folder goes with it."""
        folder = os.path.dirname(self.reports)
        reports = {}
        for name in sorted(os.listdir(folder)):
            if name.startswith(os.path.basename(self.reports)):
                shutil.copy(os.path.join(folder, name), self.shots)
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    reports[name] = f.read()
        return reports


class FirstRunWalkTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = missing_tools()
        if missing:
            raise unittest.SkipTest("no " + ", ".join(missing) + " on this machine")
        if "TLX_RUN_FOLDER" not in os.environ:
            raise unittest.SkipTest("TLX_RUN_FOLDER names no run folder")
        # The demo's clips, made by the first run in this build tree.
        cls.clips = os.path.join(ARTIFACTS, "clips")
        os.makedirs(cls.clips, exist_ok=True)

    def walk(self, window_manager, round_number):
        with contextlib.ExitStack() as ending:
            x = XSession(window_manager)
            ending.callback(x.close)
            folder = ending.enter_context(tempfile.TemporaryDirectory())
            case = case_name(window_manager)
            shots = os.path.join(ARTIFACTS, "%s-%d" % (case, round_number))
            shutil.rmtree(shots, ignore_errors=True)
            walk = Walk(self, x, folder, self.clips, shots, case, round_number, self.repeated)
            ending.callback(walk.stop)
            walk.start()
            try:
                self.steps(walk)
            except Exception as failure:
                # Told at once, with the screen as it was: a repeated run
                # reports its failures only at its end.
                told = "%s: %s (the screen then: %s)" % (os.path.basename(shots), failure, walk.shot("failed"))
                walk.kept_reports()
                print(told, file=sys.stderr, flush=True)
                raise AssertionError(told) from failure

    def steps(self, walk):
        walk.first_run_wizard()
        walk.picture_plays()
        QualitySwitching(walk).run(WALK_PLAN)
        walk.settings_round_trip()
        walk.keys_after_dialogs()
        walk.remote_key()
        walk.learn_custom_remote()
        walk.full_screen_and_back()
        walk.title_bar_drag()
        walk.channel_edit_cancelled()
        status, said = walk.quit()
        print("%s: the player's status %d" % (os.path.basename(walk.shots), status), file=sys.stderr, flush=True)
        reports = walk.kept_reports()
        self.assertEqual((status, sorted(reports)), (0, []), said + "".join(reports.values()))

    def test_first_run_then_full_screen_mute_channel_edit_and_quit(self):
        self.repeated = {}
        try:
            for round_number in range(1, ROUNDS + 1):
                for window_manager in (True, False):
                    with self.subTest(round=round_number, window_manager=window_manager):
                        self.walk(window_manager, round_number)
        finally:
            for (case, act), rounds in sorted(self.repeated.items()):
                print("done again, %s: %s (round %s of %d)" % (case, act, ", ".join(map(str, sorted(rounds))), ROUNDS),
                      file=sys.stderr, flush=True)
        failing = failing_repeats(self.repeated, ROUNDS)
        self.assertEqual(failing, [], "acts done again in two or more thirds of the rounds of a case")


if __name__ == "__main__":
    unittest.main()
