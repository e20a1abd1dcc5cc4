"""Sprite-sheet packing and the texture-packer property list (format 2).

Frames arrive at texture resolution (already scaled x2). Each frame is trimmed to its opaque
bounding box; the plist keeps the untrimmed size (sourceSize) and the offset from the source's
centre to the trimmed rectangle's centre with y pointing up, so a sprite has the size of the
untrimmed picture. Frames are stored upright: a renderer that blits rectangles (SDL's software
renderer) would otherwise need a transposed copy of the whole sheet to show a turned frame, which
costs a sheet's worth of memory and a slow blit per draw. Everything is deterministic: frames are
sorted by a total order before packing.
"""
from __future__ import annotations

import os
from dataclasses import dataclass

import numpy as np
from PIL import Image

MAX_SIZE = 4096
PADDING = 2  # transparent texture pixels between frames (no bleeding under linear filtering)


@dataclass
class Placed:
    name: str
    image: Image.Image      # trimmed
    src_w: int
    src_h: int
    trim_x: int             # top-left of the trimmed rect in the source
    trim_y: int
    x: int = 0
    y: int = 0


def trim(name: str, img: Image.Image) -> Placed:
    a = np.asarray(img)[:, :, 3]
    ys, xs = np.nonzero(a)
    if len(xs) == 0:
        raise ValueError(f"frame {name} is fully transparent; draw something or drop it")
    x0, x1, y0, y1 = int(xs.min()), int(xs.max()) + 1, int(ys.min()), int(ys.max()) + 1
    return Placed(name, img.crop((x0, y0, x1, y1)), img.width, img.height, x0, y0)


def _pack_width(frames: list[Placed], width: int) -> int | None:
    """First-fit shelf packing into the given width (frames tallest first, so a shelf is as tall as
    its first frame and each later frame goes on the first shelf with room left); returns the used
    height or None if a frame is too wide."""
    shelves: list[list[int]] = []  # [y, height, x used]
    bottom = 0
    for f in frames:
        w, h = f.image.size
        if w + PADDING > width:
            return None
        shelf = next((s for s in shelves if s[2] + w + PADDING <= width), None)
        if shelf is None:
            shelf = [bottom, h + PADDING, 0]
            shelves.append(shelf)
            bottom += h + PADDING
        f.x, f.y = shelf[2] + PADDING // 2, shelf[0] + PADDING // 2
        shelf[2] += w + PADDING
    return bottom


def pack(frames: dict[str, Image.Image]) -> tuple[Image.Image, list[Placed]]:
    placed = [trim(n, frames[n]) for n in sorted(frames)]
    # Tallest first, so each shelf's height is set by its first frame.
    placed.sort(key=lambda f: (-f.image.height, f.name))
    best = None
    for width in (256, 512, 1024, 2048, 4096):
        h = _pack_width(placed, width)
        if h is None or h > MAX_SIZE:
            continue
        h = (h + 7) // 8 * 8
        # Squarest sheet first (some renderers cap the texture side), then the smallest area.
        if best is None or (max(width, h), width * h) < (max(best), best[0] * best[1]):
            best = (width, h)
    if best is None:
        raise ValueError("frames do not fit into a 4096x4096 sheet; split the sheet")
    width, height = best
    _pack_width(placed, width)
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for f in placed:
        sheet.paste(f.image, (f.x, f.y))
    return sheet, placed


def _esc(s: str) -> str:
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def plist_frames_xml(placed: list[Placed], texture_name: str, size: tuple[int, int]) -> str:
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "    <dict>", "        <key>frames</key>", "        <dict>"]
    for f in sorted(placed, key=lambda p: p.name):
        w, h = f.image.size
        ox = (f.trim_x + w / 2) - f.src_w / 2
        oy = f.src_h / 2 - (f.trim_y + h / 2)
        out += [f"            <key>{_esc(f.name)}</key>", "            <dict>",
                "                <key>frame</key>",
                f"                <string>{{{{{f.x},{f.y}}},{{{w},{h}}}}}</string>",
                "                <key>offset</key>",
                f"                <string>{{{_num(ox)},{_num(oy)}}}</string>",
                "                <key>rotated</key>",
                "                <false/>",
                "                <key>sourceColorRect</key>",
                f"                <string>{{{{{f.trim_x},{f.trim_y}}},{{{w},{h}}}}}</string>",
                "                <key>sourceSize</key>",
                f"                <string>{{{f.src_w},{f.src_h}}}</string>",
                "            </dict>"]
    out += ["        </dict>", "        <key>metadata</key>", "        <dict>",
            "            <key>format</key>", "            <integer>2</integer>",
            "            <key>realTextureFileName</key>", f"            <string>{_esc(texture_name)}</string>",
            "            <key>size</key>", f"            <string>{{{size[0]},{size[1]}}}</string>",
            "            <key>textureFileName</key>", f"            <string>{_esc(texture_name)}</string>",
            "        </dict>", "    </dict>", "</plist>", ""]
    return "\n".join(out)


def _num(v: float) -> str:
    return str(int(v)) if float(v).is_integer() else f"{v:g}"


def write_sheet(frames: dict[str, Image.Image], plist_path: str) -> list[Placed]:
    sheet, placed = pack(frames)
    png_path = plist_path[:-len(".plist")] + ".png"
    os.makedirs(os.path.dirname(plist_path), exist_ok=True)
    sheet.save(png_path, optimize=False, compress_level=6)
    with open(plist_path, "w", encoding="utf-8", newline="\n") as fh:
        fh.write(plist_frames_xml(placed, os.path.basename(png_path), sheet.size))
    return placed
