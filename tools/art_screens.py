"""Screens and HUD: title, stage select, help, result, loading, pause buttons and the in-game HUD.

All at 1x pixels in design points. Buttons share one look: a rounded slab with a dark outline,
a light top edge, a darker lip at the bottom and a pixel-letter label. Sizes follow the layouts
the screens use (a 320-point wide portrait screen, 480 to 568 points tall).
"""
from __future__ import annotations

import math

import numpy as np
from PIL import Image

import px
import pixfont
from art_hero import figure, POSES
import art_actors
import art_stages

C = px.hexc

# Frames the game shows at half scale: drawn with doubled pixels so they keep the common grid.
PIXEL_SCALE = {"ending_newrecord.png": 2}

BLUE = (C("3b8ce8"), C("2a5ab0"), C("8cc8ff"))
GREEN = (C("4cb84c"), C("2f7a3a"), C("a0e88c"))
ORANGE = (C("f08a2c"), C("b0561c"), C("ffc880"))
RED = (C("e23b3b"), C("a8202e"), C("ff9a9a"))
PURPLE = (C("8a5ad8"), C("5a3498"), C("c8a8ff"))
GREY = (C("7a8498"), C("4e566a"), C("b8c0d0"))
YELLOW = (C("ffd23c"), C("c89a10"), C("fff6b0"))


