#!/usr/bin/env python3
"""The bundle's property list against what the built component says of itself.

Usage: check_property_list.py INFO_PLIST AUHOST COMPONENT

The list is generated at configure time and the component answers from its
compiled code; a host trusts the list to find the component and then asks the
component, so the two must tell the same story: codes, name, version.
"""
import os
import plistlib
import re
import subprocess
import sys


def main(plist_path, auhost, component):
    with open(plist_path, "rb") as f:
        plist = plistlib.load(f)
    info = subprocess.run([auhost, "info", component], check=True, capture_output=True, text=True).stdout
    codes = re.search(r'^component +(\S{4}) (\S{4}) (\S{4}) +"([^"]*)"$', info, re.M)
    version = re.search(r"^version +(\d+\.\d+\.\d+) \((\d+)\)$", info, re.M)
    if not codes or not version:
        return [f"auhost info printed no component or version line:\n{info}"]

    problems = []

    def expect(what, listed, told):
        if listed != told:
            problems.append(f"{what}: the property list says {listed!r}, the component {told!r}")

    executable = os.path.splitext(os.path.basename(component))[0]
    expect("executable", plist.get("CFBundleExecutable"), executable)
    expect("short version", plist.get("CFBundleShortVersionString"), version.group(1))
    expect("bundle version", plist.get("CFBundleVersion"), version.group(1))
    entries = plist.get("AudioComponents", [])
    if len(entries) != 1:
        problems.append(f"expected one AudioComponents entry, found {len(entries)}")
    else:
        entry = entries[0]
        expect("type", entry.get("type"), codes.group(1))
        expect("subtype", entry.get("subtype"), codes.group(2))
        expect("manufacturer", entry.get("manufacturer"), codes.group(3))
        expect("name", entry.get("name"), codes.group(4))
        expect("version", entry.get("version"), int(version.group(2)))
    return problems


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    found = main(*sys.argv[1:])
    for problem in found:
        print(problem)
    sys.exit(1 if found else 0)
