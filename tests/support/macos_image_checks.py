"""Checks of a macOS bundle's universal executable, read from the file: the
slice table, and for each slice (x86-64 and arm64) its header, its one
export, its imports and their install names, its build version, its ad hoc
code signature (the page hashes recomputed), its unwind information (a DWARF
entry for every x86-64 function, which the Linux loader's unwinder needs;
compact or DWARF for every arm64 one) and the absence of thread-local
storage.

A bundle check imports this module, sets CONFIG (see image_config, or
configure_for_bundle) and
lets unittest find the classes below. Needs Debian's python3-macholib.
"""
import hashlib
import json
import os
import re
import struct
import subprocess
import unittest

import macholib.mach_o as mach_o
from macholib.MachO import MachO

# The executable being checked, set by the importing check:
#   path, objdump, nm, dwarfdump, imports (the checked-in import list),
#   export (the Mach-O name), export_kind ("text" or "data"),
#   identifier (the code signature's), minimum_macos
CONFIG = {}



def configure_for_bundle(config_path, export, export_kind):
    """Reads a bundle check's CONFIG.json (the bundle, its executable, the
    import list, the LLVM tools, the minimum macOS), sets CONFIG for the
    bundle's executable with its one export (a name in which "{key}" stands
    for the JSON's value of key), and answers what it read."""
    with open(config_path) as f:
        config = json.load(f)
    CONFIG.update({
        "path": os.path.join(config["bundle"], "Contents", "MacOS", config["executable"]),
        "objdump": config["objdump"], "nm": config["nm"], "dwarfdump": config["dwarfdump"],
        "imports": config["imports"], "export": export.format(**config), "export_kind": export_kind,
        "identifier": config["executable"], "minimum_macos": config["minimum_macos"]})
    return config


kUniversalMagic = 0xCAFEBABE
# cputype, cpusubtype (low 24 bits) and the LLVM tools' name of each slice,
# in the order the build joins them.
kSlices = [("x86_64", 0x01000007, 3), ("arm64", 0x0100000C, 0)]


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
    return os.path.basename(install_name).split(".")[0]


def slice_table(data):
    """[(cputype, cpusubtype, offset, size, align)] of a universal file."""
    magic, count = struct.unpack_from(">II", data, 0)
    if magic != kUniversalMagic:
        raise ValueError(f"magic {magic:#x} is not a universal file's")
    return [struct.unpack_from(">iiIII", data, 8 + 20 * i) for i in range(count)]


def imported_symbols(arch):
    """{(library short name, symbol)} bound by one slice."""
    binds = run(CONFIG["objdump"], "--macho", "--arch", arch, "--bind", "--lazy-bind", "--weak-bind", CONFIG["path"])
    imported = set()
    for line in binds.splitlines():
        # segment section address type addend dylib symbol  (lazy binds have no type or addend)
        fields = line.split()
        if len(fields) >= 5 and fields[2].startswith("0x"):
            imported.add((fields[-2], fields[-1]))
    return imported


def universal_problems(data):
    """What is wrong with a universal file's table and slices, as sentences."""
    problems = []
    try:
        table = slice_table(data)
    except (ValueError, struct.error) as error:
        return [str(error)]
    kinds = [(cpu, sub & 0xFFFFFF) for cpu, sub, _, _, _ in table]
    if kinds != [(cpu, sub) for _, cpu, sub in kSlices]:
        problems.append(f"slices {kinds}, not an x86-64 and an arm64 one")
    end = 8 + 20 * len(table)
    for cpu, _, offset, size, align in sorted(table, key=lambda entry: entry[2]):
        if offset < end:
            problems.append(f"slice {cpu:#x} overlaps what comes before it")
        if align < 12 or offset % (1 << align) != 0:
            problems.append(f"slice {cpu:#x} does not start on its alignment (2^{align}, at least a page)")
        end = offset + size
        if end > len(data):
            problems.append(f"slice {cpu:#x} runs past the end of the file")
            continue
        magic, image_cpu = struct.unpack_from("<Ii", data, offset)
        if magic != mach_o.MH_MAGIC_64 or image_cpu != cpu:
            problems.append(f"slice {cpu:#x} holds no 64-bit image of that processor")
    return problems


