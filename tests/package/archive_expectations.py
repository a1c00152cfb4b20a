"""What each release archive must hold, written out here rather than read
from the build lists that made it: every file and its kind, which of our
hosts renders each plug-in, and what the install text must name.

Only the product's name, its Audio Unit bundle name and the version are
read from the sources (product/product.json, the top CMakeLists.txt), so a
rename there does not break this table.
"""
import json
import re
from dataclasses import dataclass, field
from pathlib import Path

TEXT = "text"      # mode 0644
BINARY = "binary"  # mode 0755, like any shared object a linker writes


@dataclass(frozen=True)
class Plugin:
    path: str   # inside the archive's folder
    host: str   # a key of check_archives.HOSTS


@dataclass
class ArchiveExpectation:
    system: str                 # the archive name's last part
    suffix: str                 # ".zip" or ".tar.gz"
    crlf: bool                  # texts with Windows line ends
    files: dict                 # path inside the folder -> TEXT or BINARY
    plugins: list
    install_mentions: list = field(default_factory=list)  # patterns INSTALL.txt must match
    elf_machine: int = 0        # e_machine of every ELF library in it (0: not ELF)
    pe_libraries: bool = False  # its libraries are Windows PE images

    def folder(self, product):
        return f"{product.name}-{product.version}-{self.system}"

    def archive_name(self, product):
        return self.folder(product) + self.suffix


@dataclass(frozen=True)
class Product:
    name: str
    version: str
    au_bundle: str
    lv2_symbol: str   # the control port that carries Asym


def read_product(source_dir):
    source_dir = Path(source_dir)
    description = json.loads((source_dir / "product" / "product.json").read_text())
    cmake = (source_dir / "CMakeLists.txt").read_text()
    version = re.search(r"^project\(\s*\w+\s+VERSION\s+(\d+\.\d+\.\d+)", cmake, re.M)
    if not version:
        raise ValueError("the top CMakeLists.txt names no project version")
    return Product(description["name"], version.group(1), description["audioUnit"]["bundleName"],
                   description["parameters"][0]["symbol"])


COMMON = {"LICENSE.txt": TEXT, "INSTALL.txt": TEXT, "SHA256SUMS": TEXT}
ELF_X86_64 = 62
ELF_AARCH64 = 183


def expected_archives(product):
    n = product.name
    component = f"Components/{product.au_bundle}.component/Contents"
    linux_files = {**COMMON, f"VST2/{n}.so": BINARY, f"LV2/{n}.lv2/manifest.ttl": TEXT, f"LV2/{n}.lv2/{n}.ttl": TEXT,
                   f"LV2/{n}.lv2/{n}.so": BINARY, f"CLAP/{n}.clap": BINARY}
    return [
        ArchiveExpectation(
            "windows", ".zip", True,
            {**COMMON, f"VST2/{n}64.dll": BINARY, f"VST2/{n}32.dll": BINARY, f"CLAP/{n}.clap": BINARY},
            [Plugin(f"VST2/{n}64.dll", "vsthost64.exe"), Plugin(f"VST2/{n}32.dll", "vsthost32.exe"),
             Plugin(f"CLAP/{n}.clap", "claphost.exe")],
            [re.escape(f"{n}64.dll"), re.escape(f"{n}32.dll"), re.escape(f"{n}.clap")], pe_libraries=True),
        ArchiveExpectation(
            "linux-x86_64", ".tar.gz", False, linux_files,
            [Plugin(f"VST2/{n}.so", "vsthost"), Plugin(f"LV2/{n}.lv2", "lv2apply"), Plugin(f"CLAP/{n}.clap", "claphost")],
            [re.escape(f"VST2/{n}.so"), re.escape(f"LV2/{n}.lv2"), re.escape(f"CLAP/{n}.clap"), r"x86-64"],
            ELF_X86_64),
        # Rendered by the ARM build's own hosts under qemu-aarch64.
        ArchiveExpectation(
            "linux-aarch64", ".tar.gz", False, linux_files,
            [Plugin(f"VST2/{n}.so", "vsthost-arm64"), Plugin(f"LV2/{n}.lv2", "lv2_render-arm64"),
             Plugin(f"CLAP/{n}.clap", "claphost-arm64")],
            [re.escape(f"VST2/{n}.so"), re.escape(f"LV2/{n}.lv2"), re.escape(f"CLAP/{n}.clap"), r"64-bit ARM \(aarch64"],
            ELF_AARCH64),
        ArchiveExpectation(
            "macos-universal", ".zip", False,
            {**COMMON, f"{component}/Info.plist": TEXT, f"{component}/PkgInfo": TEXT,
             f"{component}/MacOS/{product.au_bundle}": BINARY,
             f"{component}/Resources/{product.au_bundle}.rsrc": TEXT,
             f"CLAP/{n}.clap/Contents/Info.plist": TEXT, f"CLAP/{n}.clap/Contents/MacOS/{n}": BINARY},
            [Plugin(f"Components/{product.au_bundle}.component", "auhost"), Plugin(f"CLAP/{n}.clap", "claphost")],
            # Both bundles, and the text says they run on both kinds of Mac.
            [re.escape(f"{product.au_bundle}.component"), re.escape(f"CLAP/{n}.clap"), r"Apple silicon",
             r"Intel Macs"]),
    ]
