"""Reads a data-fork resource file: header, data area, map, type list and
reference lists, every integer big-endian. Each offset and length is checked
against the file before it is followed, so a damaged file is refused with a
reason rather than misread."""
import struct


class ResourceError(ValueError):
    pass


def _unpack(fmt, data, offset, what):
    size = struct.calcsize(fmt)
    if offset < 0 or offset + size > len(data):
        raise ResourceError(f"{what} at {offset} runs past the end ({len(data)} bytes)")
    return struct.unpack_from(fmt, data, offset)


def read_resources(data):
    """{(type, id): bytes} of every resource; type as a 4-character str."""
    data_offset, map_offset, data_length, map_length = _unpack(">IIII", data, 0, "the header")
    if data_offset + data_length > len(data) or map_offset + map_length > len(data):
        raise ResourceError("the header's data area or map lies outside the file")
    if data_offset < 256 or (data_offset < map_offset + map_length and map_offset < data_offset + data_length):
        raise ResourceError("the data area overlaps the header or the map")
    resource_map = data[map_offset:map_offset + map_length]
    type_list_offset, name_list_offset = _unpack(">HH", resource_map, 24, "the map's list offsets")
    (type_count_minus_one,) = _unpack(">H", resource_map, type_list_offset, "the type count")

    resources = {}
    for index in range(type_count_minus_one + 1):
        kind, count_minus_one, references = _unpack(
            ">4sHH", resource_map, type_list_offset + 2 + 8 * index, f"type entry {index}")
        kind = kind.decode("mac_roman")
        for number in range(count_minus_one + 1):
            entry = type_list_offset + references + 12 * number
            rid, name_offset, attributes_and_offset, reserved = _unpack(
                ">hHII", resource_map, entry, f"reference {number} of '{kind}'")
            if name_offset != 0xFFFF:
                (name_length,) = _unpack(">B", resource_map, name_list_offset + name_offset, "a name")
            offset = attributes_and_offset & 0xFFFFFF
            (length,) = _unpack(">I", data, data_offset + offset, f"the length of '{kind}' {rid}")
            start = data_offset + offset + 4
            if start + length > data_offset + data_length:
                raise ResourceError(f"'{kind}' {rid} runs past the data area")
            if (kind, rid) in resources:
                raise ResourceError(f"'{kind}' {rid} appears twice")
            resources[(kind, rid)] = bytes(data[start:start + length])
    return resources


def pascal_string(data):
    if not data or data[0] + 1 != len(data):
        raise ResourceError("not a Pascal string of its resource's length")
    return data[1:].decode("mac_roman")
