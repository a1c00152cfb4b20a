#!/usr/bin/env python3
"""The archive check catches what it looks for.

Usage: damaged_archives_test.py [DIST] [--build BUILD]

Each case copies one good archive from DIST with one fault that a packaging
slip makes (a file left out or left over, the 32-bit DLL where the 64-bit
one belongs, a bundle binary that lost its execute bit, the builder's own
user as owner, a digest list gone stale), and the check must fail the case
named for that fault. The archives as they are must pass every case.
"""
import argparse
import hashlib
import io
import sys
import tarfile
import tempfile
import unittest
import zipfile
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import archive_expectations as expect  # noqa: E402
import check_archives as check  # noqa: E402


@dataclass
class Entry:
    name: str           # path in the archive, folders without the trailing slash
    data: bytes | None  # None for a folder
    mode: int
    info: object        # the zipfile.ZipInfo or tarfile.TarInfo it came from


def read(archive):
    entries = []
    if archive.name.endswith(".zip"):
        with zipfile.ZipFile(archive) as z:
            for info in z.infolist():
                entries.append(Entry(info.filename.rstrip("/"), None if info.is_dir() else z.read(info),
                                     info.external_attr >> 16, info))
    else:
        with tarfile.open(archive, "r:gz") as t:
            for member in t.getmembers():
                data = t.extractfile(member).read() if member.isreg() else None
                entries.append(Entry(member.name, data, member.mode, member))
    return entries


def write(entries, archive):
    if archive.name.endswith(".zip"):
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
            for e in entries:
                info = zipfile.ZipInfo(e.name + ("/" if e.data is None else ""), e.info.date_time)
                info.create_system = e.info.create_system
                info.external_attr = (e.mode & 0xFFFF) << 16
                z.writestr(info, b"" if e.data is None else e.data)
    else:
        with tarfile.open(archive, "w:gz") as t:
            for e in entries:
                member = e.info
                member.name, member.mode = e.name, e.mode & 0o7777
                if e.data is not None and member.isreg():
                    member.size = len(e.data)
                t.addfile(member, io.BytesIO(e.data) if e.data is not None and member.isreg() else None)


def entry(entries, suffix):
    matches = [e for e in entries if e.name.endswith("/" + suffix)]
    assert len(matches) == 1, f"{suffix}: {len(matches)} entries"
    return matches[0]


def refresh_sums(entries):
    """The digest list made anew, so that only the fault itself can fail."""
    sums = entry(entries, "SHA256SUMS")
    top = sums.name.rsplit("/", 1)[0] + "/"
    files = sorted((e.name[len(top):], hashlib.sha256(e.data).hexdigest()) for e in entries
                   if e.data is not None and e is not sums)
    sums.data = "".join(f"{digest}  {path}\n" for path, digest in files).encode()


# Each fault: what it does to the entries of one system's archive.
def drop(suffix):
    return lambda entries: entries.remove(entry(entries, suffix))


def add_stray(suffix):
    def edit(entries):
        top = entries[0].name.split("/")[0]
        template = entry(entries, "LICENSE.txt")
        entries.append(Entry(f"{top}/{suffix}", b"\0\0\0\1Bud1", 0o100644, template.info))
    return edit


def set_mode(suffix, mode):
    def edit(entries):
        entry(entries, suffix).mode = mode
    return edit


def swap_data(target, source):
    def edit(entries):
        entry(entries, target).data = entry(entries, source).data
        refresh_sums(entries)
    return edit


def owned_by_builder(entries):
    for e in entries:
        e.info.uid = e.info.gid = 1000


def made_on_msdos(entries):
    for e in entries:
        e.info.create_system = 0


def edited_after_sums(entries):
    entry(entries, "INSTALL.txt").data += b"\nEdited.\n"


def sums_without(suffix):
    def edit(entries):
        sums = entry(entries, "SHA256SUMS")
        sums.data = b"".join(line for line in sums.data.splitlines(True) if not line.rstrip().endswith(suffix.encode()))
    return edit


def with_unix_line_ends(entries):
    for name in ("LICENSE.txt", "INSTALL.txt"):
        e = entry(entries, name)
        e.data = e.data.replace(b"\r\n", b"\n")
    refresh_sums(entries)


def library_as_link(suffix):
    def edit(entries):
        e = entry(entries, suffix)
        link = tarfile.TarInfo(e.name)
        link.type, link.linkname, link.mode = tarfile.SYMTYPE, "../../VST2/" + suffix.rsplit("/", 1)[1], 0o777
        entries[entries.index(e)] = Entry(e.name, None, 0o777, link)
        refresh_sums(entries)
    return edit


def machine_of(suffix, machine):
    """The library's ELF header claiming another processor."""
    def edit(entries):
        e = entry(entries, suffix)
        e.data = e.data[:18] + machine.to_bytes(2, "little") + e.data[20:]
        refresh_sums(entries)
    return edit


def stamped(suffix, seconds):
    """The PE library's COFF header carrying a link time."""
    def edit(entries):
        e = entry(entries, suffix)
        at = int.from_bytes(e.data[0x3C:0x40], "little") + 8
        e.data = e.data[:at] + seconds.to_bytes(4, "little") + e.data[at + 4:]
        refresh_sums(entries)
    return edit


