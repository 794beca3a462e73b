"""Quality changes while the demo plays, as a user makes them in the quality
dialog (Ctrl+L): the line measured, a preset chosen and applied, and the next
one applied while the reconnection the last one asked for is still under way
or right after it has ended, presets 1 and 6 among them (6 asks for sound at
44.1 kHz, whatever rate the base station sends). After the switches the
picture still moves, the player is connected, and every stream session the
player closed was ended with a TEARDOWN before its tunnel closed."""

import json
import os
import re

from x_session import DIALOG_FACE, SLOW, wait_for

# How soon an Apply that reconnects has closed the old session.
START = 20
# How soon a reconnection that an earlier Apply asked for follows the last one.
SETTLE = 5
# The quality dialog's title.
QUALITY_TITLE = "Stream quality"
# The quality dialog's controls.
PRESET_MODE = (178, 40)
PRESETS = {n: (102 + 38 * (n - 1), 108) for n in range(1, 7)}
MEASURE = (72, 325)
MEASURE_RESULT = (132, 315, 226, 20)
APPLY = (55, 369)
CANCEL = (327, 369)

# The video bit rate each preset but 6 asks for in the session's address.
PRESET_RATES = {1: 100000, 2: 200000, 3: 300000, 4: 500000, 5: 850000}
VIDEO_RATE = re.compile(r"vbr=(\d+)\.")

# The switches the walk makes: (what comes first, preset). "measure" measures
# the line before the preset is applied, "at once" applies right after the
# last Apply, as its reconnection begins, "under way" once that has closed
# the old session but not yet ended, "after" once it has ended. A change to
# or from preset 1 always asks for a reconnection, so every other switch is
# to it. The last preset is one of PRESET_RATES.
WALK_PLAN = (("measure", 1), ("after", 6), ("under way", 1), ("after", 6), ("at once", 1), ("after", 6),
             ("under way", 1), ("after", 3))


