#!/usr/bin/python3
"""Checks a generated resource root against the names the game asks for.

Usage: test_assets.py --assets DIR [unittest arguments, e.g. a test class name]
With --generate the tool first writes a fresh tree into DIR (used when the build does not
generate assets itself).
"""
from __future__ import annotations

import argparse
import hashlib
import os
import plistlib
import re
import subprocess
import sys
import tempfile
import unittest
import wave
import base64
import gzip
import io

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
sys.path.insert(0, TOOLS)

import asset_names as names  # noqa: E402

ASSETS = ""


def parse_rect(s: str) -> tuple[int, int, int, int]:
    v = [float(x) for x in re.findall(r"-?\d+(?:\.\d+)?", s)]
    return tuple(int(x) for x in v)  # type: ignore[return-value]


def load_sheet(rel: str):
    path = os.path.join(ASSETS, "images", rel)
    with open(path, "rb") as fh:
        plist = plistlib.load(fh)
    tex = os.path.join(os.path.dirname(path), plist["metadata"]["textureFileName"])
    return plist, Image.open(tex).convert("RGBA")


class SheetTest(unittest.TestCase):
    def test_every_frame_lies_inside_its_texture_and_shows_something(self):
        for rel in names.SHEETS:
            plist, tex = load_sheet(rel)
            meta = plist["metadata"]
            self.assertEqual(meta["format"], 2, rel)
            self.assertEqual(parse_rect(meta["size"]), tex.size, rel)
            self.assertLessEqual(max(tex.size), 4096, rel)
            alpha = np.asarray(tex)[:, :, 3]
            for name, f in plist["frames"].items():
                x, y, w, h = parse_rect(f["frame"])
                if f["rotated"]:
                    w, h = h, w  # stored lying down: the texture rect is h x w
                with self.subTest(sheet=rel, frame=name):
                    self.assertTrue(x >= 0 and y >= 0 and x + w <= tex.width and y + h <= tex.height)
                    self.assertGreater(int(alpha[y:y + h, x:x + w].max()), 0, "fully transparent")

    def test_trim_offsets_match_the_source_rectangle(self):
        for rel in names.SHEETS:
            plist, _ = load_sheet(rel)
            for name, f in plist["frames"].items():
                _, _, w, h = parse_rect(f["frame"])
                sx, sy, sw, sh = parse_rect(f["sourceColorRect"])
                src_w, src_h = parse_rect(f["sourceSize"])
                ox, oy = parse_rect(f["offset"])
                with self.subTest(sheet=rel, frame=name):
                    self.assertEqual((sw, sh), (w, h))
                    self.assertTrue(0 <= sx and sx + sw <= src_w and 0 <= sy and sy + sh <= src_h)
                    self.assertEqual(ox, sx + w / 2 - src_w / 2)
                    self.assertEqual(oy, src_h / 2 - (sy + h / 2))  # y up

    def test_no_frame_is_stored_rotated(self):
        # A turned frame makes the software renderer keep and blit a transposed copy of its sheet.
        for rel in names.SHEETS:
            plist, _ = load_sheet(rel)
            rotated = sorted(n for n, f in plist["frames"].items() if f["rotated"])
            self.assertEqual(rotated, [], rel)

    def test_every_frame_the_game_uses_is_in_its_sheet(self):
        for rel, frames in names.SHEETS.items():
            plist, _ = load_sheet(rel)
            missing = sorted(set(frames) - set(plist["frames"]))
            self.assertEqual(missing, [], rel)

    def test_frame_names_are_unique_across_sheets(self):
        # Unloading one sheet removes its frame names; a name in two sheets would vanish from both.
        seen: dict[str, str] = {}
        for rel in names.SHEETS:
            plist, _ = load_sheet(rel)
            for name in plist["frames"]:
                self.assertNotIn(name, seen, f"{name} is in {rel} and {seen.get(name)}")
                seen[name] = rel

    def test_outlined_enemies_have_their_collision_widths(self):
        plist, _ = load_sheet("main_gameimage.plist")
        for kind, (width, pts) in names.ENEMY_OUTLINES.items():
            for f in (1, 2):
                src_w, src_h = parse_rect(plist["frames"][f"{kind}_{f}.png"]["sourceSize"])
                self.assertEqual(src_w, width, kind)
                self.assertGreaterEqual(src_h, max(y for _, y in pts), kind)

    def test_overlay_frames_are_white_silhouettes_of_the_hero(self):
        plist, tex = load_sheet("main_gameimage.plist")
        pix = np.asarray(tex)

        def picture(name):
            f = plist["frames"][name]
            x, y, w, h = parse_rect(f["frame"])
            img = pix[y:y + (w if f["rotated"] else h), x:x + (h if f["rotated"] else w)]
            if f["rotated"]:
                img = np.rot90(img, 1)  # undo the clockwise storage
            return f["sourceSize"], f["sourceColorRect"], img

        for base in names.seq("main_player_run_%d", 1, 4) + names.seq("main_player_jump_%d", 1, 2):
            size, rect, img = picture(base + ".png")
            wsize, wrect, wimg = picture(base + "_w.png")
            with self.subTest(frame=base):
                self.assertEqual((size, rect), (wsize, wrect))
                self.assertTrue(np.array_equal(img[:, :, 3] > 0, wimg[:, :, 3] > 0))
                self.assertTrue((wimg[wimg[:, :, 3] > 0][:, :3] == 255).all())

    def test_plain_images_exist(self):
        for rel in names.PLAIN_IMAGES:
            img = Image.open(os.path.join(ASSETS, "images", rel))
            self.assertGreater(img.width, 0)


