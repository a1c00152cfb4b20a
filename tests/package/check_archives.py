#!/usr/bin/env python3
"""The release archives as a user gets them.

Usage: check_archives.py [DIST] [--build BUILD]   (defaults: dist/ and build/ of this tree)

Each archive in DIST is read entry by entry (names, kinds, modes, owner),
unpacked with the system's own tar or unzip into a fresh folder, and its
SHA256SUMS checked with sha256sum. Then every plug-in in it renders a short
test signal through one of our hosts (the Windows ones under Wine, the LV2
bundle through lilv's lv2apply, the macOS bundle through auhost's Mach-O
loader, the ARM archive's plug-ins through the ARM build's hosts under
qemu-aarch64). The plug-ins of one system must give the same bits, and so
must Linux on x86-64 and on ARM; the other systems may differ only where
their C libraries' rand seeds the noise differently. Every library of a
Linux archive must be an ELF shared object for that archive's processor.
One line per case; the exit status is 1 if any case fails.
"""
import argparse
import os
import re
import shutil
import stat
import subprocess
import sys
import tarfile
import tempfile
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import archive_expectations as expect  # noqa: E402
import float_wav  # noqa: E402

SOURCE_DIR = Path(__file__).resolve().parents[2]
ASYM = "0.75"
# At Asym 0.75 the test signal's peaks move by about 0.08: a render closer
# than this to its input has not been through the effect.
MIN_EFFECT = 0.01
# Where two systems' renders may differ: the noise that replaces the exact
# zero at the start (below 6e-8) and the dither's rare last-bit flips.
SYSTEMS_TOLERANCE = 1e-6
RUN_LIMIT_SECONDS = 300   # a hung host fails its case instead of the whole run
MODES = {expect.TEXT: 0o644, expect.BINARY: 0o755, "dir": 0o755}
WINE_ENVIRONMENT = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


class Report:
    def __init__(self, out=sys.stdout):
        self.failures = []
        self.out = out

    def case(self, system, name, ok, detail=""):
        print(f"{system:<14} {name:<44} {'ok' if ok else 'FAIL'}  {detail}".rstrip(), file=self.out)
        if not ok:
            self.failures.append((system, name))
        return ok


class Context:
    def __init__(self, build_dir, work_dir):
        self.build_dir = Path(build_dir).resolve()
        # Absolute: lilv takes a relative LV2_PATH for a URI and crashes on it.
        self.work_dir = Path(work_dir).resolve()
        self.product = expect.read_product(SOURCE_DIR)
        self.input_wav = self.work_dir / "input.wav"
        float_wav.write_test_signal(self.input_wav)
        self.input = float_wav.read_samples(self.input_wav)
        # lilv finds the class names in Debian's core.lv2 bundle; give it that
        # bundle alone beside the archive's.
        self.lv2_core_dir = self.work_dir / "lv2-core"
        self.lv2_core_dir.mkdir()
        (self.lv2_core_dir / "core.lv2").symlink_to("/usr/lib/lv2/core.lv2")

    def fresh_dir(self, prefix):
        return Path(tempfile.mkdtemp(prefix=prefix + "-", dir=self.work_dir))


def run(command, env=None):
    """(exit status, output) of a command. The output goes through a file, not
    a pipe: a wineserver that Wine starts keeps its parent's descriptors open
    for seconds after the program ends, and a pipe would wait for it."""
    environment = dict(os.environ, **(env or {}))
    with tempfile.TemporaryFile() as output:
        try:
            code = subprocess.run([str(c) for c in command], env=environment, stdin=subprocess.DEVNULL,
                                  stdout=output, stderr=subprocess.STDOUT, timeout=RUN_LIMIT_SECONDS).returncode
        except subprocess.TimeoutExpired:
            code = 124
        output.seek(0)
        text = output.read().decode(errors="replace").strip()
    return code, text if code != 124 else f"no answer within {RUN_LIMIT_SECONDS} s"