def slab(w, h, colors, radius=5) -> Image.Image:
    base, dark, light = colors
    img = px.new(w, h)
    d = px.draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=radius, fill=px.OUTLINE)
    d.rounded_rectangle([1, 1, w - 2, h - 2], radius=radius - 1, fill=dark)
    d.rounded_rectangle([1, 1, w - 2, h - 5], radius=radius - 1, fill=base)
    d.line([(radius, 2), (w - 1 - radius, 2)], fill=light)
    d.line([(2, radius), (2, h - 6 - radius // 2)], fill=light)
    return img


def center_paste(dst, src, cx=None, cy=None):
    cx = dst.width // 2 if cx is None else cx
    cy = dst.height // 2 if cy is None else cy
    dst.alpha_composite(src, (int(cx - src.width // 2), int(cy - src.height // 2)))


def button(w, h, text, colors=BLUE, scale=None, icon=None) -> Image.Image:
    """A labelled button; the label is drawn with doubled letters when they fit."""
    if scale is None:
        scale = 2 if h >= 32 and pixfont.text_width(text, 2) + 20 <= w else 1
    img = slab(w, h, colors)
    lab = pixfont.label(text, px.WHITE, px.shade(colors[1], 0.6), scale=scale)
    if icon is not None:
        total = icon.width + 4 + lab.width
        x0 = (w - total) // 2
        img.alpha_composite(icon, (x0, (h - 3 - icon.height) // 2))
        img.alpha_composite(lab, (x0 + icon.width + 4, (h - 3 - lab.height) // 2))
    else:
        center_paste(img, lab, w // 2, (h - 3) // 2)
    return img


def round_icon(kind: str, colors=BLUE) -> Image.Image:
    s = 32
    img = px.new(s, s)
    d = px.draw(img)
    base, dark, light = colors
    d.ellipse([0, 0, s - 1, s - 1], fill=px.OUTLINE)
    d.ellipse([1, 1, s - 2, s - 2], fill=dark)
    d.ellipse([1, 1, s - 2, s - 4], fill=base)
    d.arc([4, 4, s - 5, s - 6], 200, 250, fill=light, width=2)
    w = px.WHITE
    if kind.startswith("speaker"):
        d.rectangle([8, 12, 12, 18], fill=w)
        d.polygon([(12, 12), (17, 7), (17, 23), (12, 18)], fill=w)
        if kind == "speaker_on":
            d.arc([14, 9, 22, 21], -50, 50, fill=w, width=2)
            d.arc([16, 5, 26, 25], -50, 50, fill=w, width=2)
        else:
            d.line([(20, 11), (26, 19)], fill=C("ff6a6a"), width=2)
            d.line([(26, 11), (20, 19)], fill=C("ff6a6a"), width=2)
    elif kind == "help":
        center_paste(img, pixfont.render("?", w, 2), 16, 15)
    elif kind == "share":  # a little bird
        d.ellipse([8, 10, 22, 22], fill=w)
        d.ellipse([17, 7, 25, 15], fill=w)
        d.polygon([(24, 10), (28, 9), (25, 13)], fill=C("ffd23c"))
        d.polygon([(8, 14), (3, 10), (6, 18)], fill=w)
        d.point([(21, 10)], fill=px.OUTLINE)
    elif kind == "pause":
        d.rectangle([10, 9, 13, 21], fill=w)
        d.rectangle([18, 9, 21, 21], fill=w)
    return img


# ---------------------------------------------------------------- title

def title_backs() -> dict[str, Image.Image]:
    W, H = 320, 568
    t1 = art_stages.THEMES[1]
    sky = px.vgradient(W, H, [(0.0, C("2a6ad8")), (0.5, C("6cc0f8")), (1.0, C("d8f4ff"))], bands=16)
    d = px.draw(sky)
    d.ellipse([236, 60, 284, 108], fill=C("fff4a0"))
    horizon = 330  # canvas y of the ground line (about 0.42 of the height from the bottom)
    back2 = px.new(W, H)
    far = art_stages.far_mountains(t1, 1)
    back2.alpha_composite(far, (0, horizon - far.height + 20))
    cl = art_stages.cloud(t1)
    for x, y in ((10, 150), (190, 210), (120, 100)):
        back2.alpha_composite(cl, (x, y))
    back3 = px.new(W, H)
    castle = art_stages.castle(t1).resize((120, 140), Image.NEAREST)
    back3.alpha_composite(castle, (190, horizon - 140 + 8))
    hills = art_stages.tree_line(t1, 3)
    back3.alpha_composite(hills, (0, horizon - hills.height + 10))
    d = px.draw(back3)
    d.rectangle([0, horizon, W - 1, H - 1], fill=t1["ground_d"])
    d.rectangle([0, horizon, W - 1, horizon + 6], fill=t1["ground"])
    for x in range(0, W, 8):  # grass tufts and dirt speckles
        d.rectangle([x + 3, horizon - 2, x + 4, horizon], fill=t1["ground"])
    dirt = px.new(W, H - horizon - 8, t1["dirt"])
    mask = px.dither_mask(dirt.width, dirt.height, 0.18)
    dirt = px.fill_where(dirt, mask, t1["dirt_d"])
    back3.alpha_composite(dirt, (0, horizon + 8))
    px.draw(back3).rectangle([0, horizon + 7, W - 1, horizon + 8], fill=px.OUTLINE)
    back4 = px.new(W, H)
    hero = figure(POSES["run_1"]).resize((48, 64), Image.NEAREST)
    back4.alpha_composite(hero, (60, horizon - 64 + 2))
    star = art_actors.star(2).resize((44, 44), Image.NEAREST)
    back4.alpha_composite(star, (128, horizon - 110))
    boss = art_actors.boss_op(1)
    back4.alpha_composite(boss, (200, horizon - boss.height + 2))
    return {"title_back_1.png": sky, "title_back_2.png": back2, "title_back_3.png": back3,
            "title_back_4.png": back4}


def logo() -> Image.Image:
    word = "MORVEK"
    ink = pixfont.render(word, px.WHITE, 5)
    a = np.asarray(ink).copy()
    h = a.shape[0]
    top, bot = np.array(C("fff27a")), np.array(C("f08a2c"))
    for y in range(h):
        t = min(1.0, y / (h - 1)) if y % 5 else min(1.0, y / (h - 1))
        col = (top + (bot - top) * (math.floor(t * 4) / 3)).astype(np.uint8)
        a[y][a[y][:, 3] > 0] = col
    ink = Image.fromarray(a, "RGBA")
    img = px.new(ink.width + 12, ink.height + 28)
    shadow = px.silhouette(ink, C("a8202e"))
    img.alpha_composite(shadow, (7, 7))
    img.alpha_composite(ink, (4, 4))
    img = px.outline(img, px.OUTLINE, diagonal=True)
    sub = pixfont.label("STAR RUNNER", px.WHITE, px.OUTLINE)
    center_paste(img, sub, img.width // 2, img.height - 9)
    d = px.draw(img)
    for sx in (8, img.width - 16):
        st = art_actors.goal_star().resize((13, 13), Image.NEAREST)
        img.alpha_composite(st, (sx, img.height - 16))
    return img


def title_frames() -> dict[str, Image.Image]:
    out = title_backs()
    out["title_title.png"] = logo()
    out["title_btn_start.png"] = button(130, 44, "START", ORANGE, scale=2)
    out["title_btn_worldranking.png"] = button(130, 44, "WORLD RANKING", BLUE)
    out["title_btn_morvek.png"] = button(130, 34, "MORVEK APPS", PURPLE)
    out["title_icon_speaker_on.png"] = round_icon("speaker_on")
    out["title_icon_speaker_off.png"] = round_icon("speaker_off", GREY)
    out["title_icon_help.png"] = round_icon("help", GREEN)
    out["title_icon_twitter.png"] = round_icon("share", BLUE)
    new = slab(28, 15, RED, radius=4)
    center_paste(new, pixfont.render("NEW", px.WHITE), 14, 6)
    out["title_new.png"] = new
    return out


def moreapps_button() -> Image.Image:
    return button(130, 34, "MORE GAMES", GREEN)


# ---------------------------------------------------------------- stage select

def panel(w, h, fill=C("fff6e0"), border=C("c8904a")) -> Image.Image:
    img = px.new(w, h)
    d = px.draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=8, fill=px.OUTLINE)
    d.rounded_rectangle([2, 2, w - 3, h - 3], radius=7, fill=border)
    d.rounded_rectangle([5, 5, w - 6, h - 6], radius=5, fill=fill)
    # dotted inner stitching
    for x in range(12, w - 12, 6):
        d.point([(x, 8), (x, h - 9)], fill=px.shade(border, 1.3))
    return img


def stage_button(n: int) -> Image.Image:
    w, h = 240, 64
    colors = (GREEN, ORANGE, PURPLE)[n - 1]
    img = slab(w, h, colors, radius=7)
    lab = pixfont.label(f"STAGE {n}", px.WHITE, px.shade(colors[1], 0.5), scale=2)
    img.alpha_composite(lab, (12, 10))
    d = px.draw(img)
    for i in range(3):  # difficulty stars
        st = art_actors.goal_star().resize((13, 13), Image.NEAREST)
        if i >= n:
            st = px.silhouette(st, px.shade(colors[1], 0.8))
        img.alpha_composite(st, (14 + i * 15, 38))
    # inset where the game writes the best percentage (centred 28 points from the right edge,
    # 22 points above the bottom)
    d.rounded_rectangle([w - 58, h - 42, w - 6, h - 10], radius=4, fill=px.shade(colors[1], 0.7))
    d.line([(w - 55, h - 11), (w - 9, h - 11)], fill=colors[2])
    cap = pixfont.render("BEST", colors[2])
    img.alpha_composite(cap, (w - 32 - cap.width // 2, h - 52))
    return img


def select_frames() -> dict[str, Image.Image]:
    # 416 points tall so the panel stays inside a 3:4 screen (427 points tall); the back button is
    # placed from the panel's height and sits just below the third stage button there, so it is
    # kept low (32 points).
    out = {"main_select_back.png": panel(300, 416)}
    head = slab(200, 32, YELLOW, radius=6)
    center_paste(head, pixfont.label("STAGE SELECT", C("6b3a1e"), None, scale=2), 100, 14)
    out["main_select_title.png"] = head
    for n in (1, 2, 3):
        out[f"main_select_btn_stage{n}.png"] = stage_button(n)
    out["main_select_btn_titleback.png"] = button(120, 32, "BACK", GREY)
    return out


# ---------------------------------------------------------------- help

def finger() -> Image.Image:
    rows = ["..##....", ".#ww#...", ".#ww#...", ".#ww###.", ".#ww#ww##", "##wwwwww#", "#wwwwwww#",
            "#wwwwwww#", ".#wwwww#.", "..#####.."]
    return px.from_ascii(rows, {"#": px.OUTLINE, "w": C("ffd0a6")})


def help_picture() -> Image.Image:
    w, h = 280, 220
    img = panel(w, h, fill=C("eaf6ff"), border=C("3b8ce8"))
    center_paste(img, pixfont.label("HOW TO PLAY", C("2a5ab0"), None, scale=2), w // 2, 20)
    d = px.draw(img)
    # 1: the hero runs by itself and takes the star
    g = 100
    d.rectangle([16, g, w // 2 - 8, g + 3], fill=C("4cb84c"))
    hero = figure(POSES["run_1"])
    img.alpha_composite(hero, (24, g - 32 + 1))
    img.alpha_composite(art_actors.star(2), (80, g - 30))
    arrow = pixfont.render(">", C("e23b3b"), 2)
    img.alpha_composite(arrow, (60, g - 20))
    center_paste(img, pixfont.label("GET THE STAR!", px.WHITE, C("2a5ab0")), 74, g + 16)
    # 2: with the star, a tap makes a jump
    x0 = w // 2 + 8
    d.rectangle([x0, g, w - 16, g + 3], fill=C("4cb84c"))
    jump = figure(POSES["jump_1"])
    img.alpha_composite(jump, (x0 + 40, g - 60))
    glow = px.silhouette(jump, C("ffd23c"))
    img.alpha_composite(px.outline(glow, C("ffd23c")), (x0 + 40, g - 60))
    img.alpha_composite(jump, (x0 + 40, g - 60))
    for i in range(3):
        d.rectangle([x0 + 30 - i * 6, g - 26 + i * 8, x0 + 33 - i * 6, g - 25 + i * 8], fill=C("8cb4e0"))
    f = finger().resize((16, 20), Image.NEAREST)
    img.alpha_composite(f, (x0 + 86, g - 40))
    d.arc([x0 + 78, g - 50, x0 + 100, g - 30], 200, 340, fill=C("e23b3b"), width=2)
    center_paste(img, pixfont.label("TAP TO JUMP!", px.WHITE, C("2a5ab0")), x0 + 62, g + 16)
    # the rule in words
    lines = ["THE HERO RUNS BY ITSELF.", "TAKE THE STAR, THEN TAP", "THE SCREEN TO JUMP.",
             "KNOCK ENEMIES AWAY AND", "REACH THE PRINCESS!"]
    for i, line in enumerate(lines):
        center_paste(img, pixfont.render(line, C("2a3a78")), w // 2, 142 + i * 11)
    return img


def help_frames() -> dict[str, Image.Image]:
    back = px.new(320, 568, (16, 20, 48, 200))
    mask = px.dither_mask(320, 568, 0.06)
    back = px.fill_where(back, mask, (40, 50, 100, 200))
    return {"help_back.png": back, "help_help.png": help_picture()}


# ---------------------------------------------------------------- result

def banner_text(text, top, bottom, scale=3, shadow=C("a8202e")) -> Image.Image:
    ink = pixfont.render(text, px.WHITE, scale)
    a = np.asarray(ink).copy()
    h = a.shape[0]
    for y in range(h):
        t = math.floor(y / (h - 1) * 3) / 3
        col = (np.array(top) + (np.array(bottom) - np.array(top)) * t).astype(np.uint8)
        a[y][a[y][:, 3] > 0] = col
    ink = Image.fromarray(a, "RGBA")
    img = px.new(ink.width + 10, ink.height + 10)
    img.alpha_composite(px.silhouette(ink, shadow), (5, 6))
    img.alpha_composite(ink, (3, 3))
    return px.outline(img, px.OUTLINE, diagonal=True)


def ending_back() -> Image.Image:
    w, h = 320, 480
    img = px.vgradient(w, h, [(0.0, C("1a1a4e")), (0.6, C("4a3a8e")), (1.0, C("c8508e"))], bands=12)
    d = px.draw(img)
    rng = px.Rng(99)
    for _ in range(80):
        x, y = rng.randint(0, w - 1), rng.randint(0, h - 1)
        d.point([(x, y)], fill=(255, 255, 220, 255))
    # rays behind the logo area
    cx, cy = w // 2, 110
    rays = px.new(w, h)
    d = px.draw(rays)
    for i in range(12):
        a0 = i * math.pi / 6
        pts = [(cx, cy), (cx + 400 * math.cos(a0), cy + 400 * math.sin(a0)),
               (cx + 400 * math.cos(a0 + 0.22), cy + 400 * math.sin(a0 + 0.22))]
        d.polygon(pts, fill=(255, 255, 255, 28))
    img.alpha_composite(rays)
    hills = art_stages.near_hills(art_stages.THEMES[3])
    img.alpha_composite(hills, (0, h - hills.height))
    return img


# The result's score block starts 10 points from the left edge and the best block ends 5 points
# from the right edge, so the panel behind them is a band across the whole 320-point width with
# its trim only along the top and bottom.
DETAIL_W, DETAIL_H = 320, 110


def detail_band() -> Image.Image:
    w, h = DETAIL_W, DETAIL_H
    border = C("8a5ad8")
    img = px.new(w, h)
    d = px.draw(img)
    d.rectangle([0, 0, w - 1, h - 1], fill=px.OUTLINE)
    d.rectangle([0, 2, w - 1, h - 3], fill=border)
    d.rectangle([0, 3, w - 1, 3], fill=px.shade(border, 1.3))
    d.rectangle([0, 5, w - 1, h - 6], fill=(255, 246, 224, 235))
    for x in range(3, w, 6):  # dotted stitching, even at both screen edges
        d.point([(x, 8), (x, h - 9)], fill=px.shade(border, 1.3))
    return img


# The new-record tag is centred on the score's middle line but its plate fills only the top of
# the frame, ending 2 points above that line: the best block's capitals reach about 1.5 points
# above it, so the tag rides over them and never covers them, whatever the width of the two
# numbers (with a 100 % score and best its lower right corner, rounded off, meets the "B").
NEW_RECORD_W, NEW_RECORD_H = 44, 54
TAG_RED = (RED[0], C("c41f30"), RED[2])  # a brighter lip than the buttons': the tag is small


def new_record_tag() -> Image.Image:
    img = px.new(NEW_RECORD_W, NEW_RECORD_H)
    tag_w, tag_h = NEW_RECORD_W, 25
    img.alpha_composite(slab(tag_w, tag_h, TAG_RED, radius=4), (0, 0))
    d = px.draw(img)
    # a little tail pointing down-left at the score
    d.polygon([(3, tag_h - 2), (9, tag_h - 2), (3, tag_h + 3)], fill=px.OUTLINE)
    d.polygon([(4, tag_h - 3), (8, tag_h - 3), (4, tag_h + 1)], fill=TAG_RED[1])
    for i, word in enumerate(("NEW", "RECORD")):
        lab = pixfont.label(word, C("fff27a"), px.OUTLINE)
        img.alpha_composite(lab, ((tag_w - lab.width) // 2, 1 + i * 9))
    return img


def ending_frames() -> dict[str, Image.Image]:
    out = {"ending_back.png": ending_back()}
    out["ending_gameclear.png"] = banner_text("GAME CLEAR", C("fff27a"), C("f08a2c"))
    out["ending_gameover.png"] = banner_text("GAME OVER", C("c8d4f0"), C("7a8498"), shadow=C("2a3a78"))
    out["ending_detailback.png"] = detail_band()
    out["ending_newrecord.png"] = new_record_tag()
    out["ending_btn_title.png"] = button(88, 40, "TITLE", GREY)
    out["ending_btn_retry.png"] = button(88, 40, "RETRY", ORANGE)
    out["ending_btn_twitter.png"] = button(88, 40, "SHARE", BLUE)
    out["ending_btn_selectback.png"] = button(88, 32, "SELECT", GREEN)
    return out


# ---------------------------------------------------------------- loading, pause, HUD

def gauge(w, h, fill: bool, colors=YELLOW) -> Image.Image:
    img = px.new(w, h)
    d = px.draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=h // 2, fill=px.OUTLINE)
    d.rounded_rectangle([2, 2, w - 3, h - 3], radius=h // 2 - 2, fill=C("2a2a4a"))
    if fill:
        base, dark, light = colors
        d.rounded_rectangle([2, 2, w - 3, h - 3], radius=h // 2 - 2, fill=base)
        d.rectangle([h // 2, h - 6, w - h // 2, h - 4], fill=dark)
        d.rectangle([h // 2, 4, w - h // 2, 5], fill=light)
        for x in range(h // 2 + 4, w - h // 2, 12):  # moving-stripe look
            d.polygon([(x, 6), (x + 4, 6), (x + 1, h - 7), (x - 3, h - 7)], fill=px.shade(base, 1.2))
    else:
        d.rectangle([h // 2, 4, w - h // 2, 4], fill=C("3a3a5e"))
    return img


def loading_frames() -> dict[str, Image.Image]:
    return {
        "loading_gage_empty.png": gauge(200, 20, False),
        "loading_gage_full.png": gauge(200, 20, True, GREEN),
        "loading_btn_gamestart.png": button(120, 40, "GAME START", ORANGE),
        "loading_text.png": pixfont.label("LOADING...", px.WHITE, px.OUTLINE, scale=2),
    }


def hud_frames() -> dict[str, Image.Image]:
    out = {
        "main_frame_distance_1.png": gauge(180, 26, False),
        "main_frame_distance_2.png": gauge(180, 26, True, YELLOW),
        "main_frame_pause.png": round_icon("pause", GREY),
        "main_taptostart.png": pixfont.label("TAP TO START", px.WHITE, px.OUTLINE, scale=2,
                                             shadow=C("2a5ab0")),
        "main_btn_backgame.png": button(130, 44, "CONTINUE", GREEN),
        "main_btn_backtitle.png": button(130, 44, "TITLE", GREY),
        "main_btn_morvek.png": button(130, 34, "MORVEK APPS", PURPLE),
        "main_effect_goal.png": banner_text("GOAL!", C("fff27a"), C("f08a2c"), scale=4),
        "main_ending_ef_gameclear.png": banner_text("GAME CLEAR", C("fff27a"), C("f08a2c")),
    }
    line = px.new(2, 400, (255, 255, 255, 255))
    out["main_check_point.png"] = line
    pole = px.new(14, 26)
    d = px.draw(pole)
    d.rectangle([1, 2, 2, 25], fill=C("d8dce8"))
    d.polygon([(3, 2), (13, 6), (3, 11)], fill=C("ffd23c"))
    d.rectangle([0, 23, 4, 25], fill=C("7a8498"))
    out["main_best_1.png"] = px.outline(pole)
    badge = slab(34, 15, YELLOW, radius=4)
    center_paste(badge, pixfont.render("BEST", C("6b3a1e")), 17, 6)
    out["main_best_2.png"] = badge
    return out
