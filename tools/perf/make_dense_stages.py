#!/usr/bin/env python3
"""Writes the dense variant of the shipped stages: every map with ten times its objects.

Each object of every object group gets nine copies at the same place (new ids), so the course
is the same and a run of it meets ten times the enemies, items and pictures; a terrain
rectangle's nine copies lie one map height above it, out of the hero's reach (stacked terrain
would change the course). The few objects a stage holds once (the hero's start, the boss, the
goal, the princess) are not copied. The shipped replays clear the dense stages too.
Usage: make_dense_stages.py SOURCE_STAGE_DIR OUT_DIR [FACTOR]   (OUT_DIR/stage/*.tmx)"""
import os
import sys
import xml.etree.ElementTree as ET

TERRAIN_GROUP = "collision"
UNIQUE_TYPES = {"player", "goal", "princess", "boss", "boss_op", "boss_ed", "princess_op", "camera"}


def lift_terrain_copies(group, obj, factor, next_id, map_height):
    """Nine copies of a terrain rectangle one map height above it, in the sky out of the hero's reach.

    Terrain is not stacked where it lies like the rest: ten identical pieces at one place would
    each push the hero in the same step (the second sees it rising, as the first has just set it
    on top, and pushes it under), and cutting a piece into parts leaves seams the hero catches
    on; either way the course would no longer be the shipped one. Lifted copies are made,
    placed and removed as the view passes like any terrain, and are never touched."""
    y = float(obj.get("y", "0"))
    for _ in range(factor - 1):
        piece = ET.fromstring(ET.tostring(obj))
        piece.set("id", str(next_id))
        next_id += 1
        piece.set("y", f"{y - map_height:g}")
        group.append(piece)
    return next_id


def densify(path, out_path, factor):
    tree = ET.parse(path)
    root = tree.getroot()
    next_id = max([int(o.get("id", "0")) for o in root.iter("object")] + [0]) + 1
    map_height = int(root.get("height", "0")) * int(root.get("tileheight", "0"))
    for group in root.iter("objectgroup"):
        originals = list(group.findall("object"))
        for obj in originals:
            if obj.get("type", "") in UNIQUE_TYPES or obj.get("name", "") in UNIQUE_TYPES:
                continue
            if group.get("name") == TERRAIN_GROUP:
                next_id = lift_terrain_copies(group, obj, factor, next_id, map_height)
                continue
            for _ in range(factor - 1):
                copy = ET.fromstring(ET.tostring(obj))
                copy.set("id", str(next_id))
                next_id += 1
                group.append(copy)
    root.set("nextobjectid", str(next_id))
    tree.write(out_path, encoding="UTF-8", xml_declaration=True)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    src, out = sys.argv[1], sys.argv[2]
    factor = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    os.makedirs(os.path.join(out, "stage"), exist_ok=True)
    for name in sorted(os.listdir(src)):
        if name.endswith(".tmx"):
            densify(os.path.join(src, name), os.path.join(out, "stage", name), factor)


if __name__ == "__main__":
    main()