# The hosts: each gives (command, environment, program that must be built)
# for one render, or (None, the reason, None) when it cannot start.
def native_host(program):
    def command(ctx, plugin, source, target):
        return [ctx.build_dir / program, "render", plugin, source, target, "--asym", ASYM], None, ctx.build_dir / program
    return command


def wine_host(program):
    def command(ctx, plugin, source, target):
        # Wine shows the Linux file system as drive Z:.
        env = dict(WINE_ENVIRONMENT, WINEPREFIX=str(ctx.build_dir / "wineprefix"))
        return (["wine", ctx.build_dir / program, "render", f"Z:{plugin}", f"Z:{source}", f"Z:{target}",
                 "--asym", ASYM], env, ctx.build_dir / program)
    return command


EMULATOR = ["qemu-aarch64", "-L", "/usr/aarch64-linux-gnu"]


def emulated_host(program):
    """One of the ARM build's hosts, run under qemu-aarch64."""
    def command(ctx, plugin, source, target):
        return ([*EMULATOR, ctx.build_dir / program, "render", plugin, source, target, "--asym", ASYM], None,
                ctx.build_dir / program)
    return command


def emulated_lv2_host(ctx, bundle, source, target):
    program = ctx.build_dir / "linux-arm64/tests/package/lv2_render"
    return [*EMULATOR, program, bundle / f"{ctx.product.name}.so", source, target, ASYM], None, program


def lv2apply_host(ctx, bundle, source, target):
    # The folder the user copies the bundle from is the search path, so the
    # bundle is found as shipped; lv2ls names the plug-in it holds.
    env = {"LV2_PATH": f"{bundle.parent}:{ctx.lv2_core_dir}"}
    code, listed = run(["lv2ls"], env)
    uris = listed.split()
    if code != 0 or len(uris) != 1:
        return None, f"lv2ls found {uris or 'nothing'} in {bundle.parent} (exit {code})", None
    return ["lv2apply", "-i", source, "-o", target, "-c", ctx.product.lv2_symbol, ASYM, uris[0]], env, None


HOSTS = {
    "vsthost": native_host("linux/tools/vsthost/vsthost"),
    "claphost": native_host("linux/tools/claphost/claphost"),
    "auhost": native_host("linux/tools/auhost/auhost"),
    "lv2apply": lv2apply_host,
    "vsthost64.exe": wine_host("win64/tools/vsthost/vsthost64.exe"),
    "vsthost32.exe": wine_host("win32/tools/vsthost/vsthost32.exe"),
    "claphost.exe": wine_host("win64/tools/claphost/claphost.exe"),
    "vsthost-arm64": emulated_host("linux-arm64/tools/vsthost/vsthost"),
    "claphost-arm64": emulated_host("linux-arm64/tools/claphost/claphost"),
    "lv2_render-arm64": emulated_lv2_host,
}


def read_entries(archive):
    """{path: (kind, mode, problem or None)} for every entry, as stored; the
    problem is an owner other than root (tar) or modes that unzip ignores."""
    entries = {}
    if archive.name.endswith(".zip"):
        with zipfile.ZipFile(archive) as z:
            for info in z.infolist():
                mode = info.external_attr >> 16
                # Only a zip made on Unix carries modes that unzip restores.
                problem = None if info.create_system == 3 else f"made on system {info.create_system}, not Unix"
                kind = "dir" if stat.S_ISDIR(mode) else "file" if stat.S_ISREG(mode) else f"type {oct(mode)}"
                entries[info.filename.rstrip("/")] = (kind, stat.S_IMODE(mode), problem)
    else:
        with tarfile.open(archive, "r:gz") as t:
            for member in t.getmembers():
                kind = "dir" if member.isdir() else "file" if member.isreg() else f"type {member.type!r}"
                # Root unpacking a tar keeps its owners.
                problem = None if (member.uid, member.gid) == (0, 0) else f"owner {member.uid}:{member.gid}"
                entries[member.name.rstrip("/")] = (kind, member.mode, problem)
    return entries


