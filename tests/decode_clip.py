#!/usr/bin/python3
"""Decodes an animated GIF or WebP with Pillow, a decoder apart from FFmpeg's.

decode_clip.py CLIP RAW: writes every frame, composed as a viewer shows it, to RAW
as 8-bit RGB one after another, and prints on one line as JSON the size, each
frame's duration in milliseconds, the loop count and, for a GIF, how many frames
carry a local colour table (read from the file's own blocks).
"""
import json
import struct
import sys

from PIL import Image


def gif_local_tables(data):
    """Image descriptors with their local colour table flag set, by walking the blocks."""
    flags = data[10]
    pos = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    local = 0
    while pos < len(data):
        block = data[pos]
        if block == 0x3B:  # trailer
            break
        if block == 0x21:  # extension: label, then sub-blocks
            pos += 2
        elif block == 0x2C:  # image descriptor, then its table, then LZW data
            packed = data[pos + 9]
            pos += 10
            if packed & 0x80:
                local += 1
                pos += 3 << ((packed & 7) + 1)
            pos += 1  # the LZW minimum code size
        else:
            raise ValueError("not a GIF block at %d" % pos)
        while data[pos] != 0:
            pos += data[pos] + 1
        pos += 1
    return local


def webp_durations(data):
    """The ANMF chunks' durations (Pillow 9 does not report them)."""
    durations, pos = [], 12
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if tag == b"ANMF":
            durations.append(int.from_bytes(data[pos + 20:pos + 23], "little"))
        pos += 8 + size + (size & 1)
    return durations


def main():
    path, raw_path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    image = Image.open(path)
    durations = []
    with open(raw_path, "wb") as raw:
        for i in range(getattr(image, "n_frames", 1)):
            image.seek(i)
            durations.append(image.info.get("duration", 0))
            raw.write(image.convert("RGB").tobytes())
    result = {"width": image.size[0], "height": image.size[1], "loop": image.info.get("loop")}
    if data[:3] == b"GIF":
        result["durations"] = [int(d) for d in durations]
        result["local_tables"] = gif_local_tables(data)
    else:
        result["durations"] = webp_durations(data)
    print(json.dumps(result))


main()
