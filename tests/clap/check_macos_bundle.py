#!/usr/bin/python3
"""Checks the built macOS CLAP bundle from its files: what the bundle holds,
its property list, and its universal executable and each of its slices
(tests/support/macos_image_checks.py): the one export clap_entry, a data
object.

Usage: check_macos_bundle.py CONFIG.json
CONFIG names the bundle, the import list, the LLVM tools and what the
product description says (written by the build, see CMakeLists.txt).
Needs Debian's python3-macholib.
"""
import os
import plistlib
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import macos_image_checks  # noqa: E402
from macos_image_checks import Arm64Slice, UniversalFile, X86_64Slice  # noqa: E402,F401

config = {}


class Bundle(unittest.TestCase):
    def test_holds_the_property_list_and_the_executable(self):
        found = sorted(os.path.relpath(os.path.join(directory, name), config["bundle"])
                       for directory, _, names in os.walk(config["bundle"]) for name in names)
        self.assertEqual(found, ["Contents/Info.plist", f"Contents/MacOS/{config['executable']}"])

    def test_property_list_describes_the_bundle(self):
        with open(os.path.join(config["bundle"], "Contents", "Info.plist"), "rb") as f:
            plist = plistlib.load(f)
        self.assertEqual(plist["CFBundleExecutable"], config["executable"])
        self.assertEqual(plist["CFBundleIdentifier"], config["identifier"])
        self.assertNotEqual(plist["CFBundleIdentifier"], config["au_identifier"],
                            "two bundles of one Mac need identifiers of their own")
        self.assertEqual(plist["CFBundleName"], config["name"])
        self.assertEqual(plist["CFBundlePackageType"], "BNDL")
        self.assertEqual(plist["CFBundleShortVersionString"], config["version"])
        self.assertEqual(plist["CFBundleVersion"], config["version"])


if __name__ == "__main__":
    config = macos_image_checks.configure_for_bundle(sys.argv[1], "_clap_entry", "data")
    unittest.main(argv=sys.argv[:1], verbosity=2)