def expected_tree(expectation, top):
    """{path: kind} of every entry the archive must have, folders included."""
    tree = {top: "dir"}
    for path, kind in expectation.files.items():
        parts = path.split("/")
        for depth in range(1, len(parts)):
            tree[top + "/" + "/".join(parts[:depth])] = "dir"
        tree[f"{top}/{path}"] = kind
    return tree


def differences(found, wanted):
    missing, extra = sorted(set(wanted) - set(found)), sorted(set(found) - set(wanted))
    return "; ".join(([f"missing {missing}"] if missing else []) + ([f"unexpected {extra}"] if extra else []))


def check_entries(report, system, entries, tree):
    kinds = {path: kind if kind == "dir" else "file" for path, kind in tree.items()}
    stored = {path: kind for path, (kind, _, _) in entries.items()}
    problem = differences(stored, kinds) or "; ".join(
        f"{p} is a {stored[p]}, not a {kinds[p]}" for p in sorted(kinds) if stored[p] != kinds[p])
    report.case(system, "entries", not problem, problem or f"{len(entries)} entries")
    modes = [f"{p} {oct(mode)} (want {oct(MODES[tree[p]])})" for p, (_, mode, _) in sorted(entries.items())
             if p in tree and mode != MODES[tree[p]]]
    report.case(system, "entry-modes", not modes, "; ".join(modes))
    owners = sorted({owner for _, _, owner in entries.values() if owner})
    report.case(system, "entry-attributes", not owners, "; ".join(owners))


def unpack(report, system, archive, target):
    tool = ["unzip", "-q", archive, "-d", target] if archive.name.endswith(".zip") else \
        ["tar", "-xzf", archive, "-C", target]
    code, output = run(tool)
    return report.case(system, "unpacks", code == 0, output if code else tool[0])


def unpacked_tree(root):
    tree = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            path = Path(dirpath) / name
            kind = "link" if path.is_symlink() else "dir" if path.is_dir() else "file" if path.is_file() else "other"
            tree[path.relative_to(root).as_posix()] = kind
    return tree


def check_unpacked(report, system, root, tree):
    found = unpacked_tree(root)
    kinds = {path: kind if kind == "dir" else "file" for path, kind in tree.items()}
    problem = differences(found, kinds) or "; ".join(
        f"{p} is a {found[p]}" for p in sorted(kinds) if found[p] != kinds[p])
    report.case(system, "unpacked-tree", not problem, problem or f"{len(found)} paths")


def check_sums(report, system, folder, expectation):
    listed, malformed = [], []
    sums = folder / "SHA256SUMS"
    for line in sums.read_text(errors="replace").splitlines() if sums.is_file() else []:
        match = re.fullmatch(r"([0-9a-f]{64})  (\S+)", line)
        (listed.append(match.group(2)) if match else malformed.append(line))
    # sha256sum -c checks only what is listed: the list must be complete.
    wanted = sorted(p for p in expectation.files if p != "SHA256SUMS")
    problem = "; ".join(([f"malformed {malformed}"] if malformed else []) +
                        ([differences(listed, wanted)] if sorted(listed) != wanted else []))
    report.case(system, "sha256sums-list", not problem, problem or f"{len(listed)} files")
    code, output = run(["sh", "-c", "cd \"$1\" && sha256sum -c --strict --quiet SHA256SUMS", "sh", folder])
    report.case(system, "sha256sums-match", code == 0, output)


