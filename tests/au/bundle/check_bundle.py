#!/usr/bin/python3
"""Checks the built macOS bundle from its files: the Mach-O image, the
property list, PkgInfo and the registration resource.

Usage: check_bundle.py CONFIG.json
CONFIG names the bundle, the list of imported symbols, the LLVM tools and
what the product description says (written by the build, see CMakeLists.txt).
Needs Debian's python3-macholib.
"""
import hashlib
import json
import os
import plistlib
import re
import struct
import subprocess
import sys
import unittest

import macholib.mach_o as mach_o
from macholib.MachO import MachO

from resource_file import ResourceError, pascal_string, read_resources

config = {}

kCpuTypeX86_64 = 0x01000007  # x86 with the 64-bit ABI flag
kCpuSubtypeX86_64All = 3


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def read_import_list(path):
    """{install name: set of symbols}, from the checked-in list."""
    libraries = {}
    current = None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("library "):
                current = libraries.setdefault(line.split(" ", 1)[1], set())
            else:
                current.add(line)
    return libraries


def short_name(install_name):
    """The library name the LLVM tools print for an install name."""
    leaf = os.path.basename(install_name)
    return leaf.split(".")[0]


class Image(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.path = os.path.join(config["bundle"], "Contents", "MacOS", config["executable"])
        cls.header = MachO(cls.path).headers[0]
        cls.commands = [(load.cmd, command, data) for load, command, data in cls.header.commands]

    def load_dylibs(self):
        return [data.rstrip(b"\0").decode() for cmd, _, data in self.commands if cmd == mach_o.LC_LOAD_DYLIB]

    def test_header_is_an_x86_64_bundle(self):
        header = self.header.header
        self.assertEqual(header.magic, mach_o.MH_MAGIC_64)
        self.assertEqual(header.cputype, kCpuTypeX86_64)
        self.assertEqual(header.cpusubtype & 0xFFFFFF, kCpuSubtypeX86_64All)
        self.assertEqual(header.filetype, mach_o.MH_BUNDLE)
        for flag in (mach_o.MH_NOUNDEFS, mach_o.MH_DYLDLINK, mach_o.MH_TWOLEVEL):
            self.assertTrue(header.flags & flag, f"flag {flag:#x} missing from {header.flags:#x}")
        self.assertEqual(len(MachO(self.path).headers), 1, "one architecture, not a universal file")

    def test_exports_exactly_the_entry(self):
        trie = run(config["objdump"], "--macho", "--exports-trie", self.path)
        exported = re.findall(r"^0x[0-9A-Fa-f]+\s+(\S+)", trie, re.M)
        self.assertEqual(exported, ["_" + config["entry"]])
        # The symbol table agrees: one defined external symbol.
        defined = run(config["nm"], "--extern-only", "--defined-only", "--just-symbol-name", self.path).split()
        self.assertEqual(defined, ["_" + config["entry"]])

    def test_imports_only_listed_system_libraries(self):
        listed = read_import_list(config["imports"])
        for name in self.load_dylibs():
            self.assertTrue(name == "/usr/lib/libSystem.B.dylib" or name.startswith("/System/Library/Frameworks/"),
                            f"{name} is not a system library")
            self.assertIn(name, listed, f"{name} is not in the import list")
        kinds = {cmd for cmd, _, _ in self.commands}
        for weak_or_reexport in (mach_o.LC_LOAD_WEAK_DYLIB, mach_o.LC_REEXPORT_DYLIB, mach_o.LC_LOAD_UPWARD_DYLIB,
                                 mach_o.LC_RPATH):
            self.assertNotIn(weak_or_reexport, kinds)

    def test_every_imported_symbol_is_listed_under_its_library(self):
        listed = read_import_list(config["imports"])
        by_short_name = {short_name(name): symbols for name, symbols in listed.items() if name in self.load_dylibs()}
        binds = run(config["objdump"], "--macho", "--bind", "--lazy-bind", "--weak-bind", self.path)
        imported = set()
        for line in binds.splitlines():
            # segment section address type addend dylib symbol  (lazy binds have no type or addend)
            fields = line.split()
            if len(fields) >= 5 and fields[2].startswith("0x"):
                library, symbol = fields[-2], fields[-1]
                imported.add((library, symbol))
        self.assertGreater(len(imported), 0)
        for library, symbol in sorted(imported):
            self.assertIn(library, by_short_name, f"{symbol} comes from {library}, not a listed library")
            self.assertIn(symbol, by_short_name[library], f"{symbol} from {library} is not in the import list")
        # The undefined symbols of the table are exactly the bound ones.
        undefined = set(run(config["nm"], "--undefined-only", "--just-symbol-name", self.path).split())
        self.assertEqual(undefined, {symbol for _, symbol in imported})
        # And the list names nothing the image does not import: it is the
        # image's own, not a wish list.
        listed_pairs = {(library, symbol) for library, symbols in by_short_name.items() for symbol in symbols}
        self.assertEqual(listed_pairs - imported, set(), "listed but not imported")

    def test_build_version_is_macos_at_the_minimum(self):
        versions = [command for cmd, command, _ in self.commands if cmd == mach_o.LC_BUILD_VERSION]
        self.assertEqual(len(versions), 1)
        self.assertEqual(versions[0].platform, mach_o.PLATFORM_MACOS)
        major, minor = (int(part) for part in config["minimum_macos"].split("."))
        self.assertEqual(versions[0].minos, (major << 16) | (minor << 8))
        kinds = {cmd for cmd, _, _ in self.commands}
        self.assertNotIn(mach_o.LC_VERSION_MIN_MACOSX, kinds)

    def test_signed_ad_hoc(self):
        signatures = [command for cmd, command, _ in self.commands if cmd == mach_o.LC_CODE_SIGNATURE]
        self.assertEqual(len(signatures), 1)
        with open(self.path, "rb") as f:
            f.seek(signatures[0].dataoff)
            blob = f.read(signatures[0].datasize)
        # An embedded signature super blob holding a code directory.
        magic, length, count = struct.unpack_from(">III", blob, 0)
        self.assertEqual(magic, 0xFADE0CC0)
        self.assertLessEqual(length, len(blob))
        slots = [struct.unpack_from(">II", blob, 12 + 8 * i) for i in range(count)]
        directories = [offset for kind, offset in slots if kind == 0]
        self.assertEqual(len(directories), 1)
        (directory_magic,) = struct.unpack_from(">I", blob, directories[0])
        self.assertEqual(directory_magic, 0xFADE0C02)
        # Ad hoc: no certificate blob (slot 0x10000) beside the directory.
        self.assertNotIn(0x10000, [kind for kind, _ in slots])
        # The directory's page hashes match the file as it is: nothing has
        # changed the image since the linker signed it.
        directory = blob[directories[0]:]
        hash_offset, ident_offset, special_slots, code_slots, code_limit = struct.unpack_from(">IIIII", directory, 16)
        hash_size, hash_type, _, page_shift = struct.unpack_from(">BBBB", directory, 36)
        self.assertEqual((hash_size, hash_type), (32, 2), "SHA-256 page hashes")
        identifier = directory[ident_offset:directory.index(b"\0", ident_offset)].decode()
        self.assertEqual(identifier, config["executable"])
        with open(self.path, "rb") as f:
            signed = f.read(code_limit)
        self.assertEqual(code_limit, signatures[0].dataoff, "every byte before the signature is covered")
        page = 1 << page_shift
        self.assertEqual(code_slots, (code_limit + page - 1) // page)
        for index in range(code_slots):
            expected = directory[hash_offset + 32 * index:hash_offset + 32 * (index + 1)]
            self.assertEqual(hashlib.sha256(signed[index * page:(index + 1) * page]).digest(), expected,
                             f"page {index} does not match its signed hash")

    def test_every_function_has_a_dwarf_unwind_entry(self):
        starts = [int(line.split()[0], 16) for line in
                  run(config["objdump"], "--macho", "--function-starts", self.path).splitlines()[1:] if line.strip()]
        self.assertGreater(len(starts), 100)
        frames = run(config["dwarfdump"], "--eh-frame", self.path)
        ranges = sorted((int(a, 16), int(b, 16)) for a, b in re.findall(r"FDE cie=\S+ pc=([0-9a-f]+)\.\.\.([0-9a-f]+)",
                                                                           frames))
        missing = [hex(start) for start in starts if not any(a <= start < b for a, b in ranges)]
        self.assertEqual(missing, [], "functions without an FDE in __eh_frame")

    def test_no_thread_local_storage(self):
        # The Linux loader has no thread-local support; a thread_local added
        # to the code must be noticed here.
        sections = run(config["objdump"], "--macho", "--section-headers", self.path)
        self.assertNotIn("__thread_vars", sections)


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
        self.assertEqual(len(thng), 70)
        self.assertEqual(thng[0:12].decode(), config["type"] + config["subtype"] + config["manufacturer"])
        self.assertEqual(struct.unpack_from(">II", thng, 12), (0, 0), "component flags and mask")
        self.assertEqual(thng[20:26], b"\0" * 6, "no code resource outside the platform list")
        self.assertEqual((thng[26:30], struct.unpack_from(">h", thng, 30)[0]), (b"STR ", 1000))
        self.assertEqual((thng[32:36], struct.unpack_from(">h", thng, 36)[0]), (b"STR ", 1001))
        self.assertEqual(thng[38:44], b"\0" * 6, "no icon")
        self.assertEqual(struct.unpack_from(">I", thng, 44)[0], config["component_version"])
        self.assertEqual(struct.unpack_from(">I", thng, 48)[0], 0x9, "multiple platforms, auto version")
        self.assertEqual(struct.unpack_from(">h", thng, 52)[0], 0, "icon family")
        self.assertEqual(struct.unpack_from(">I", thng, 54)[0], 1, "one platform")
        flags, code_type, code_id, platform = struct.unpack_from(">I4shh", thng, 58)
        self.assertEqual(flags, 0x10000000)
        self.assertEqual((code_type, code_id), (b"dlle", 1000))
        self.assertEqual(platform, 8, "x86-64 native entry point")

    def test_entry_and_strings(self):
        self.assertEqual(self.resources[("dlle", 1000)], config["entry"].encode() + b"\0")
        self.assertEqual(pascal_string(self.resources[("STR ", 1000)]), config["name"])
        self.assertEqual(pascal_string(self.resources[("STR ", 1001)]), config["description"])

    def test_the_entry_named_is_the_one_exported(self):
        image = os.path.join(config["bundle"], "Contents", "MacOS", config["executable"])
        named = self.resources[("dlle", 1000)].rstrip(b"\0").decode()
        exported = run(config["nm"], "--extern-only", "--defined-only", "--just-symbol-name", image).split()
        self.assertEqual(["_" + named], exported)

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
    with open(sys.argv[1]) as f:
        config = json.load(f)
    unittest.main(argv=sys.argv[:1], verbosity=2)
