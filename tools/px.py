"""Pixel-art canvas helpers.

Every picture is authored at 1x logical pixels (one design point = one pixel here) as an RGBA
Pillow image and scaled up x2 with nearest-neighbour when it goes into a sheet, so that all art
shares one chunky pixel grid. Drawing uses Pillow's aliased primitives plus a few numpy passes
(outline, shading) that keep the palette small and the edges hard.
"""
from __future__ import annotations

import numpy as np
from PIL import Image, ImageDraw

SCALE = 2  # texture pixels per design point (the content scale factor)

Color = tuple


def hexc(s: str, a: int = 255) -> Color:
    s = s.lstrip("#")
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), a)


def shade(c: Color, f: float) -> Color:
    """Darker (f < 1) or lighter (f > 1, towards white) version of a colour."""
    r, g, b = c[:3]
    a = c[3] if len(c) > 3 else 255
    if f <= 1.0:
        return (int(r * f), int(g * f), int(b * f), a)
    t = min(f - 1.0, 1.0)
    return (int(r + (255 - r) * t), int(g + (255 - g) * t), int(b + (255 - b) * t), a)


def mix(c1: Color, c2: Color, t: float) -> Color:
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


OUTLINE = hexc("241a2e")
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def new(w: int, h: int, fill: Color = CLEAR) -> Image.Image:
    return Image.new("RGBA", (w, h), fill)


def draw(img: Image.Image) -> ImageDraw.ImageDraw:
    return ImageDraw.Draw(img)


def from_ascii(rows: list[str], palette: dict[str, Color]) -> Image.Image:
    """Picture from rows of palette characters; '.' and ' ' are transparent."""
    h = len(rows)
    w = max(len(r) for r in rows)
    img = new(w, h)
    px = img.load()
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in ". ":
                continue
            px[x, y] = palette[ch]
    return img


def outline(img: Image.Image, color: Color = OUTLINE, diagonal: bool = False) -> Image.Image:
    """Adds a one-pixel border around the opaque pixels (inside the same canvas)."""
    a = np.asarray(img).copy()
    solid = a[:, :, 3] > 0
    ring = np.zeros_like(solid)
    ring[1:, :] |= solid[:-1, :]
    ring[:-1, :] |= solid[1:, :]
    ring[:, 1:] |= solid[:, :-1]
    ring[:, :-1] |= solid[:, 1:]
    if diagonal:
        ring[1:, 1:] |= solid[:-1, :-1]
        ring[:-1, :-1] |= solid[1:, 1:]
        ring[1:, :-1] |= solid[:-1, 1:]
        ring[:-1, 1:] |= solid[1:, :-1]
    ring &= ~solid
    a[ring] = color
    return Image.fromarray(a, "RGBA")


def silhouette(img: Image.Image, color: Color = WHITE) -> Image.Image:
    """Same shape, one flat colour: the overlay that a tint action colours."""
    a = np.asarray(img).copy()
    solid = a[:, :, 3] > 0
    a[solid] = color
    a[~solid] = 0
    return Image.fromarray(a, "RGBA")


def up(img: Image.Image, k: int = SCALE) -> Image.Image:
    return img.resize((img.width * k, img.height * k), Image.NEAREST)


def paste(dst: Image.Image, src: Image.Image, x: int, y: int) -> None:
    dst.alpha_composite(src, (x, y))


def flip_x(img: Image.Image) -> Image.Image:
    return img.transpose(Image.FLIP_LEFT_RIGHT)


def vgradient(w: int, h: int, stops: list[tuple[float, Color]], bands: int = 0) -> Image.Image:
    """Vertical gradient; with bands > 0 it is quantised into that many flat stripes
    (the banded sky of pixel art instead of a smooth ramp)."""
    ys = np.arange(h, dtype=np.float64) / max(h - 1, 1)
    if bands > 0:
        ys = np.floor(ys * bands) / max(bands - 1, 1)
        ys = np.clip(ys, 0.0, 1.0)
    pos = np.array([s[0] for s in stops])
    cols = np.array([s[1] for s in stops], dtype=np.float64)
    out = np.zeros((h, w, 4), dtype=np.uint8)
    for ch in range(4):
        out[:, :, ch] = np.round(np.interp(ys, pos, cols[:, ch]))[:, None]
    return Image.fromarray(out, "RGBA")


def dither_mask(w: int, h: int, level: float) -> np.ndarray:
    """Ordered 4x4 Bayer mask, True where a pixel is on for the given coverage 0..1."""
    bayer = np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]) / 16.0
    tile = np.tile(bayer, (h // 4 + 1, w // 4 + 1))[:h, :w]
    return tile < level


def fill_where(img: Image.Image, mask: np.ndarray, color: Color) -> Image.Image:
    a = np.asarray(img).copy()
    a[mask] = color
    return Image.fromarray(a, "RGBA")


class Rng:
    """Small deterministic generator (xorshift) so art never depends on the global random state."""

    def __init__(self, seed: int):
        self.s = (seed * 2654435761 + 0x9E3779B9) & 0xFFFFFFFF or 1

    def next(self) -> int:
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s & 0xFFFFFFFF
        return self.s

    def randint(self, lo: int, hi: int) -> int:
        return lo + self.next() % (hi - lo + 1)

    def random(self) -> float:
        return self.next() / 4294967296.0


def wrap_paste(dst: Image.Image, src: Image.Image, x: int, y: int) -> None:
    """Pastes with horizontal wrap-around so strips stay seamless at their left/right edges."""
    w = dst.width
    x %= w
    dst.alpha_composite(src, (x, y)) if x + src.width <= w else None
    if x + src.width > w:
        # split into the part that fits and the part that wraps
        first = w - x
        dst.alpha_composite(src.crop((0, 0, first, src.height)), (x, y))
        dst.alpha_composite(src.crop((first, 0, src.width, src.height)), (0, y))


def inner_outline(img: Image.Image, color: Color = OUTLINE) -> Image.Image:
    """Darkens the opaque pixels on the shape's edge (or the canvas edge): an outline that never
    grows the shape, for pictures that must stay inside a fixed outline."""
    a = np.asarray(img).copy()
    solid = a[:, :, 3] > 0
    pad = np.pad(solid, 1, constant_values=False)
    edge = solid & ~(pad[:-2, 1:-1] & pad[2:, 1:-1] & pad[1:-1, :-2] & pad[1:-1, 2:])
    a[edge] = color
    return Image.fromarray(a, "RGBA")