class FontTest(unittest.TestCase):
    def parse_fnt(self, path):
        chars, page = {}, None
        with open(path, encoding="utf-8") as fh:
            lines = fh.read().splitlines()
        self.assertTrue(lines[0].startswith("info ") and lines[1].startswith("common "), path)
        for line in lines:
            kv = dict(re.findall(r'(\w+)=("[^"]*"|-?\d+(?:,-?\d+)*)', line))
            if line.startswith("page "):
                page = kv["file"].strip('"')
            elif line.startswith("char "):
                chars[int(kv["id"])] = {k: int(v) for k, v in kv.items()}
        return chars, page

    def test_bitmap_fonts_hold_every_printed_character_inside_their_page(self):
        for fnt in names.BITMAP_FONTS:
            path = os.path.join(ASSETS, "fonts", fnt)
            chars, page = self.parse_fnt(path)
            img = Image.open(os.path.join(os.path.dirname(path), page))
            for c in names.BITMAP_FONT_CHARS:
                with self.subTest(font=fnt, char=c):
                    self.assertIn(ord(c), chars)
                    ch = chars[ord(c)]
                    self.assertGreater(ch["xadvance"], 0)
                    self.assertLessEqual(ch["x"] + ch["width"], img.width)
                    self.assertLessEqual(ch["y"] + ch["height"], img.height)

    def test_truetype_fonts_are_present_with_their_licences(self):
        for ttf in names.TRUETYPE_FONTS:
            path = os.path.join(ASSETS, "fonts", ttf)
            with open(path, "rb") as fh:
                magic = fh.read(4)
            self.assertIn(magic, (b"\x00\x01\x00\x00", b"OTTO", b"true"), ttf)
            self.assertTrue(os.path.isfile(path[:-4] + ".LICENSE.txt"), ttf)


class SoundTest(unittest.TestCase):
    def decode(self, mp3):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "x.wav")
            subprocess.run(["lame", "--quiet", "--decode", mp3, out], check=True)
            with wave.open(out) as w:
                data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
                return data, w.getframerate(), w.getnchannels()

    def test_every_sound_decodes_to_the_intended_length_and_is_not_silent(self):
        import audio
        lengths = audio.effect_lengths()
        for name in names.MUSIC + names.EFFECTS:
            key = name[:-4]
            data, rate, ch = self.decode(os.path.join(ASSETS, "sounds", name))
            secs = len(data) / ch / rate
            want = audio.music_length(key) if key in audio.SONGS else lengths[key]
            with self.subTest(sound=name):
                self.assertAlmostEqual(secs, want, delta=0.06)
                self.assertGreater(np.abs(data).max(), 2000)
                if key in audio.SONGS:
                    self.assertTrue(10.0 <= secs <= 20.0)
                    # the loop seam: both ends close to silence, so repeating does not click
                    self.assertLess(np.abs(data[:8].astype(int)).max(), 1000)
                    self.assertLess(np.abs(data[-8:].astype(int)).max(), 1000)
                else:
                    self.assertLess(secs, 1.5)


class ParticleTest(unittest.TestCase):
    KEYS = ["maxParticles", "duration", "emitterType", "angle", "angleVariance", "speed",
            "speedVariance", "gravityx", "gravityy", "particleLifespan", "startParticleSize",
            "finishParticleSize", "startColorRed", "finishColorAlpha", "sourcePositionVariancex",
            "blendFuncSource", "blendFuncDestination", "emissionRate", "textureFileName",
            "textureImageData"]

    def test_particles_load_and_their_textures_resolve(self):
        embedded = 0
        for name in names.PARTICLES:
            with open(os.path.join(ASSETS, "particle", name), "rb") as fh:
                p = plistlib.load(fh)
            with self.subTest(particle=name):
                for k in self.KEYS:
                    self.assertIn(k, p)
                self.assertTrue(p["duration"] == -1 or 0 < p["duration"] <= 10)
                if p["textureImageData"]:
                    png = gzip.decompress(base64.b64decode(p["textureImageData"]))
                    self.assertGreater(Image.open(io.BytesIO(png)).width, 0)
                    embedded += 1
                else:
                    self.assertTrue(os.path.isfile(os.path.join(ASSETS, "particle", p["textureFileName"])))
        self.assertGreaterEqual(embedded, 1)


class TileTest(unittest.TestCase):
    def test_tilesets_are_grids_of_8_pixel_tiles(self):
        import art_tiles
        for t in names.TILESETS:
            img = Image.open(os.path.join(ASSETS, "stage", t))
            with self.subTest(tileset=t):
                self.assertEqual(img.width, 16 * 8)
                self.assertEqual(img.height % 8, 0)
                self.assertGreaterEqual((img.width // 8) * (img.height // 8), len(art_tiles.TILE_NAMES))


class DeterminismTest(unittest.TestCase):
    def test_two_runs_write_identical_files(self):
        def run(out):
            subprocess.run([sys.executable, os.path.join(TOOLS, "make_assets.py"), "--out", out, "--jobs", "2"],
                           check=True, stdout=subprocess.DEVNULL)
            digests = {}
            for base, _, files in os.walk(out):
                for f in files:
                    p = os.path.join(base, f)
                    with open(p, "rb") as fh:
                        digests[os.path.relpath(p, out)] = hashlib.sha256(fh.read()).hexdigest()
            return digests

        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            first, second = run(a), run(b)
        self.assertEqual(sorted(first), sorted(second))
        differing = [k for k in first if first[k] != second[k]]
        self.assertEqual(differing, [])


def main() -> None:
    global ASSETS
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--generate", action="store_true")
    a, rest = ap.parse_known_args()
    ASSETS = os.path.abspath(a.assets)
    if a.generate:
        subprocess.run([sys.executable, os.path.join(TOOLS, "make_assets.py"), "--out", ASSETS,
                        "--jobs", "2"], check=True, stdout=subprocess.DEVNULL)
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
