#!/usr/bin/env python3
"""The bundle's property list against what the built component says of itself.

Usage: check_property_list.py INFO_PLIST AUHOST COMPONENT

The list is generated at configure time and the component answers from its
compiled code; a host trusts the list to find the component and then asks the
component, so the two must tell the same story: executable and version.
"""
import os
import plistlib
import re
import subprocess
import sys


def main(plist_path, auhost, component):
    with open(plist_path, "rb") as f:
        plist = plistlib.load(f)
    # The host's command, its words joined by | (an emulator's, for a cross build).
    info = subprocess.run([*auhost.split("|"), "info", component], check=True, capture_output=True,
                          text=True).stdout
    version = re.search(r"^version +(\d+\.\d+\.\d+) \((\d+)\)$", info, re.M)
    if not version:
        return [f"auhost info printed no version line:\n{info}"]

    problems = []

    def expect(what, listed, told):
        if listed != told:
            problems.append(f"{what}: the property list says {listed!r}, the component {told!r}")

    executable = os.path.splitext(os.path.basename(component))[0]
    expect("executable", plist.get("CFBundleExecutable"), executable)
    expect("short version", plist.get("CFBundleShortVersionString"), version.group(1))
    expect("bundle version", plist.get("CFBundleVersion"), version.group(1))
    # The codes and name reach hosts through the registration resource
    # (tests/au/bundle), not through the list.
    if "AudioComponents" in plist:
        problems.append("the property list has an AudioComponents entry, which asks for a factory function")
    return problems


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    found = main(*sys.argv[1:])
    for problem in found:
        print(problem)
    sys.exit(1 if found else 0)
