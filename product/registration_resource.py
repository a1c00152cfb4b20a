#!/usr/bin/env python3
"""Writes the macOS component's registration resource file.

Usage: registration_resource.py OUTPUT --type T --subtype S --manufacturer M
           --version N --name TEXT --description TEXT --entry NAME
           --platforms ARCH...

A bundle whose only export is a Component Manager entry function registers
through a 'thng' resource in a data-fork resource file in
Contents/Resources/. This one holds:
  thng 1000  the component: codes, version, name and info strings, and one
             platform entry per slice of the executable (x86_64, arm64),
             each naming the code resource
  dlle 1000  the entry function's name, as the image exports it without the
             leading underscore
  STR  1000  the name, "Manufacturer: Name"
  STR  1001  a one-line description
The product build passes the values from the product description.
"""
import argparse
import struct
import sys

kResourceId = 1000
kInfoId = kResourceId + 1

# thng register flags: several platform entries follow (8), and the newest
# version of the component wins when several are installed (1).
kRegisterFlags = 0x8 | 0x1
# Platform entry: the component may be called from any thread, and the code
# is a native entry point of the slice's processor: 8 for x86-64, 9 for
# arm64 (after 6, IA-32, and 7, 64-bit PowerPC).
kPlatformFlags = 0x10000000
kPlatformTypes = {"x86_64": 8, "arm64": 9}

kDataOffset = 256  # data area right after the header and its reserved bytes


def four_char_code(text):
    data = text.encode("ascii")
    if len(data) != 4:
        raise ValueError(f"'{text}' is not a four-character code")
    return data


def pascal_string(text):
    data = text.encode("mac_roman")
    if len(data) > 255:
        raise ValueError(f"'{text}' is longer than a Pascal string holds")
    return bytes([len(data)]) + data


def thng(component_type, subtype, manufacturer, version, platforms):
    no_resource = b"\0\0\0\0" + struct.pack(">h", 0)
    record = (four_char_code(component_type) + four_char_code(subtype) + four_char_code(manufacturer)
              + struct.pack(">II", 0, 0)                              # component flags, mask
              + no_resource                                            # code: given per platform
              + b"STR " + struct.pack(">h", kResourceId)               # name
              + b"STR " + struct.pack(">h", kInfoId)                   # info
              + no_resource                                            # icon
              + struct.pack(">IIhI", version, kRegisterFlags, 0, len(platforms)))  # version, flags, icon family
    for platform in platforms:
        record += (struct.pack(">I", kPlatformFlags) + b"dlle"
                   + struct.pack(">hh", kResourceId, kPlatformTypes[platform]))
    assert len(record) == 58 + 12 * len(platforms)
    return record


def resource_file(resources):
    """resources: [(type bytes, id, data bytes)], written in this order."""
    data = bytearray()
    offsets = []
    for _, _, payload in resources:
        offsets.append(len(data))
        data += struct.pack(">I", len(payload)) + payload

    types = []
    for kind, _, _ in resources:
        if kind not in types:
            types.append(kind)
    type_list = bytearray(struct.pack(">H", len(types) - 1))
    references = bytearray()
    reference_start = 2 + 8 * len(types)
    for kind in types:
        mine = [(rid, offsets[i]) for i, (k, rid, _) in enumerate(resources) if k == kind]
        type_list += kind + struct.pack(">HH", len(mine) - 1, reference_start + len(references))
        for rid, offset in mine:
            assert offset < 1 << 24
            # ID, no name, no attributes, 24-bit data offset, reserved
            references += struct.pack(">hHI", rid, 0xFFFF, offset) + b"\0\0\0\0"

    type_list_offset = 28
    name_list_offset = type_list_offset + len(type_list) + len(references)
    map_length = name_list_offset
    header = struct.pack(">IIII", kDataOffset, kDataOffset + len(data), len(data), map_length)
    resource_map = (header + b"\0" * 6 + struct.pack(">HHH", 0, type_list_offset, name_list_offset)
                    + type_list + references)
    assert len(resource_map) == map_length
    return header + b"\0" * (kDataOffset - len(header)) + bytes(data) + resource_map


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--type", required=True)
    parser.add_argument("--subtype", required=True)
    parser.add_argument("--manufacturer", required=True)
    parser.add_argument("--version", required=True, type=lambda text: int(text, 0))
    parser.add_argument("--name", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--entry", required=True)
    parser.add_argument("--platforms", required=True, nargs="+", choices=sorted(kPlatformTypes))
    args = parser.parse_args(argv)

    entry = args.entry.encode("ascii")
    if not entry or b"\0" in entry:
        parser.error("the entry name must be a non-empty identifier")
    contents = resource_file([
        (b"thng", kResourceId, thng(args.type, args.subtype, args.manufacturer, args.version, args.platforms)),
        (b"dlle", kResourceId, entry + b"\0"),
        (b"STR ", kResourceId, pascal_string(args.name)),
        (b"STR ", kInfoId, pascal_string(args.description)),
    ])
    with open(args.output, "wb") as f:
        f.write(contents)


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except ValueError as error:
        sys.exit(f"registration_resource.py: {error}")
