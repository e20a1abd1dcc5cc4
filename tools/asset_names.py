"""Every asset name the game asks for, in one place.

The generator draws exactly these frames into these sheets, and the asset tests check the built
tree against the same lists, so a name the game needs cannot silently go missing.
Paths of sheets, images and sounds are relative to their folder below the resource root
(images/, sounds/, fonts/, particle/); frame names are the sprite-frame cache keys.
"""
from __future__ import annotations

STAGES = (1, 2, 3)


def seq(pattern: str, first: int, last: int) -> list[str]:
    return [pattern % i for i in range(first, last + 1)]


# Stage scenery, one copy per stage under "level%d/".
BACK_PICTURES = [
    "main_back_sky.png", "main_cloud.png", "main_back_1_1.png", "main_back_1_2.png",
    "main_back_1to2.png", "main_back_2_1.png", "main_back_3_1.png", "main_back_3_2.png",
    "main_back_3to4_in.png", "main_back_3to4_out.png", "main_back_4.png", "main_back_5_1.png",
    "main_back_6.png", "main_back_5to6.png", "main_back_5_2.png", "main_castle.png",
]

HERO_FRAMES = (seq("main_player_run_%d.png", 1, 4) + seq("main_player_run_%d_w.png", 1, 4)
               + seq("main_player_jump_%d.png", 1, 2) + seq("main_player_jump_%d_w.png", 1, 2)
               + ["main_player_stay.png"] + seq("main_player_kick_%d.png", 1, 2)
               + seq("main_player_jet_%d.png", 1, 3))

ENEMY_FRAMES = ([f for k in range(10) for f in seq(f"main_enemy_{k}_%d.png", 1, 2)]
                + seq("main_fire_%d.png", 1, 2) + ["main_toge_1.png"]
                + seq("main_toge_ball_1_%d.png", 1, 3) + seq("main_toge_ball_2_%d.png", 1, 3))

STAGE_OBJECT_FRAMES = (seq("main_star_%d.png", 1, 2) + seq("main_boss_%d.png", 1, 2)
                       + seq("main_boss_op_%d.png", 1, 2)
                       + ["main_princess.png", "main_princess_w.png", "main_flag.png"]
                       + seq("main_jump_%d.png", 1, 2))

EFFECT_FRAMES = (seq("main_effect_kick_%d.png", 1, 2) + seq("main_ending_ef_%d.png", 1, 4)
                 + ["main_ending_ef_star.png", "main_ending_ef_gameclear.png", "main_effect_goal.png"])

HUD_FRAMES = ["main_frame_distance_1.png", "main_frame_distance_2.png", "main_frame_pause.png",
              "main_taptostart.png", "main_check_point.png", "main_best_1.png", "main_best_2.png",
              "main_btn_backgame.png", "main_btn_backtitle.png", "main_btn_morvek.png"]

TITLE_FRAMES = ["title_back_1.png", "title_back_2.png", "title_back_3.png", "title_back_4.png",
                "title_title.png", "title_btn_start.png", "title_btn_worldranking.png",
                "title_btn_morvek.png", "title_icon_speaker_on.png", "title_icon_speaker_off.png",
                "title_icon_help.png", "title_icon_twitter.png", "title_new.png"]

SELECT_FRAMES = (["main_select_back.png", "main_select_title.png", "main_select_btn_titleback.png"]
                 + seq("main_select_btn_stage%d.png", 1, 3))

HELP_FRAMES = ["help_back.png", "help_help.png"]

ENDING_FRAMES = ["ending_back.png", "ending_gameclear.png", "ending_gameover.png",
                 "ending_detailback.png", "ending_newrecord.png", "ending_btn_title.png",
                 "ending_btn_retry.png", "ending_btn_twitter.png", "ending_btn_selectback.png"]

LOADING_FRAMES = ["loading_gage_empty.png", "loading_gage_full.png", "loading_btn_gamestart.png",
                  "loading_text.png"]

# Sheet (relative to images/) -> the frames it holds.
SHEETS: dict[str, list[str]] = {
    "title_gameimage.plist": TITLE_FRAMES,
    **{f"main_gameimage_back_{n}.plist": [f"level{n}/{p}" for p in BACK_PICTURES] for n in STAGES},
    "main_gameimage.plist": HERO_FRAMES + ENEMY_FRAMES + STAGE_OBJECT_FRAMES + EFFECT_FRAMES + HUD_FRAMES,
    "main_gameimage_select.plist": SELECT_FRAMES,
    "help_gameimage.plist": HELP_FRAMES,
    "ending_gameimage.plist": ENDING_FRAMES,
    "loading/main_gameimage_loading.plist": LOADING_FRAMES,
}

# The sheets preloaded at start-up, in load order (the loading sheet is loaded by its screen).
PRELOADED_SHEETS = ["title_gameimage.plist", "main_gameimage_back_1.plist",
                    "main_gameimage_back_2.plist", "main_gameimage_back_3.plist",
                    "main_gameimage.plist", "main_gameimage_select.plist", "help_gameimage.plist",
                    "ending_gameimage.plist"]

# Pictures the screens load as files, not frames (relative to images/).
PLAIN_IMAGES = ["title_btn_moreapps.png"]

MUSIC = ["BGM_Start.mp3", "BGM_InGame.mp3", "BGM_Result.mp3", "BGM_Title.mp3"]
EFFECTS = ["SE_Button.mp3", "SE_Boss.mp3", "SE_Claer.mp3", "SE_Fireworks.mp3", "SE_Foot_L.mp3",
           "SE_Foot_R.mp3", "SE_GameOver.mp3", "SE_Heart.mp3", "SE_Hit.mp3", "SE_Jump.mp3",
           "SE_SPJump.mp3", "SE_Star.mp3", "SE_Jump2.mp3", "SE_Jet.mp3", "SE_Missile.mp3"]

PARTICLES = ["particle_heart.plist", "particle_fireworks_1.plist", "particle_fireworks_2.plist",
             "ending_particle.plist"]

TRUETYPE_FONTS = ["Morvek_Basic.ttf", "PixelMplus10-Regular.ttf"]
BITMAP_FONTS = ["time_font_white.fnt", "main_font_distance.fnt", "main_font_select.fnt"]

# Characters every bitmap font holds: whatever the game prints with them (percentages, times).
BITMAP_FONT_CHARS = ("0123456789% ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.:-/!")

TILESETS = [f"tiles_level{n}.png" for n in STAGES]
ICON_SIZES = [48, 128, 256]

# Collision outlines of three enemy kinds, in texture pixels of their untrimmed frames counted
# from the bottom-left corner; the frames must be exactly this wide so the outline fits the art.
ENEMY_OUTLINES = {
    "main_enemy_5": (76, [(0, 12), (0, 20), (26, 40), (42, 44), (66, 40), (76, 20), (64, 0), (24, 0), (4, 4)]),
    "main_enemy_8": (144, [(4, 44), (4, 72), (28, 104), (64, 104), (140, 46), (136, 0), (68, 0)]),
    "main_enemy_0": (80, [(0, 16), (0, 36), (16, 48), (64, 48), (72, 26), (64, 4), (16, 4)]),
}


def all_frames() -> list[str]:
    return [f for frames in SHEETS.values() for f in frames]
