#!/usr/bin/env python3
"""Writes the dense variant of the shipped stages: every map with ten times its objects.

Each object of every object group gets nine copies at the same place (new ids), so the course
is the same and a run of it meets ten times the enemies, terrain pieces and pictures. The few
objects a stage holds once (the hero's start, the boss, the goal, the princess) are not copied.
Usage: make_dense_stages.py SOURCE_STAGE_DIR OUT_DIR [FACTOR]   (OUT_DIR/stage/*.tmx)"""
import os
import sys
import xml.etree.ElementTree as ET

UNIQUE_TYPES = {"player", "goal", "princess", "boss", "boss_op", "boss_ed", "princess_op", "camera"}


def densify(path, out_path, factor):
    tree = ET.parse(path)
    root = tree.getroot()
    next_id = max([int(o.get("id", "0")) for o in root.iter("object")] + [0]) + 1
    for group in root.iter("objectgroup"):
        originals = list(group.findall("object"))
        for obj in originals:
            if obj.get("type", "") in UNIQUE_TYPES or obj.get("name", "") in UNIQUE_TYPES:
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
