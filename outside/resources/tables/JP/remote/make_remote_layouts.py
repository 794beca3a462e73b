#!/usr/bin/env python3
"""Writes the layout rows of the remote kinds.

  make_remote_layouts.py [--check]

Reads the region's remote tables beside this script (remote_kinds.json,
remote_commands.json, remote_keys.json, remote_layouts.json), places each
kind's blocks on its pages and writes the button and label rows as C++ to
src/remote/data/rcn_layout_rows.inc, which the layout tables include. With
--check it writes nothing and fails when that file is not what it would
write. It stops with a message when a layout breaks a rule the remote window
relies on: a row off its page, two keys or a key and a label on top of each
other, more rows than a page holds, or a kind whose keys are not exactly the
commands the kinds table lists for it.
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "..", "..", ".."))
OUTPUT = os.path.join(ROOT, "src", "remote", "data", "rcn_layout_rows.inc")

# The remote window is 209 x 511; its pages lie below the tabs (y 77) and
# end at the footer bar, or at y 502 for a kind without one.
PAGE_LEFT, PAGE_RIGHT = 6, 203
PAGE_TOP, PAGE_BOTTOM = 101, 502
EVERY_PAGE = 5
FOOTER_BITMAP = "20504"
PAGE_CONTROL, EVERY_PAGE_CONTROL = 21529, 21494
MAX_PAGE_ROWS = 20
MAX_KIND_BUTTONS, MAX_KIND_LABELS = 100, 50

GROUP_LABEL_HEIGHT = 12  # a group's title
KEY_LABEL_HEIGHT = 10  # the name above a key that shows a symbol
LABEL_GAP = 2
PAD_COLUMNS, PAD_GAP_X, PAD_GAP_Y = 4, 10, 4
CROSS_GAP_X, CROSS_GAP_Y = 4, 3
ROCKER_GAP, ROCKER_PAIR_GAP = 2, 30
ROW_SPAN = (8, 201)
ROW_GAP_MIN, ROW_GAP_MAX = 2, 20
BLOCK_GAP_MIN, BLOCK_GAP_MAX, FIXED_BLOCK_GAP = 2, 14, 8

CROSS_KEYS = [("CURSOR_UP", 1, 0), ("CURSOR_LEFT", 0, 1), ("ENTER", 1, 1), ("CURSOR_RIGHT", 2, 1),
              ("CURSOR_DOWN", 1, 2)]
COLOUR_KEYS = ["BLUE", "RED", "GREEN", "YELLOW"]
ROCKERS = {"CHANNEL": ("CH_DOWN", "CH_UP"), "VOLUME": ("VOL_DOWN", "VOL_UP")}
ROW_BLOCKS = ("input", "transport", "functions")


def fail(message):
    sys.exit(f"make_remote_layouts.py: {message}")


def load(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return json.load(f)


class Tables:
    def __init__(self):
        self.kinds = {k["kind"]: k for k in load("remote_kinds.json")["kinds"]}
        vocabulary = load("remote_commands.json")
        self.commands = {c["name"]: c for c in vocabulary["commands"]}
        self.groups = {k: v for k, v in vocabulary["labels"].items() if k != "comment"}
        keys = load("remote_keys.json")
        self.pictures = keys["pictures"]
        self.image_family = {}
        self.pressed = {}
        self.sizes = {}
        for family, entry in keys["families"].items():
            self.sizes[family] = tuple(entry["size"])
            for normal, pressed in entry["images"]:
                self.image_family[normal] = family
                self.pressed[normal] = pressed
        layouts = load("remote_layouts.json")
        self.templates = layouts["templates"]
        self.layouts = {int(k): v for k, v in layouts["kinds"].items()}

    def key(self, name):
        """(width, height, normal, pressed, caption, label) of a command's key."""
        command = self.commands.get(name)
        if command is None or "image" not in command:
            fail(f"{name} is no command with a key")
        image = command["image"]
        if image not in self.image_family:
            fail(f"{name}: image {image} is in no key family")
        width, height = self.sizes[self.image_family[image]]
        return width, height, image, self.pressed[image], command.get("caption", -1), command.get("label", -1)

    def expand(self, blocks):
        out = []
        for block in blocks:
            if isinstance(block, str):
                if block not in self.templates:
                    fail(f"no template {block}")
                out += self.expand(self.templates[block])
            else:
                out.append(block)
        return out