def signature_problems(data, dataoff, datasize, identifier):
    """What is wrong with a slice's embedded signature (data: the slice's
    bytes; dataoff and datasize from its LC_CODE_SIGNATURE), as sentences.
    Ad hoc means a code directory flagged so and no certificate blob; its
    SHA-256 page hashes must match the slice as it is."""
    blob = data[dataoff:dataoff + datasize]
    magic, length, count = struct.unpack_from(">III", blob, 0)
    if magic != 0xFADE0CC0 or length > len(blob):
        return ["no embedded signature super blob"]
    slots = [struct.unpack_from(">II", blob, 12 + 8 * i) for i in range(count)]
    directories = [offset for kind, offset in slots if kind == 0]
    if len(directories) != 1:
        return [f"{len(directories)} code directories, not one"]
    problems = []
    if 0x10000 in [kind for kind, _ in slots]:
        problems.append("a certificate blob: not an ad hoc signature")
    directory = blob[directories[0]:]
    directory_magic, _, _, flags = struct.unpack_from(">IIII", directory, 0)
    if directory_magic != 0xFADE0C02:
        return problems + ["the code directory's magic is wrong"]
    if not flags & 0x2:
        problems.append("the code directory is not flagged ad hoc")
    hash_offset, ident_offset, _, code_slots, code_limit = struct.unpack_from(">IIIII", directory, 16)
    hash_size, hash_type, _, page_shift = struct.unpack_from(">BBBB", directory, 36)
    if (hash_size, hash_type) != (32, 2):
        return problems + ["the page hashes are not SHA-256"]
    name = directory[ident_offset:directory.index(b"\0", ident_offset)].decode()
    if name != identifier:
        problems.append(f"signed as {name}, not {identifier}")
    if code_limit != dataoff:
        problems.append("the hashed pages do not reach the signature")
    page = 1 << page_shift
    if code_slots != (code_limit + page - 1) // page:
        problems.append(f"{code_slots} page hashes for {code_limit} bytes")
    for index in range(code_slots):
        expected = directory[hash_offset + 32 * index:hash_offset + 32 * (index + 1)]
        if hashlib.sha256(data[index * page:min((index + 1) * page, code_limit)]).digest() != expected:
            problems.append(f"page {index} does not match its signed hash")
    return problems


class UniversalFile(unittest.TestCase):
    def test_holds_an_x86_64_and_an_arm64_slice(self):
        with open(CONFIG["path"], "rb") as f:
            self.assertEqual(universal_problems(f.read()), [])

    def test_imports_together_are_the_list(self):
        # Each slice imports only listed symbols (checked per slice); the
        # list names nothing neither slice imports: it is the image's own,
        # not a wish list. The slices differ in a few C library calls.
        listed = read_import_list(CONFIG["imports"])
        listed_pairs = {(short_name(library), symbol) for library, symbols in listed.items() for symbol in symbols}
        both = set()
        for arch, _, _ in kSlices:
            both |= imported_symbols(arch)
        self.assertEqual(listed_pairs - both, set(), "listed but imported by no slice")


