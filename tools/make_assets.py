#!/usr/bin/python3
"""Generates the game's assets into a resource root:

  images/    sprite sheets (texture-packer plist format 2 + PNG) and plain pictures
  images/loading/  the loading screen's sheet
  fonts/     the TrueType fonts (copied from Debian packages, licences beside them) and the
             bitmap fonts (BMFont text format)
  sounds/    music loops and effects (MP3)
  particle/  particle descriptions and their textures
  stage/     map tilesets
  icons/     hicolor application icons

Deterministic: the same sources give byte-identical files. Usage:
  make_assets.py --out DIR [--only-sheets] [--no-sound] [--contact-sheets DIR] [--jobs N]
"""
from __future__ import annotations

import argparse
import os
import shutil
import sys
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import asset_names as names  # noqa: E402
import px  # noqa: E402

# name in fonts/ -> the Debian font file it is a copy of (licence notes in assets/licenses/)
TRUETYPE_SOURCES = {
    "Morvek_Basic.ttf": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "PixelMplus10-Regular.ttf": "/usr/share/fonts/opentype/mplus/Mplus1Code-Medium.otf",
}


def sheet_frames(sheet: str) -> dict:
    """1x pictures of one sheet, keyed by frame name."""
    if sheet.startswith("main_gameimage_back_"):
        import art_stages
        n = int(sheet[len("main_gameimage_back_"):-len(".plist")])
        return {f"level{n}/{k}": v for k, v in art_stages.pictures(n).items()}
    if sheet == "main_gameimage.plist":
        import art_hero
        import art_actors
        import art_screens
        out = {}
        out.update(art_hero.frames())
        out.update(art_actors.frames())
        out.update(art_screens.hud_frames())
        return out
    import art_screens
    return {
        "title_gameimage.plist": art_screens.title_frames,
        "main_gameimage_select.plist": art_screens.select_frames,
        "help_gameimage.plist": art_screens.help_frames,
        "ending_gameimage.plist": art_screens.ending_frames,
        "loading/main_gameimage_loading.plist": art_screens.loading_frames,
    }[sheet]()


def build_sheet(args: tuple[str, str]) -> str:
    sheet, images_dir = args
    import art_screens
    import packer
    frames = sheet_frames(sheet)
    expected = set(names.SHEETS[sheet])
    missing = expected - set(frames)
    extra = set(frames) - expected
    assert not missing and not extra, (
        f"{sheet}: frames drawn and asset_names.SHEETS disagree; missing {sorted(missing)}, "
        f"extra {sorted(extra)} - update one of them")
    scaled = {k: px.up(v, px.SCALE * art_screens.PIXEL_SCALE.get(k, 1)) for k, v in frames.items()}
    packer.write_sheet(scaled, os.path.join(images_dir, sheet))
    return sheet


def build_misc(root: str) -> None:
    import art_screens
    import art_tiles
    import art_hero
    import bmfont
    import particles
    images = os.path.join(root, "images")
    os.makedirs(images, exist_ok=True)
    px.up(art_screens.moreapps_button()).save(os.path.join(images, "title_btn_moreapps.png"),
                                              compress_level=6)
    stage = os.path.join(root, "stage")
    os.makedirs(stage, exist_ok=True)
    for n in names.STAGES:
        art_tiles.tiles(n).save(os.path.join(stage, f"tiles_level{n}.png"), compress_level=9)
    fonts = os.path.join(root, "fonts")
    for f in names.BITMAP_FONTS:
        bmfont.write(f[:-4], names.BITMAP_FONT_CHARS, fonts)
    particles.write_all(os.path.join(root, "particle"))
    for size in names.ICON_SIZES:
        d = os.path.join(root, "icons", "hicolor", f"{size}x{size}", "apps")
        os.makedirs(d, exist_ok=True)
        art_hero.icon(size).save(os.path.join(d, "morvek.png"), compress_level=9)


def copy_fonts(root: str, licence_dir: str) -> None:
    fonts = os.path.join(root, "fonts")
    os.makedirs(fonts, exist_ok=True)
    for name, src in TRUETYPE_SOURCES.items():
        shutil.copyfile(src, os.path.join(fonts, name))
        lic = os.path.join(licence_dir, name[:-4] + ".LICENSE.txt")
        shutil.copyfile(lic, os.path.join(fonts, os.path.basename(lic)))


def contact_sheets(out_dir: str) -> None:
    """One picture per sheet with its frames at 2x on a checkerboard, for looking at the art."""
    from PIL import Image
    import numpy as np
    os.makedirs(out_dir, exist_ok=True)
    for sheet in names.SHEETS:
        frames = sheet_frames(sheet)
        width, x, y, row_h, spots = 1100, 0, 0, 0, []
        for k in sorted(frames, key=lambda k: (-frames[k].height, k)):
            f = px.up(frames[k], 1)
            if x + f.width > width:
                x, y, row_h = 0, y + row_h + 4, 0
            spots.append((f, x, y))
            x += f.width + 4
            row_h = max(row_h, f.height)
        h = y + row_h
        yy, xx = np.mgrid[0:h, 0:width]
        chk = np.where(((xx // 8 + yy // 8) % 2)[:, :, None] == 0, [200, 120, 200, 255], [150, 90, 150, 255])
        img = Image.fromarray(chk.astype(np.uint8), "RGBA")
        for f, fx, fy in spots:
            img.alpha_composite(f, (fx, fy))
        img.save(os.path.join(out_dir, sheet.replace("/", "_").replace(".plist", ".png")))


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="resource root to write")
    ap.add_argument("--only-sheets", action="store_true", help="sprite sheets only (fast check)")
    ap.add_argument("--no-sound", action="store_true", help="skip the MP3 files")
    ap.add_argument("--licences", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                       "..", "assets", "licenses"))
    ap.add_argument("--contact-sheets", help="also write a picture of each sheet's frames to this folder")
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    ap.add_argument("--stamp", help="file touched when everything is written")
    a = ap.parse_args()
    root = os.path.abspath(a.out)
    images = os.path.join(root, "images")
    os.makedirs(os.path.join(images, "loading"), exist_ok=True)
    with ProcessPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        sheets = pool.map(build_sheet, [(s, images) for s in names.SHEETS])
        if not a.only_sheets:
            misc = pool.submit(build_misc, root)
            if not a.no_sound:
                import audio
                audio.write_all(os.path.join(root, "sounds"), jobs=a.jobs)
            copy_fonts(root, a.licences)
            misc.result()
        list(sheets)
    if a.contact_sheets:
        contact_sheets(a.contact_sheets)
    if a.stamp:
        with open(a.stamp, "w") as fh:
            fh.write("assets generated\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