class PeerEvents:
    """The peer's record read as it grows: only the lines added since the
    last read are parsed, and only those of the events asked for (the record
    holds a line per media packet)."""

    EVENTS = ("tunnel", "tunnel_closed", "rtsp_request", "rtsp_response")

    def __init__(self, path):
        self.path, self.offset, self.events = path, 0, []

    def update(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return self.events
        whole = data[:data.rfind(b"\n") + 1]
        self.offset += len(whole)
        for line in whole.splitlines():
            if any(b'"event": "%s"' % name.encode() in line for name in self.EVENTS):
                event = json.loads(line)
                if event["event"] in self.EVENTS:
                    self.events.append(event)
        return self.events

    def count(self, event, **fields):
        return sum(1 for e in self.update() if e["event"] == event and all(e.get(k) == v for k, v in fields.items()))

    def last_video_rate(self):
        """The video bit rate of the last session the player described, or
        None."""
        describes = [e for e in self.update() if e["event"] == "rtsp_request" and e["method"] == "DESCRIBE"]
        found = VIDEO_RATE.search(describes[-1]["url"]) if describes else None
        return int(found.group(1)) if found else None

    def sessions_closed_without_teardown(self):
        """The tunnels the player closed whose session never had a TEARDOWN."""
        events = self.update()
        cookie_of = {e["conn"]: e.get("cookie") for e in events if e["event"] == "tunnel"}
        torn_down = {cookie_of.get(e["conn"]) for e in events
                     if e["event"] == "rtsp_request" and e["method"] == "TEARDOWN"}
        return [cookie_of.get(e["conn"]) for e in events if e["event"] == "tunnel_closed" and e["reason"] == "player"
                and cookie_of.get(e["conn"]) not in torn_down]


class QualitySwitching:
    """The switches on one walk's player: walk is first_run_walk_test's Walk,
    its player playing."""

    def __init__(self, walk):
        self.walk, self.x = walk, walk.x
        self.peer = PeerEvents(os.path.join(walk.demo_folder, "peer-record.jsonl"))
        self.dialog = None
        self.switches = 0

    def plays(self):
        return self.peer.count("rtsp_response", method="PLAY", status=200)

    def connected(self):
        return self.walk.send("Ravix:get")[-2:] == ["Ravix:connection=1", "result 1"]

    def open(self):
        """Ctrl+L to the main window: the quality dialog, drawn, with the
        presets chosen."""
        self.dialog = self.walk.settled(
            self.walk.press("ctrl+l", lambda: self.walk.titled(QUALITY_TITLE), "Ctrl+L for the quality dialog"),
            DIALOG_FACE, "the quality dialog")
        self.x.click(self.dialog, *PRESET_MODE)
        self.walk.shot("quality-dialog")

    def busy_gone(self):
        """Waits until the busy dialog of a reconnection is gone: it bears
        the main window's title, so until then no one window is the main
        one. While it is up, the quality dialog beneath it takes no click."""
        self.walk.main()

    def measure(self):
        """Measure clicked: the dialog measures on the user-interface
        thread, so the next click waits for it; the result shows the
        measure, or the same text when it measured the same."""
        before = self.x.signature(self.dialog, *MEASURE_RESULT)
        self.x.click(self.dialog, *MEASURE)
        try:
            wait_for(lambda: self.x.signature(self.dialog, *MEASURE_RESULT) not in (before, None), START,
                     "the line's measure")
        except AssertionError:
            pass

    def apply(self, preset, under_way=False):
        """Preset chosen and applied: the sessions played and closed before.
        Under way, the clicks go to the dialog as it stands, the busy dialog
        of the last reconnection up or not; otherwise a busy dialog that came
        later than awaited is waited out first."""
        if not under_way:
            self.busy_gone()
        before = (self.plays(), self.closed())
        self.x.click(self.dialog, *PRESETS[preset])
        self.x.click(self.dialog, *APPLY)
        self.switches += 1
        return before

    def closed(self):
        return self.peer.count("tunnel_closed", reason="player")

    def reconnection_started(self, before, within=START):
        """Whether the last Apply began a reconnection (its old session
        closed, or a new one played) within `within` seconds: a change
        between presets the base station takes live reconnects nothing, and
        an Apply clicked while the busy dialog of the last reconnection was
        up may come to nothing or reconnect once that one has ended."""
        try:
            return wait_for(lambda: self.closed() > before[1] or self.plays() > before[0], within,
                            "the reconnection of switch %d" % self.switches, pause=0.1)
        except AssertionError:
            return False

    def reconnected(self, before):
        """Waits until the reconnections the Applies so far began, if any,
        have each played a new session and the player says it is connected."""
        within = START
        while self.reconnection_started(before, within):
            wait_for(lambda: self.plays() > before[0] and self.connected(), SLOW,
                     "the end of the reconnection of switch %d" % self.switches, pause=0.5)
            before, within = (self.plays(), self.closed()), SETTLE

    def run(self, plan):
        """The switches of plan (see WALK_PLAN), then the checks."""
        self.open()
        before = None
        for first, preset in plan:
            if before is not None and first != "at once":
                (self.reconnection_started if first == "under way" else self.reconnected)(before)
            if first == "measure":
                self.measure()
            before = self.apply(preset, under_way=first in ("under way", "at once") and before is not None)
        if before is not None:
            self.reconnected(before)
        self.busy_gone()
        self.walk.shot("quality-switched")
        self.x.click(self.dialog, *CANCEL)
        wait_for(lambda: not self.x.exists(self.dialog), SLOW, "the quality dialog's end")
        self.walk.picture_plays()
        self.walk.test.assertEqual(self.peer.last_video_rate(), PRESET_RATES[plan[-1][1]],
                                   "the last preset applied is the one playing")
        self.walk.test.assertEqual(self.peer.sessions_closed_without_teardown(), [],
                                   "sessions closed without TEARDOWN")