class SliceChecks:
    """The checks of one slice; a subclass names it in ARCH."""
    ARCH = None

    @classmethod
    def setUpClass(cls):
        cls.path = CONFIG["path"]
        cls.cputype, cls.cpusubtype = next((cpu, sub) for arch, cpu, sub in kSlices if arch == cls.ARCH)
        headers = [h for h in MachO(cls.path).headers if h.header.cputype == cls.cputype]
        assert len(headers) == 1, f"one {cls.ARCH} slice"
        cls.header = headers[0]
        cls.offset = cls.header.offset  # where the slice starts in the file
        cls.commands = [(load.cmd, command, data) for load, command, data in cls.header.commands]

    def tool(self, name, *arguments):
        """An LLVM tool's output for this slice."""
        if name == "objdump":
            return run(CONFIG["objdump"], "--macho", "--arch", self.ARCH, *arguments, self.path)
        return run(CONFIG[name], f"--arch={self.ARCH}", *arguments, self.path)

    def load_dylibs(self):
        return [data.rstrip(b"\0").decode() for cmd, _, data in self.commands if cmd == mach_o.LC_LOAD_DYLIB]

    def test_header_is_a_bundle(self):
        header = self.header.header
        self.assertEqual(header.magic, mach_o.MH_MAGIC_64)
        self.assertEqual(header.cputype, self.cputype)
        self.assertEqual(header.cpusubtype & 0xFFFFFF, self.cpusubtype)
        self.assertEqual(header.filetype, mach_o.MH_BUNDLE)
        for flag in (mach_o.MH_NOUNDEFS, mach_o.MH_DYLDLINK, mach_o.MH_TWOLEVEL):
            self.assertTrue(header.flags & flag, f"flag {flag:#x} missing from {header.flags:#x}")

    def test_exports_exactly_the_entry(self):
        trie = self.tool("objdump", "--exports-trie")
        exported = re.findall(r"^0x[0-9A-Fa-f]+\s+(\S+)", trie, re.M)
        self.assertEqual(exported, [CONFIG["export"]])
        # The symbol table agrees: one defined external symbol, of the kind
        # the format asks for (a function, or a data object).
        defined = self.tool("nm", "--extern-only", "--defined-only").split("\n")
        defined = [line.split() for line in defined if line.strip()]
        self.assertEqual([fields[-1] for fields in defined], [CONFIG["export"]])
        kind = defined[0][-2]
        if CONFIG["export_kind"] == "text":
            self.assertEqual(kind, "T", "the entry is a function in __TEXT,__text")
        else:
            self.assertIn(kind, ("S", "D"), "the entry is a data object, not a function")

    def test_imports_only_listed_system_libraries(self):
        listed = read_import_list(CONFIG["imports"])
        self.assertEqual(sorted(self.load_dylibs()), sorted(listed), "the libraries of the list, each once")
        for name in self.load_dylibs():
            self.assertTrue(name == "/usr/lib/libSystem.B.dylib" or name.startswith("/System/Library/Frameworks/"),
                            f"{name} is not a system library")
        kinds = {cmd for cmd, _, _ in self.commands}
        for weak_or_reexport in (mach_o.LC_LOAD_WEAK_DYLIB, mach_o.LC_REEXPORT_DYLIB, mach_o.LC_LOAD_UPWARD_DYLIB,
                                 mach_o.LC_RPATH):
            self.assertNotIn(weak_or_reexport, kinds)

    def test_every_imported_symbol_is_listed_under_its_library(self):
        listed = read_import_list(CONFIG["imports"])
        by_short_name = {short_name(name): symbols for name, symbols in listed.items() if name in self.load_dylibs()}
        imported = imported_symbols(self.ARCH)
        self.assertGreater(len(imported), 0)
        for library, symbol in sorted(imported):
            self.assertIn(library, by_short_name, f"{symbol} comes from {library}, not a listed library")
            self.assertIn(symbol, by_short_name[library], f"{symbol} from {library} is not in the import list")
        # The undefined symbols of the table are exactly the bound ones.
        undefined = set(self.tool("nm", "--undefined-only", "--just-symbol-name").split())
        self.assertEqual(undefined, {symbol for _, symbol in imported})

    def test_build_version_is_macos_at_the_minimum(self):
        versions = [command for cmd, command, _ in self.commands if cmd == mach_o.LC_BUILD_VERSION]
        self.assertEqual(len(versions), 1)
        self.assertEqual(versions[0].platform, mach_o.PLATFORM_MACOS)
        major, minor = (int(part) for part in CONFIG["minimum_macos"].split("."))
        self.assertEqual(versions[0].minos, (major << 16) | (minor << 8))
        kinds = {cmd for cmd, _, _ in self.commands}
        self.assertNotIn(mach_o.LC_VERSION_MIN_MACOSX, kinds)

    def slice_bytes(self):
        with open(self.path, "rb") as f:
            f.seek(self.offset)
            return f.read(self.header.size)

    def code_signature(self):
        signatures = [command for cmd, command, _ in self.commands if cmd == mach_o.LC_CODE_SIGNATURE]
        self.assertEqual(len(signatures), 1)
        return signatures[0].dataoff, signatures[0].datasize

    def test_signed_ad_hoc(self):
        dataoff, datasize = self.code_signature()
        self.assertEqual(signature_problems(self.slice_bytes(), dataoff, datasize, CONFIG["identifier"]), [])

    def test_the_checks_catch_damage(self):
        """The signature and table checks above fail on damaged copies."""
        dataoff, datasize = self.code_signature()
        good = self.slice_bytes()
        one_byte = bytearray(good)
        one_byte[dataoff // 2] ^= 1
        self.assertIn(f"page {dataoff // 2 // 4096} does not match its signed hash",
                      signature_problems(bytes(one_byte), dataoff, datasize, CONFIG["identifier"]))
        self.assertIn(f"signed as {CONFIG['identifier']}, not Other",
                      signature_problems(good, dataoff, datasize, "Other"))
        with open(self.path, "rb") as f:
            universal = bytearray(f.read())
        entry = 8 + 20 * [arch for arch, _, _ in kSlices].index(self.ARCH)
        struct.pack_into(">i", universal, entry, 0x12)  # 64-bit PowerPC
        self.assertNotEqual(universal_problems(bytes(universal)), [])

    def function_starts(self):
        starts = [int(line.split()[0], 16) for line in self.tool("objdump", "--function-starts").splitlines()[1:]
                  if line.strip()]
        self.assertGreater(len(starts), 100)
        return starts

    def test_every_function_has_unwind_information(self):
        starts = self.function_starts()
        if self.ARCH == "x86_64":
            # A DWARF entry in __eh_frame for each, the only kind the Linux
            # loader's unwinder reads.
            frames = self.tool("dwarfdump", "--eh-frame")
            ranges = sorted((int(a, 16), int(b, 16))
                            for a, b in re.findall(r"FDE cie=\S+ pc=([0-9a-f]+)\.\.\.([0-9a-f]+)", frames))
            missing = [hex(start) for start in starts if not any(a <= start < b for a, b in ranges)]
            self.assertEqual(missing, [], "functions without an FDE in __eh_frame")
        else:
            # An __unwind_info entry with an encoding for each (compact, or
            # a pointer to its DWARF entry); an entry covers the functions up
            # to the next one.
            info = self.tool("objdump", "--unwind-info")
            entries = sorted((int(offset, 16), int(encoding, 16)) for offset, encoding in
                             re.findall(r"function offset=0x([0-9a-f]+), encoding(?:\[\d+\])?=0x([0-9a-f]+)", info))
            self.assertGreater(len(entries), 100)
            missing = []
            for start in starts:
                covering = [encoding for offset, encoding in entries if offset <= start]
                if not covering or covering[-1] == 0:
                    missing.append(hex(start))
            self.assertEqual(missing, [], "functions without unwind information")

    def test_no_thread_local_storage(self):
        # The Linux loader has no thread-local support; a thread_local added
        # to the code must be noticed here.
        self.assertNotIn("__thread_vars", self.tool("objdump", "--section-headers"))


class X86_64Slice(SliceChecks, unittest.TestCase):
    ARCH = "x86_64"


class Arm64Slice(SliceChecks, unittest.TestCase):
    ARCH = "arm64"
