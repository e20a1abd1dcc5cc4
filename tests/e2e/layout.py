"""Where the buttons of each screen are, in design points (origin bottom-left), worked out from the
screens' layout rules and the frame sizes in the generated sprite sheets. A tap script built from
these points keeps hitting the buttons when the art changes size.

The default window is 540 x 960 pixels: the design is 320 points wide (fixed width), so it is
568.89 points high; the art is drawn two pixels a point (960 pixels for a 480-point design height).
"""
import os
import plistlib
import re

WINDOW = (540, 960)
DESIGN_WIDTH = 320.0
ART_HEIGHT = 960.0
DESIGN_LONG_SIDE = 480.0


class Layout:
    def __init__(self, asset_root, window=WINDOW):
        self.window = window
        self.w = DESIGN_WIDTH
        self.h = DESIGN_WIDTH * window[1] / window[0]
        self.content_scale = ART_HEIGHT / DESIGN_LONG_SIDE  # texture pixels a point
        self.view_scale = window[0] / DESIGN_WIDTH  # pixels a point, both axes
        self.frames = {}
        images = os.path.join(asset_root, "images")
        for dirpath, _, names in os.walk(images):
            for name in names:
                if name.endswith(".plist"):
                    with open(os.path.join(dirpath, name), "rb") as f:
                        sheet = plistlib.load(f)
                    for key, frame in sheet.get("frames", {}).items():
                        w, h = re.findall(r"-?\d+", frame["sourceSize"])[:2]
                        self.frames[key] = (int(w), int(h))

    def size(self, frame, scale=1.0):
        """A frame's size in points."""
        w, h = self.frames[frame]
        return (w / self.content_scale * scale, h / self.content_scale * scale)

    def pixel(self, point):
        """A design point to (x, y) in a shot, whose rows run from the top."""
        x, y = point
        return (int(x * self.view_scale), int((self.h - y) * self.view_scale))

    # Title: a row of two buttons 20 points apart centred at (W/2, H*0.3).
    def title_start(self):
        w, _ = self.size("title_btn_start.png")
        row = 2 * w + 20
        return (self.w / 2 - row / 2 + w / 2, self.h * 0.3)

    def title_logo(self):
        return (self.w / 2, self.h * 0.765)

    # Stage select: panel at the centre, heading below the top margin, a column of three buttons.
    def stage_button(self, n):
        margin = 50 * self.content_scale / self.view_scale
        _, hh = self.size("main_select_title.png")
        heading_bottom = self.h - (margin + 5) - hh
        column_y = heading_bottom - min(self.h / 563, 1.0) * 10
        _, bh = self.size("main_select_btn_stage%d.png" % n)
        return (self.w / 2, column_y - (bh + 10) * (n - 0.5))

    def stage_best_label(self, n):
        """Centre of the best-score label on stage button n."""
        bw, bh = self.size("main_select_btn_stage%d.png" % n)
        cx, cy = self.stage_button(n)
        left, bottom = cx - bw / 2, cy - bh / 2
        return (left + bw - 56 / self.content_scale, bottom + 44 / self.content_scale)

    def stage_back(self):
        _, ph = self.size("main_select_back.png")
        _, bh = self.size("main_select_btn_titleback.png")
        return (self.w / 2, self.h / 2 - ph * 0.31514084 + bh * 0.5 + 6)

    def panel_centre(self):
        return (self.w / 2, self.h / 2)

    # Loading screen: start button right-aligned at 5 % of its width, 1.3 heights below H*0.3.
    def loading_start(self):
        w, h = self.size("loading_btn_gamestart.png")
        return (self.w - w * 0.55, self.h * 0.3 - h * 1.3)

    # Game scene: the pause button sits at x 30, level with the middle of the distance gauge that
    # hangs from (W - 10, H - 5).
    def pause_button(self):
        _, gh = self.size("main_frame_distance_1.png")
        return (30.0, self.h - 5 - gh / 2)

    # Pause screen: continue and title in a row 15 points apart at (W/2, H*0.3).
    def pause_continue(self):
        cw, _ = self.size("main_btn_backgame.png")
        tw, _ = self.size("main_btn_backtitle.png")
        row = cw + 15 + tw
        return (self.w / 2 - row / 2 + cw / 2, self.h * 0.3)

    # Result screen: title, retry and share in a row 20 points apart, bottoms on y 270; the detail
    # panel is lifted above the row when it would overlap it; the stage-select button is stacked
    # above the title button, which shrinks to make room.
    def _result_row(self):
        sizes = [self.size(f) for f in ("ending_btn_title.png", "ending_btn_retry.png", "ending_btn_twitter.png")]
        row = sum(w for w, _ in sizes) + 20 * 2
        x = self.w / 2 - row / 2
        centres = []
        for w, _ in sizes:
            centres.append(x + w / 2)
            x += w + 20
        return sizes, centres, 270.0

    def _result_panel(self):
        sizes, _, row_y = self._result_row()
        _, ph = self.size("ending_detailback.png")
        y = self.h - 160 - ph / 2
        if y - ph / 2 < row_y + sizes[1][1]:
            y = row_y + sizes[1][1] + 10 + ph / 2
        return y - ph / 2, y + ph / 2

    def result_retry(self):
        sizes, centres, row_y = self._result_row()
        return (centres[1], row_y + sizes[1][1] / 2)

    def _result_select_ratio(self):
        sizes, _, row_y = self._result_row()
        th = sizes[0][1]
        _, sh = self.size("ending_btn_selectback.png")
        panel_bottom, _ = self._result_panel()
        gap = panel_bottom - row_y
        need = th + sh + 10
        if need > gap:
            ratio = min(gap / need, 1.0)
            offset = ratio * 5
        else:
            ratio, offset = 1.0, (gap - th - sh) * 0.5
        return ratio, min(offset, 10.0)

    def result_title(self):
        sizes, centres, row_y = self._result_row()
        ratio, _ = self._result_select_ratio()
        return (centres[0], row_y + sizes[0][1] * ratio / 2)

    def result_select(self):
        sizes, centres, row_y = self._result_row()
        ratio, offset = self._result_select_ratio()
        _, sh = self.size("ending_btn_selectback.png")
        return (centres[0], row_y + ratio * sizes[0][1] + offset + sh * ratio / 2)

    def result_logo(self):
        _, top = self._result_panel()
        _, lh = self.size("ending_gameover.png")
        return (self.w / 2, top + lh / 2 + 5)

    def result_badge(self):
        """The new-record badge sits right of the score block, at the panel's middle height; its
        exact x depends on text widths, so this is a point inside it found from the shots."""
        bottom, top = self._result_panel()
        return (None, (bottom + top) / 2)
