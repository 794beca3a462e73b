#!/usr/bin/env python3
"""Writes the texts of the region's preset remote database, and of the tests'
fixture database.

  make_remote_database.py [--check]

From the tables beside this script (remote_database.json for the fixed
entries, remote_kinds.json for the user's slots, remote_commands.json) and the
region's strings (the tables' markers, separator and modes, the kinds' device
texts), writes the four tables of type TLXPC_RCN_SET_FILE as UTF-8 text below
../scrambled/, the makers and models once per language. From
tests/support/region_fixture/fixture.json it writes the fixture database below
that folder's scrambled/: the same entries first, then the fixture's makers
with their made-up codes. The build packs both with rcnpack. With --check it
writes nothing and fails when a file is not what it would write.

It also checks that the region's neutral strings give every command and kind
the name the tables give it.
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "..", "..", ".."))
STRINGS = os.path.join(ROOT, "outside", "resources", "region", "JP", "strings")
SHIPPED = os.path.join(HERE, "..", "scrambled", "TLXPC_RCN_SET_FILE")
FIXTURE = os.path.join(ROOT, "tests", "support", "region_fixture")

MAKERS, CODES, RAW_CODES, KIND_PAIRS = 20862, 20863, 20864, 21128
SECTION, SEPARATOR, COMMENT, MODEL, FORMAT = 21081, 21084, 21074, 21083, 21082
FORMAT_MODE, HEX_MODE = 21078, 21346
COMBINATION_KIND = 0


def fail(message):
    sys.exit(f"make_remote_database.py: {message}")


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


class Region:
    def __init__(self):
        self.fixed = load(os.path.join(HERE, "remote_database.json"))
        self.kinds = load(os.path.join(HERE, "remote_kinds.json"))["kinds"]
        self.commands = load(os.path.join(HERE, "remote_commands.json"))["commands"]
        self.strings = {lang: load(os.path.join(STRINGS, f"{lang}.json")) for lang in ["0"] + self.fixed["languages"]}
        neutral = self.strings["0"]
        for entry in self.commands + self.kinds:
            if neutral.get(str(entry["nameId"] if "nameId" in entry else entry["id"])) != entry["name"]:
                fail(f"strings/0.json does not give {entry['name']} its name")
        self.text = lambda id: neutral[str(id)]
        self.kind_name = {k["kind"]: k["name"] for k in self.kinds}

    def line(self, *fields):
        return self.text(SEPARATOR).join(str(f) for f in fields)

    def comment(self, text):
        return self.text(COMMENT) + " " + text

    def slots(self, lang):
        """The custom maker's models: (name, kind name, number), one per kind
        with a layout (a command list), numbered from 1 in kind order."""
        slots = []
        seen = {}
        for kind in self.kinds:
            if "commands" not in kind:
                continue
            device = self.strings[lang][str(kind["deviceId"])]
            seen[device] = seen.get(device, 0) + 1
            name = device if seen[device] == 1 else f"{device} {seen[device]}"
            slots.append((name, kind["name"], len(slots) + 1))
        return slots

    def makers_lines(self, lang):
        section = self.text(SECTION)
        lines = [self.comment("Makers and their models. The first maker stands for no equipment."),
                 section + self.line("", self.fixed["no_equipment"][lang], 0),
                 section + self.line("", self.fixed["custom_maker_name"][lang], self.fixed["custom_maker"])]
        lines += [self.line(*slot) for slot in self.slots(lang)]
        return lines

    def raw_lines(self):
        block = self.fixed["raw_block"]
        slot = [s for s in self.slots(self.fixed["languages"][0]) if s[1] == self.kind_name[block["slot_kind"]]]
        if not slot:
            fail("the raw block's kind has no slot")
        labels = block["labels"]
        lines = [block["title"],
                 self.line(block["id"], self.fixed["custom_maker"], slot[0][2], block["value"], len(labels))]
        lines += [self.line(command, n, text) for n, (command, text) in enumerate(labels.items(), start=1)]
        return lines

    def tables(self):
        """{relative path: lines} of the shipped database."""
        out = {f"{lang}/{MAKERS}.txt": self.makers_lines(lang) for lang in self.fixed["languages"]}
        out[f"{CODES}.txt"] = [self.comment(self.fixed["codes_comment"])]
        out[f"{KIND_PAIRS}.txt"] = [self.comment(self.fixed["kind_pairs_comment"])]
        out[f"{RAW_CODES}.txt"] = self.raw_lines()
        return out

    def fixture_tables(self, fixture):
        """The shipped tables with the fixture's makers after their entries."""
        out = self.tables()
        section, model, fmt = self.text(SECTION), self.text(MODEL), self.text(FORMAT)
        makers, codes, pairs = [], [], []
        number = 0
        bytes_of = {}  # (maker, set, command) -> the hex text of its first code
        for maker in fixture["makers"]:
            makers.append(section + self.line("", maker["name"], maker["id"]))
            codes.append(section + self.line("", maker["id"]))
            custom = int(maker["custom"], 16)
            sets = {s["number"]: s for s in maker["sets"]}
            for code_set in maker["sets"]:
                if code_set.get("model", True):
                    makers.append(self.line(code_set["name"], code_set["kind"], code_set["number"]))
                if code_set.get("hex"):
                    codes.append(model + self.line("", code_set["number"]))
                else:
                    codes.append(fmt + self.line("", code_set["format"]))
                    codes.append(model + self.line("", code_set["number"], maker["custom"]))
                for command in code_set["codes"]:
                    number += 1
                    if code_set.get("hex"):
                        same = code_set.get("same_as", {}).get(command)
                        text = bytes_of[tuple(same)] if same else f"E5{number:04X}3C"
                        codes.append(self.line(command, self.text(HEX_MODE), text))
                    else:
                        format_id = int(code_set["format"], 16)
                        code = bytes([format_id, custom & 0xFF, custom >> 8, number & 0xFF, number >> 8])
                        bytes_of.setdefault((maker["id"], code_set["number"], command), code.hex().upper())
                        codes.append(self.line(command, self.text(FORMAT_MODE), f"{number:04X}"))
            for combination in maker.get("combinations", []):
                parts = []
                for n in combination["sets"]:
                    parts += [sets[n]["name"], sets[n]["kind"], n]
                # A combination's own number is its line in the table.
                line_number = len(out[f"{self.fixed['languages'][0]}/{MAKERS}.txt"]) + len(makers) + 1
                makers.append(self.line(combination["name"], self.kind_name[COMBINATION_KIND], line_number, *parts))
                pairs.append(self.line(sets[combination["sets"][0]]["kind"], sets[combination["sets"][1]]["kind"],
                                       combination["text"]))
        for lang in self.fixed["languages"]:
            out[f"{lang}/{MAKERS}.txt"] = out[f"{lang}/{MAKERS}.txt"] + makers
        out[f"{CODES}.txt"] += codes
        out[f"{KIND_PAIRS}.txt"] += pairs
        return out


def write(folder, tables, check):
    for path, lines in sorted(tables.items()):
        target = os.path.join(folder, path)
        text = "\n".join(lines) + "\n"
        if check:
            try:
                with open(target, encoding="utf-8") as f:
                    current = f.read()
            except OSError:
                current = None
            if current != text:
                fail(f"{target} is not what the remote tables make: run this script")
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    region = Region()
    write(SHIPPED, region.tables(), args.check)
    fixture = load(os.path.join(FIXTURE, "fixture.json"))
    write(os.path.join(FIXTURE, "scrambled", "TLXPC_RCN_SET_FILE"), region.fixture_tables(fixture), args.check)


if __name__ == "__main__":
    main()