def install_text_of(other_text):
    def edit(entries):
        entry(entries, "INSTALL.txt").data = other_text.encode()
        refresh_sums(entries)
    return edit


def other_licence(entries):
    e = entry(entries, "LICENSE.txt")
    e.data = e.data.replace(b"MIT License", b"BSD Zero Clause License")
    refresh_sums(entries)


@dataclass
class Fault:
    name: str
    system: str
    edit: object
    failing_case: str


def faults(product):
    n, au = product.name, product.au_bundle
    macho = f"{au}.component/Contents/MacOS/{au}"
    return [
        Fault("a DLL left out", "windows", drop(f"VST2/{n}32.dll"), "entries"),
        Fault("Finder's folder file left over", "macos-universal", add_stray(".DS_Store"), "entries"),
        Fault("the bundle binary without its execute bit", "macos-universal", set_mode(macho, 0o100644),
              "entry-modes"),
        Fault("a text writable by everyone", "linux-x86_64", set_mode("INSTALL.txt", 0o100666), "entry-modes"),
        Fault("entries owned by the builder", "linux-x86_64", owned_by_builder, "entry-attributes"),
        Fault("zipped without Unix modes", "macos-universal", made_on_msdos, "entry-attributes"),
        Fault("the LV2 library as a link", "linux-x86_64", library_as_link(f"{n}.lv2/{n}.so"), "entries"),
        Fault("a text changed after the digests", "linux-x86_64", edited_after_sums, "sha256sums-match"),
        Fault("a file missing from the digests", "windows", sums_without(f"CLAP/{n}.clap"), "sha256sums-list"),
        Fault("the 32-bit DLL under the 64-bit name", "windows", swap_data(f"VST2/{n}64.dll", f"VST2/{n}32.dll"),
              f"render VST2/{n}64.dll"),
        Fault("the CLAP library in the LV2 bundle", "linux-x86_64", swap_data(f"{n}.lv2/{n}.so", f"CLAP/{n}.clap"),
              f"render LV2/{n}.lv2"),
        Fault("the VST library under the CLAP name", "linux-x86_64", swap_data(f"CLAP/{n}.clap", f"VST2/{n}.so"),
              f"render CLAP/{n}.clap"),
        Fault("the Audio Unit's executable in the CLAP bundle", "macos-universal",
              swap_data(f"{n}.clap/Contents/MacOS/{n}", macho), f"render CLAP/{n}.clap"),
        Fault("Windows texts with Unix line ends", "windows", with_unix_line_ends, "line-ends INSTALL.txt"),
        Fault("a DLL stamped with its link time", "windows", stamped(f"VST2/{n}32.dll", 1798197483), "pe-link-time"),
        Fault("an x86-64 library in the ARM archive", "linux-aarch64", machine_of(f"VST2/{n}.so", expect.ELF_X86_64),
              "elf-machine"),
        Fault("the x86-64 install text in the ARM archive", "linux-aarch64",
              install_text_of(f"{n} {product.version} for Linux on x86-64\n"), "install-text"),
        Fault("the CLAP library in the ARM LV2 bundle", "linux-aarch64",
              swap_data(f"{n}.lv2/{n}.so", f"CLAP/{n}.clap"), f"render LV2/{n}.lv2"),
        Fault("another licence", "macos-universal", other_licence, "licence"),
        Fault("the Linux install text on macOS", "macos-universal", install_text_of(f"{n} {product.version} for Linux\n"),
              "install-text"),
    ]


class DamagedArchives(unittest.TestCase):
    dist = build = None

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="damaged-archives-", dir=cls.build)
        cls.ctx = check.Context(cls.build, cls.work.name)
        cls.expectations = {e.system: e for e in expect.expected_archives(cls.ctx.product)}

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def failures(self, archive, expectation):
        output = io.StringIO()
        report = check.Report(output)
        check.check_archive(report, self.ctx, archive, expectation)
        return [name for _, name in report.failures], output.getvalue()

    def test_archives_as_made_pass_every_case(self):
        for system, expectation in self.expectations.items():
            with self.subTest(system=system):
                failed, output = self.failures(Path(self.dist) / expectation.archive_name(self.ctx.product),
                                               expectation)
                self.assertEqual(failed, [], output)

    def test_each_fault_fails_its_case(self):
        for fault in faults(self.ctx.product):
            with self.subTest(fault=fault.name):
                expectation = self.expectations[fault.system]
                name = expectation.archive_name(self.ctx.product)
                entries = read(Path(self.dist) / name)
                fault.edit(entries)
                damaged = self.ctx.fresh_dir("damaged") / name
                write(entries, damaged)
                failed, output = self.failures(damaged, expectation)
                self.assertIn(fault.failing_case, failed, output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dist", nargs="?", default=check.SOURCE_DIR / "dist")
    parser.add_argument("--build", default=check.SOURCE_DIR / "build")
    args = parser.parse_args()
    DamagedArchives.dist, DamagedArchives.build = Path(args.dist).resolve(), Path(args.build).resolve()
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
