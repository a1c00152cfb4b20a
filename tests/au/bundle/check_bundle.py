#!/usr/bin/python3
"""Checks the built macOS bundle from its files: the universal executable
and each of its slices (tests/support/macos_image_checks.py), the property
list, PkgInfo and the registration resource.

Usage: check_bundle.py CONFIG.json
CONFIG names the bundle, the list of imported symbols, the LLVM tools and
what the product description says (written by the build, see CMakeLists.txt).
Needs Debian's python3-macholib.
"""
import os
import plistlib
import re
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import macos_image_checks  # noqa: E402
from macos_image_checks import Arm64Slice, UniversalFile, X86_64Slice  # noqa: E402,F401

from resource_file import ResourceError, pascal_string, read_resources  # noqa: E402

config = {}


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


class PropertyList(unittest.TestCase):
    def test_property_list_describes_the_bundle(self):
        with open(os.path.join(config["bundle"], "Contents", "Info.plist"), "rb") as f:
            plist = plistlib.load(f)
        self.assertEqual(plist["CFBundleExecutable"], config["executable"])
        self.assertEqual(plist["CFBundleIdentifier"], config["identifier"])
        self.assertEqual(plist["CFBundlePackageType"], "BNDL")
        self.assertEqual(plist["CFBundleSignature"], "????")
        self.assertEqual(plist["CFBundleShortVersionString"], config["version"])
        self.assertEqual(plist["CFBundleVersion"], config["version"])
        # Such an entry would ask for a factory function, which the image
        # does not export; the registration resource names the entry.
        self.assertNotIn("AudioComponents", plist)
        self.assertTrue(os.path.isfile(os.path.join(config["bundle"], "Contents", "MacOS", plist["CFBundleExecutable"])))

    def test_pkginfo_is_bundle_of_unknown_creator(self):
        with open(os.path.join(config["bundle"], "Contents", "PkgInfo"), "rb") as f:
            self.assertEqual(f.read(), b"BNDL????")


class RegistrationResource(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        path = os.path.join(config["bundle"], "Contents", "Resources", config["executable"] + ".rsrc")
        with open(path, "rb") as f:
            cls.data = f.read()
        cls.resources = read_resources(cls.data)

    def test_holds_the_four_resources(self):
        self.assertEqual(sorted(self.resources), [("STR ", 1000), ("STR ", 1001), ("dlle", 1000), ("thng", 1000)])
        self.assertEqual(struct.unpack_from(">I", self.data, 0)[0], 256, "data area after the 256-byte header")

    def test_thng_fields(self):
        thng = self.resources[("thng", 1000)]
        self.assertEqual(len(thng), 58 + 12 * 2)
        self.assertEqual(thng[0:12].decode(), config["type"] + config["subtype"] + config["manufacturer"])
        self.assertEqual(struct.unpack_from(">II", thng, 12), (0, 0), "component flags and mask")
        self.assertEqual(thng[20:26], b"\0" * 6, "no code resource outside the platform list")
        self.assertEqual((thng[26:30], struct.unpack_from(">h", thng, 30)[0]), (b"STR ", 1000))
        self.assertEqual((thng[32:36], struct.unpack_from(">h", thng, 36)[0]), (b"STR ", 1001))
        self.assertEqual(thng[38:44], b"\0" * 6, "no icon")
        self.assertEqual(struct.unpack_from(">I", thng, 44)[0], config["component_version"])
        self.assertEqual(struct.unpack_from(">I", thng, 48)[0], 0x9, "multiple platforms, auto version")
        self.assertEqual(struct.unpack_from(">h", thng, 52)[0], 0, "icon family")
        self.assertEqual(struct.unpack_from(">I", thng, 54)[0], 2, "two platforms")
        # One entry per slice of the executable, both naming the entry's
        # code resource: x86-64 (8) and arm64 (9) native entry points.
        platforms = [struct.unpack_from(">I4shh", thng, 58 + 12 * i) for i in range(2)]
        self.assertEqual(platforms, [(0x10000000, b"dlle", 1000, 8), (0x10000000, b"dlle", 1000, 9)])

    def test_entry_and_strings(self):
        self.assertEqual(self.resources[("dlle", 1000)], config["entry"].encode() + b"\0")
        self.assertEqual(pascal_string(self.resources[("STR ", 1000)]), config["name"])
        self.assertEqual(pascal_string(self.resources[("STR ", 1001)]), config["description"])

    def test_the_entry_named_is_the_one_exported(self):
        image = os.path.join(config["bundle"], "Contents", "MacOS", config["executable"])
        named = self.resources[("dlle", 1000)].rstrip(b"\0").decode()
        for arch in ("x86_64", "arm64"):
            exported = run(config["nm"], f"--arch={arch}", "--extern-only", "--defined-only", "--just-symbol-name",
                           image).split()
            self.assertEqual(["_" + named], exported, arch)

    def test_registration_tells_what_the_linux_component_answers(self):
        if not config.get("auhost"):
            self.skipTest("no Linux host given")
        info = run(config["auhost"], "info", config["linux_component"])
        codes = re.search(r'^component +(\S{4}) (\S{4}) (\S{4}) +"([^"]*)"$', info, re.M)
        version = re.search(r"^version +\S+ \((\d+)\)$", info, re.M)
        self.assertTrue(codes and version, info)
        thng = self.resources[("thng", 1000)]
        self.assertEqual(thng[0:12].decode(), "".join(codes.group(1, 2, 3)))
        self.assertEqual(pascal_string(self.resources[("STR ", 1000)]), codes.group(4))
        self.assertEqual(struct.unpack_from(">I", thng, 44)[0], int(version.group(1)))


class ResourceReader(unittest.TestCase):
    """The reader refuses damaged files instead of reading past them."""

    def test_refuses_damage(self):
        path = os.path.join(config["bundle"], "Contents", "Resources", config["executable"] + ".rsrc")
        with open(path, "rb") as f:
            good = f.read()
        map_offset = struct.unpack_from(">I", good, 4)[0]

        def patched(offset, fmt, value):
            data = bytearray(good)
            struct.pack_into(fmt, data, offset, value)
            return bytes(data)

        cases = {
            "truncated": good[:-5],
            "map past the end": patched(4, ">I", len(good)),
            "type list offset past the map": patched(map_offset + 24, ">H", 0x7FF0),
            "data offset past the area": patched(map_offset + 28 + 2 + 8 * 3 + 4, ">I", 0x00FFFF00),
            "resource length past the area": patched(256, ">I", 0x10000),
            "overlapping data and map": patched(4, ">I", 256),
        }
        for what, data in cases.items():
            with self.subTest(what):
                with self.assertRaises(ResourceError):
                    read_resources(data)


if __name__ == "__main__":
    config = macos_image_checks.configure_for_bundle(sys.argv[1], "_{entry}", "text")
    unittest.main(argv=sys.argv[:1], verbosity=2)
