#!/usr/bin/env python3
"""Holds the floors of src/: every #include "..." of a folder may name its own folder or a folder
on a lower floor, never one on its own floor or above, so the include graph between folders has no
arrow running up and no loop.

Each file belongs to the longest folder of FLOORS that holds it (a folder of src/ missing from the
table is itself an error: a new folder is given its floor here). Includes without a "/" (the
standard library, a file beside the includer) are not looked at.

  tools/check_floors.py [SRC]    prints every include out of place and exits 1, or exits 0
  tools/check_floors.py --floors prints the floors, lowest first
  tools/check_floors.py --self-test checks the check on a planted tree
"""
import os
import re
import sys

# Lowest first. Folders on one floor do not include each other.
FLOORS = [
    ["platform"],
    ["shared"],
    ["treebase", "print"],
    # The record-layout engine of the data layers (the ledger's, the register's, the dictionary's).
    ["layout"],
    ["ui"],
    ["shell", "company"],
    # The ledger: its data layer, the posting engine, the interface buffer, then the programs.
    ["ledger/core"],
    ["ledger/posting/numbering"],
    ["ledger/posting/engine"],
    ["ledger/posting/ecriture"],
    ["ledger/buffer"],
    ["ledger/setup"],
    ["ledger/analytic", "ledger/balance"],
    ["ledger/entry", "ledger/budget"],
    ["ledger/lettering", "ledger/journals"],
    ["ledger/consult"],
    ["ledger/interface"],
    ["ledger/yearend", "ledger/letters"],
    ["ledger/app"],
    ["assets"],
    ["system"],
    ["app"],
]

INCLUDE = re.compile(rb'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inc")


def floor_of(path):
    """(folder, floor) of a path relative to src/, or (None, None)."""
    best = (None, None)
    for n, folders in enumerate(FLOORS):
        for folder in folders:
            if path == folder or path.startswith(folder + "/"):
                if best[0] is None or len(folder) > len(best[0]):
                    best = (folder, n)
    return best


def check(src):
    """Lines naming each include out of its floor under src."""
    faults = []
    for top, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            full = os.path.join(top, name)
            rel = os.path.relpath(full, src)
            here, floor = floor_of(rel)
            if here is None:
                faults.append(f"{rel}: its folder has no floor")
                continue
            with open(full, "rb") as f:
                for no, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1).decode("latin-1")
                    if "/" not in target:
                        continue
                    there, tfloor = floor_of(target)
                    if there is None:
                        faults.append(f"{rel}:{no}: {target}: its folder has no floor")
                    elif there == here or tfloor < floor:
                        continue
                    else:
                        where = "beside it" if tfloor == floor else "above it"
                        faults.append(f"{rel}:{no}: {target}: {here} includes {there} {where}")
    return faults


def self_test():
    """The check on a small planted tree: a downward include passes, the others are caught."""
    import tempfile

    files = {
        "platform/a.h": "",
        "ui/b.cpp": '#include "platform/a.h"\n#include <string>\n#include "c.h"\n',
        "platform/c.cpp": '#include "ui/b.h"\n',
        "shell/d.cpp": '  #  include "company/e.h"\n',
        "nowhere/f.cpp": "",
        "ledger/entry/journal/g.cpp": '#include "ledger/buffer/h.h"\n',
        "ledger/buffer/h.cpp": '#include "ledger/posting/numbering/n.h"\n'
        '#include "ledger/entry/journal/g.h"\n',
    }
    with tempfile.TemporaryDirectory() as src:
        for name, text in files.items():
            os.makedirs(os.path.join(src, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(src, name), "w") as f:
                f.write(text)
        faults = check(src)
    expected = [
        "ledger/buffer/h.cpp:2: ledger/entry/journal/g.h: ledger/buffer includes ledger/entry above it",
        "nowhere/f.cpp: its folder has no floor",
        "platform/c.cpp:1: ui/b.h: platform includes ui above it",
        "shell/d.cpp:1: company/e.h: shell includes company beside it",
    ]
    if faults != expected:
        print("self-test failed:", faults)
        return 1
    return 0


def main(argv):
    if "--floors" in argv:
        for n, folders in enumerate(FLOORS):
            print(n, " ".join(folders))
        return 0
    if "--self-test" in argv:
        return self_test()
    args = [a for a in argv[1:] if not a.startswith("--")]
    src = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    faults = check(src)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) out of their floor (see tools/check_floors.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
