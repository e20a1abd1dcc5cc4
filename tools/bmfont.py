"""Bitmap fonts in the AngelCode BMFont text format, drawn from the 5x7 pixel font.

Metrics are texture pixels of the page (the engine divides by the content scale factor). Each
font pixel is K texture pixels; glyphs carry a one-font-pixel outline, so a glyph picture is
(width + 2) x 9 font pixels and is drawn one font pixel left of the pen and at the line top.
"""
from __future__ import annotations

import os

import numpy as np
from PIL import Image

import px
import pixfont

C = px.hexc

# name -> (font pixel size in texture pixels, ink top colour, ink bottom colour, outline colour)
STYLES = {
    "time_font_white": (2, C("ffffff"), C("ffffff"), px.OUTLINE),
    "main_font_distance": (2, C("fff6b0"), C("ffb020"), px.OUTLINE),
    "main_font_select": (3, C("ffffff"), C("fff27a"), px.OUTLINE),
}


def _glyph(ch: str, top, bottom, outline, k: int) -> Image.Image:
    ink = pixfont.render(ch, px.WHITE)
    a = np.asarray(ink).copy()
    for y in range(a.shape[0]):
        col = px.mix(top, bottom, y / (pixfont.HEIGHT - 1))
        a[y][a[y][:, 3] > 0] = col
    img = px.new(ink.width + 2, pixfont.HEIGHT + 2)
    img.alpha_composite(Image.fromarray(a, "RGBA"), (1, 1))
    img = px.outline(img, outline, diagonal=True)
    return px.up(img, k)


def write(name: str, chars: str, out_dir: str) -> None:
    k, top, bottom, outline = STYLES[name]
    glyphs = {c: _glyph(c, top, bottom, outline, k) for c in chars if c != " "}
    # pack in rows, in character order
    page_w = 256
    x = y = row_h = 0
    pos = {}
    for c in chars:
        if c == " ":
            continue
        g = glyphs[c]
        if x + g.width + 1 > page_w:
            x, y = 0, y + row_h + 1
            row_h = 0
        pos[c] = (x, y)
        x += g.width + 1
        row_h = max(row_h, g.height)
    page_h = 1
    while page_h < y + row_h:
        page_h *= 2
    page = px.new(page_w, page_h)
    for c, (gx, gy) in pos.items():
        page.alpha_composite(glyphs[c], (gx, gy))
    png = f"{name}.png"
    os.makedirs(out_dir, exist_ok=True)
    page.save(os.path.join(out_dir, png), compress_level=6)
    line_h = (pixfont.HEIGHT + 3) * k
    base = (pixfont.HEIGHT + 1) * k
    lines = [
        f'info face="{name}" size={line_h} bold=0 italic=0 charset="" unicode=1 stretchH=100 '
        f"smooth=0 aa=0 padding=0,0,0,0 spacing=1,1 outline=1",
        f"common lineHeight={line_h} base={base} scaleW={page_w} scaleH={page_h} pages=1 packed=0 "
        f"alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4",
        f'page id=0 file="{png}"',
        f"chars count={len(chars)}",
    ]
    for c in sorted(chars, key=ord):
        if c == " ":
            lines.append(f"char id=32   x=0     y=0     width=0     height=0     xoffset=0     "
                         f"yoffset=0     xadvance={(pixfont.SPACE_WIDTH + pixfont.GAP) * k}    page=0  chnl=15")
            continue
        gx, gy = pos[c]
        g = glyphs[c]
        adv = (pixfont.glyph_width(c) + pixfont.GAP) * k
        lines.append(f"char id={ord(c):<4} x={gx:<5} y={gy:<5} width={g.width:<5} height={g.height:<5} "
                     f"xoffset={-k:<5} yoffset=0     xadvance={adv:<5} page=0  chnl=15")
    lines.append("kernings count=0")
    with open(os.path.join(out_dir, f"{name}.fnt"), "w", encoding="utf-8", newline="\n") as fh:
        fh.write("\n".join(lines) + "\n")