class Page:
    """The rows of one page of one kind, placed from the top."""

    def __init__(self, tables, kind, page):
        self.tables = tables
        self.kind = kind
        self.page = page
        self.buttons = []  # (command, x, y, width, height, normal, pressed, caption)
        self.labels = []  # (caption, height, x, y)

    def button(self, name, x, y):
        width, height, normal, pressed, caption, _ = self.tables.key(name)
        self.buttons.append((name, x, y, width, height, normal, pressed, caption))

    def row(self, names, y, span, labels):
        keys = [self.tables.key(n) for n in names]
        left, right = span
        total = sum(k[0] for k in keys)
        gap = 0
        if len(keys) > 1:
            gap = min(ROW_GAP_MAX, (right - left - total) // (len(keys) - 1))
            if gap < ROW_GAP_MIN:
                fail(f"kind {self.kind} page {self.page}: {names} do not fit between x {left} and {right}")
        x = left + (right - left - total - gap * (len(keys) - 1)) // 2
        top = y
        if labels and any(k[5] != -1 for k in keys):
            top = y + KEY_LABEL_HEIGHT + LABEL_GAP
        for name, key in zip(names, keys):
            if labels and key[5] != -1:
                self.labels.append((key[5], KEY_LABEL_HEIGHT, x, y))
            self.button(name, x, top)
            x += key[0] + gap

    def pad(self, names, y):
        width, height = self.tables.key(names[0])[:2]
        columns = min(PAD_COLUMNS, len(names))
        left = PAGE_LEFT + (PAGE_RIGHT - PAGE_LEFT - columns * width - (columns - 1) * PAD_GAP_X) // 2
        for i, name in enumerate(names):
            self.button(name, left + (i % columns) * (width + PAD_GAP_X), y + (i // columns) * (height + PAD_GAP_Y))

    def cross(self, y):
        width, height = self.tables.key("ENTER")[:2]
        left = PAGE_LEFT + (PAGE_RIGHT - PAGE_LEFT - 3 * width - 2 * CROSS_GAP_X) // 2
        for name, column, line in CROSS_KEYS:
            self.button(name, left + column * (width + CROSS_GAP_X), y + line * (height + CROSS_GAP_Y))

    def rockers(self, groups, y):
        width = self.tables.key("CH_UP")[0]
        pair = 2 * width + ROCKER_GAP
        total = len(groups) * pair + (len(groups) - 1) * ROCKER_PAIR_GAP
        x = PAGE_LEFT + (PAGE_RIGHT - PAGE_LEFT - total) // 2
        for group in groups:
            if group not in ROCKERS:
                fail(f"kind {self.kind}: no rocker {group}")
            self.labels.append((self.tables.groups[group], GROUP_LABEL_HEIGHT, x, y))
            minus, plus = ROCKERS[group]
            top = y + GROUP_LABEL_HEIGHT + LABEL_GAP
            self.button(minus, x, top)
            self.button(plus, x + width + ROCKER_GAP, top)
            x += pair + ROCKER_PAIR_GAP

    def height(self, block):
        if "pad" in block:
            height = self.tables.key(block["pad"][0])[1]
            lines = -(-len(block["pad"]) // PAD_COLUMNS)
            return lines * height + (lines - 1) * PAD_GAP_Y
        if "cross" in block:
            return 3 * self.tables.key("ENTER")[1] + 2 * CROSS_GAP_Y
        if "rockers" in block:
            return GROUP_LABEL_HEIGHT + LABEL_GAP + self.tables.key("CH_UP")[1]
        keys = [self.tables.key(n) for n in self.names(block)]
        height = max(k[1] for k in keys)
        if block.get("labels", True) and any(k[5] != -1 for k in keys):
            height += KEY_LABEL_HEIGHT + LABEL_GAP
        return height

    @staticmethod
    def names(block):
        if "colours" in block:
            return COLOUR_KEYS
        for kind in ROW_BLOCKS:
            if kind in block:
                return block[kind]
        fail(f"unknown block {block}")

    def place(self, block, y):
        if "pad" in block:
            self.pad(block["pad"], y)
        elif "cross" in block:
            self.cross(y)
        elif "rockers" in block:
            self.rockers(block["rockers"], y)
        else:
            self.row(self.names(block), y, block.get("span", ROW_SPAN), block.get("labels", True))

    def lay_out(self, blocks, top, bottom):
        heights = [self.height(b) for b in blocks]
        if any("at" in b for b in blocks):
            y = top
            for block, height in zip(blocks, heights):
                start = block.get("at", y + FIXED_BLOCK_GAP)
                if start < y:
                    fail(f"kind {self.kind} page {self.page}: a block at y {start} overlaps the one above")
                self.place(block, start)
                y = start + height
        else:
            gap = min(BLOCK_GAP_MAX, (bottom - top - sum(heights)) // (len(blocks) + 1))
            if gap < BLOCK_GAP_MIN:
                fail(f"kind {self.kind} page {self.page}: the blocks are {sum(heights)} pixels high, "
                     f"the page {bottom - top}")
            y = top + gap
            for block, height in zip(blocks, heights):
                self.place(block, y)
                y += height + gap
            y -= gap
        if y > bottom:
            fail(f"kind {self.kind} page {self.page}: the rows run to y {y}, below {bottom}")


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check_page(tables, page, fixed_labels):
    """Keys and labels of a page (with those of every page) never overlap."""
    boxes = [(b[1], b[2], b[1] + b[3], b[2] + b[4], b[0]) for b in page.buttons]
    for x, y, picture in fixed_labels:
        width, height = tables.pictures[str(picture)]
        boxes.append((x, y, x + width, y + height, f"picture {picture}"))
    # A label is drawn from its x rightwards: it may take the room up to the
    # next label on its line, or to the page's edge.
    for caption, height, x, y in page.labels:
        right = min([lx for _, _, lx, ly in page.labels if ly == y and lx > x] + [PAGE_RIGHT])
        boxes.append((x, y, right, y + height, f"label {caption}"))
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            if overlap(a, b):
                fail(f"kind {page.kind} page {page.page}: {a[4]} and {b[4]} overlap")


def kind_rows(tables, kind, layout, fixed_labels):
    row = tables.kinds[kind]
    footer = row["footer"]
    footer_height = tables.pictures[FOOTER_BITMAP][1]
    pages = {}
    for page_key, blocks in layout.items():
        page = int(page_key)
        if page == EVERY_PAGE:
            if footer == -1:
                fail(f"kind {kind} has no footer and so no rows on every page")
            top, bottom = footer + footer_height, PAGE_BOTTOM
        elif (row["tabs"] == 0 and page == 0) or 1 <= page <= row["tabs"]:
            top, bottom = PAGE_TOP, footer if footer != -1 else PAGE_BOTTOM
        else:
            fail(f"kind {kind} has {row['tabs']} tabs and no page {page}")
        placed = Page(tables, kind, page)
        placed.lay_out(tables.expand(blocks), top, bottom)
        if len(placed.buttons) > MAX_PAGE_ROWS:
            fail(f"kind {kind} page {page} has {len(placed.buttons)} buttons")
        pages[page] = placed
    for page, placed in pages.items():
        shown = [placed] if page == EVERY_PAGE else [placed, pages.get(EVERY_PAGE)]
        merged = Page(tables, kind, page)
        for p in shown:
            if p is not None:
                merged.buttons += p.buttons
                merged.labels += p.labels
        check_page(tables, merged, fixed_labels)
    return pages


def check_commands(tables, kind, pages):
    row = tables.kinds[kind]
    laid = [b[0] for p in pages.values() for b in p.buttons]
    if len(set(laid)) != len(laid):
        fail(f"kind {kind} lays out a command twice")
    laid = set(laid) | set(tables.layouts.get(kind, {}).get("function_row", []))
    if row["power"] == 1:
        laid.add("POWER")
    listed = set(row.get("commands", []))
    if laid != listed:
        fail(f"kind {kind}: laid out but not listed {sorted(laid - listed)}, listed but not laid out {sorted(listed - laid)}")


def generate(tables):
    fixed = {11: [(26, 286, 20575), (167, 286, 20597), (26, 325, 20604), (167, 325, 20590)]}
    buttons, labels = [], []
    for kind in sorted(tables.layouts):
        layout = {k: v for k, v in tables.layouts[kind].items() if k != "function_row"}
        pages = kind_rows(tables, kind, layout, fixed.get(kind, []))
        check_commands(tables, kind, pages)
        kind_buttons = kind_labels = 0
        for page in sorted(pages):
            base = EVERY_PAGE_CONTROL if page == EVERY_PAGE else PAGE_CONTROL
            for i, (name, x, y, _, _, normal, pressed, caption) in enumerate(pages[page].buttons):
                command = tables.commands[name]["id"]
                buttons.append(f"{{{kind}, {page}, {base + i}, {command}, {x}, {y}, {normal}, {pressed}, {caption}}},")
                kind_buttons += 1
            for caption, height, x, y in pages[page].labels:
                labels.append(f"{{{kind}, {page}, {caption}, {height}, -1, {x}, {y}}},")
                kind_labels += 1
        if kind_buttons > MAX_KIND_BUTTONS or kind_labels + len(fixed.get(kind, [])) > MAX_KIND_LABELS:
            fail(f"kind {kind} has more rows than the remote window holds")
    for kind, row in tables.kinds.items():
        if "commands" in row and kind != 1 and kind not in tables.layouts:
            fail(f"kind {kind} lists commands but has no layout")
    indent = "    "
    return ("// Made by outside/resources/tables/JP/remote/make_remote_layouts.py from the\n"
            "// region's remote tables beside it; not to be edited. The layout tables\n"
            "// include it twice: for their button rows with TLX_RCN_BUTTON_ROWS defined,\n"
            "// for their label rows with TLX_RCN_LABEL_ROWS.\n"
            "// clang-format off\n"
            "#if defined(TLX_RCN_BUTTON_ROWS)\n" + "".join(f"{indent}{r}\n" for r in buttons) +
            "#elif defined(TLX_RCN_LABEL_ROWS)\n" + "".join(f"{indent}{r}\n" for r in labels) +
            "#endif\n"
            "// clang-format on\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    text = generate(Tables())
    if args.check:
        with open(OUTPUT, encoding="utf-8") as f:
            if f.read() != text:
                fail(f"{OUTPUT} is not what the remote tables make: run this script")
        return
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