def check_texts(report, system, folder, expectation, product):
    licence = (SOURCE_DIR / "LICENSE").read_bytes()
    shipped = folder / "LICENSE.txt"
    wanted = licence.replace(b"\n", b"\r\n") if expectation.crlf else licence
    report.case(system, "licence", shipped.is_file() and shipped.read_bytes() == wanted,
                "the project's LICENSE" + (" with CRLF line ends" if expectation.crlf else ""))
    for text in ("LICENSE.txt", "INSTALL.txt"):
        data = (folder / text).read_bytes() if (folder / text).is_file() else b""
        lines = data.split(b"\n")[:-1] if data.endswith(b"\n") else [data]
        bad = sum(1 for line in lines if line.endswith(b"\r") != expectation.crlf) + data.count(b"\r\r")
        report.case(system, f"line-ends {text}", bool(data) and not bad,
                    f"{bad} of {len(lines)} lines not {'CRLF' if expectation.crlf else 'LF'}" if bad else "")
    install = (folder / "INSTALL.txt").read_text(errors="replace") if (folder / "INSTALL.txt").is_file() else ""
    absent = [p for p in [re.escape(f"{product.name} {product.version} ")] + expectation.install_mentions
              if not re.search(p, install)]
    report.case(system, "install-text", not absent, f"does not mention {absent}" if absent else "")


ELF_NAMES = {expect.ELF_X86_64: "x86-64", expect.ELF_AARCH64: "AArch64"}


def shipped_libraries(folder, expectation):
    """(path, bytes) of every binary the archive holds, in path order."""
    for path, kind in sorted(expectation.files.items()):
        if kind == expect.BINARY and (folder / path).is_file():
            yield path, (folder / path).read_bytes()


def check_machine(report, system, folder, expectation):
    """Every shipped library is an ELF shared object for the archive's processor."""
    if not expectation.elf_machine:
        return
    wrong = []
    for path, image in shipped_libraries(folder, expectation):
        header = image[:20]
        machine = int.from_bytes(header[18:20], "little") if header[:4] == b"\x7fELF" else None
        # ET_DYN (3): a shared object.
        if machine != expectation.elf_machine or int.from_bytes(header[16:18], "little") != 3:
            wrong.append(f"{path}: {ELF_NAMES.get(machine, machine)}")
    want = ELF_NAMES[expectation.elf_machine]
    report.case(system, "elf-machine", not wrong, "; ".join(wrong) if wrong else f"every library {want}")


def pe_link_time(image):
    """The COFF header's TimeDateStamp of a PE image, or None if it is not one."""
    if len(image) < 0x40 or image[:2] != b"MZ":
        return None
    header = int.from_bytes(image[0x3C:0x40], "little")
    if image[header:header + 4] != b"PE\0\0" or len(image) < header + 12:
        return None
    return int.from_bytes(image[header + 8:header + 12], "little")


def check_link_times(report, system, folder, expectation):
    """Every shipped PE library carries no link time, so that a build of the
    same sources gives the same bytes and the same digests."""
    if not expectation.pe_libraries:
        return
    wrong = []
    for path, image in shipped_libraries(folder, expectation):
        stamp = pe_link_time(image)
        if stamp != 0:
            wrong.append(f"{path}: " + ("not a PE image" if stamp is None else f"stamped {stamp}"))
    report.case(system, "pe-link-time", not wrong, "; ".join(wrong) if wrong else "no library stamped")


def render(report, ctx, system, folder, plugin):
    """The plug-in's render of the test signal, or None after a failed case."""
    case = f"render {plugin.path}"

    def failed(detail):
        report.case(system, case, False, detail)
        return None

    target = ctx.fresh_dir("render") / "out.wav"
    command, env, program = HOSTS[plugin.host](ctx, folder / plugin.path, ctx.input_wav, target)
    if command is None:
        return failed(env)
    if program is not None and not Path(program).is_file():
        return failed(f"{program} is not built")
    code, output = run(command, env)
    if code != 0 or not target.is_file():
        return failed(f"{plugin.host} exit {code}: {output[-400:]}")
    try:
        samples = float_wav.read_samples(target)
    except ValueError as error:
        return failed(str(error))
    if len(samples) != len(ctx.input):
        return failed(f"{len(samples) // 2} frames, not {len(ctx.input) // 2}")
    change = max(abs(a - b) for a, b in zip(samples, ctx.input))
    if not change > MIN_EFFECT or not all(abs(s) < 100 for s in samples):
        return failed(f"{plugin.host}: largest change from the input {change:.4g}, not an effect at Asym {ASYM}")
    report.case(system, case, True, f"{plugin.host}, largest change {change:.4f}")
    return samples


def check_archive(report, ctx, archive, expectation):
    """Every case of one archive; returns the renders, by plug-in path."""
    system, top = expectation.system, expectation.folder(ctx.product)
    tree = expected_tree(expectation, top)
    try:
        entries = read_entries(archive)
    except (zipfile.BadZipFile, tarfile.TarError, OSError) as error:
        report.case(system, "entries", False, f"unreadable: {error}")
        return {}
    check_entries(report, system, entries, tree)
    root = ctx.fresh_dir("unpacked")
    if not unpack(report, system, archive, root):
        return {}
    check_unpacked(report, system, root, tree)
    folder = root / top
    check_sums(report, system, folder, expectation)
    check_texts(report, system, folder, expectation, ctx.product)
    check_machine(report, system, folder, expectation)
    check_link_times(report, system, folder, expectation)
    renders = {}
    for plugin in expectation.plugins:
        samples = render(report, ctx, system, folder, plugin)
        if samples is not None:
            renders[plugin.path] = samples
    if len(renders) == len(expectation.plugins) > 1:
        first, *others = expectation.plugins
        unequal = [p.path for p in others if renders[p.path] != renders[first.path]]
        report.case(system, "renders-agree", not unequal,
                    f"{unequal} differ from {first.path}" if unequal else "the same bits from every plug-in")
    return renders


def largest_difference(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


def check_dist(report, ctx, dist):
    expectations = expect.expected_archives(ctx.product)
    wanted = [e.archive_name(ctx.product) for e in expectations]
    present = sorted(p.name for p in Path(dist).iterdir()) if Path(dist).is_dir() else []
    problem = differences(present, wanted)
    report.case("dist", "archives", not problem, problem or ", ".join(wanted))
    first_renders = {}
    for expectation in expectations:
        archive = Path(dist) / expectation.archive_name(ctx.product)
        if archive.is_file():
            renders = check_archive(report, ctx, archive, expectation)
            if renders:
                first_renders[expectation.system] = next(iter(renders.values()))
    # Linux on x86-64 and on ARM: one C library's rand, the same seeds, the same bits.
    if "linux-x86_64" in first_renders and "linux-aarch64" in first_renders:
        same = first_renders["linux-x86_64"] == first_renders["linux-aarch64"]
        report.case("dist", "same-bits linux-x86_64 linux-aarch64", same,
                    "identical renders" if same else
                    f"largest difference {largest_difference(first_renders['linux-x86_64'], first_renders['linux-aarch64']):.3g}")
    systems = sorted(first_renders)
    for other in systems[1:]:
        difference = largest_difference(first_renders[systems[0]], first_renders[other])
        report.case("dist", f"systems-agree {systems[0]} {other}", difference <= SYSTEMS_TOLERANCE,
                    f"largest difference {difference:.3g}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dist", nargs="?", default=SOURCE_DIR / "dist")
    parser.add_argument("--build", default=SOURCE_DIR / "build")
    args = parser.parse_args()
    for tool in ("tar", "unzip", "sha256sum", "wine", "lv2ls", "lv2apply", "qemu-aarch64"):
        if shutil.which(tool) is None:
            print(f"check_archives.py: {tool} is missing; run scripts/deps.sh", file=sys.stderr)
            return 2
    report = Report()
    build = Path(args.build).resolve()
    with tempfile.TemporaryDirectory(prefix="archives-", dir=build) as work:
        check_dist(report, Context(build, work), Path(args.dist).resolve())
    if report.failures:
        print(f"{len(report.failures)} case(s) failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
