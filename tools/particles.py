"""Particle descriptions in the particle-designer property-list format (gravity emitters).

Sizes and speeds are design points; angles degrees (90 = up); colours 0..1. The heart carries
its texture embedded (base64 of a gzip-compressed PNG in textureImageData); the others name a
PNG in particle/.
"""
from __future__ import annotations

import base64
import gzip
import io
import os

from PIL import Image

import px

BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA, BLEND_ONE = 770, 771, 1

BASE = dict(
    maxParticles=50, duration=1.0, emitterType=0, angle=90.0, angleVariance=0.0, speed=0.0,
    speedVariance=0.0, gravityx=0.0, gravityy=0.0, radialAcceleration=0.0, radialAccelVariance=0.0,
    tangentialAcceleration=0.0, tangentialAccelVariance=0.0, particleLifespan=1.0,
    particleLifespanVariance=0.0, startParticleSize=8.0, startParticleSizeVariance=0.0,
    finishParticleSize=8.0, finishParticleSizeVariance=0.0, rotationStart=0.0,
    rotationStartVariance=0.0, rotationEnd=0.0, rotationEndVariance=0.0,
    startColorRed=1.0, startColorGreen=1.0, startColorBlue=1.0, startColorAlpha=1.0,
    startColorVarianceRed=0.0, startColorVarianceGreen=0.0, startColorVarianceBlue=0.0,
    startColorVarianceAlpha=0.0, finishColorRed=1.0, finishColorGreen=1.0, finishColorBlue=1.0,
    finishColorAlpha=0.0, finishColorVarianceRed=0.0, finishColorVarianceGreen=0.0,
    finishColorVarianceBlue=0.0, finishColorVarianceAlpha=0.0, sourcePositionx=0.0,
    sourcePositiony=0.0, sourcePositionVariancex=0.0, sourcePositionVariancey=0.0, maxRadius=0.0,
    maxRadiusVariance=0.0, minRadius=0.0, minRadiusVariance=0.0, rotatePerSecond=0.0,
    rotatePerSecondVariance=0.0, blendFuncSource=BLEND_SRC_ALPHA,
    blendFuncDestination=BLEND_ONE_MINUS_SRC_ALPHA, emissionRate=50.0, textureFileName="",
    textureImageData="",
)

INTEGER_KEYS = {"maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination"}


def heart_texture() -> Image.Image:
    rows = [".##.##.", "#######", "#######", ".#####.", "..###..", "...#..."]
    img = px.from_ascii(rows, {"#": px.WHITE})
    canvas = px.new(9, 8)
    canvas.alpha_composite(img, (1, 1))
    return px.up(canvas, 4)


def spark_texture() -> Image.Image:
    rows = ["..#..", ".###.", "#####", ".###.", "..#.."]
    img = px.new(7, 7)
    img.alpha_composite(px.from_ascii(rows, {"#": px.WHITE}), (1, 1))
    return px.up(img, 4)


def confetti_texture() -> Image.Image:
    img = px.new(6, 4, px.WHITE)
    return px.up(img, 4)


def _png_bytes(img: Image.Image) -> bytes:
    buf = io.BytesIO()
    img.save(buf, format="PNG", compress_level=9)
    return buf.getvalue()


def embedded(img: Image.Image) -> str:
    return base64.b64encode(gzip.compress(_png_bytes(img), compresslevel=9, mtime=0)).decode("ascii")


def systems() -> dict[str, dict]:
    heart = dict(BASE, maxParticles=14, duration=0.35, angle=90.0, angleVariance=50.0, speed=70.0,
                 speedVariance=25.0, gravityy=-30.0, particleLifespan=0.9, particleLifespanVariance=0.2,
                 startParticleSize=14.0, startParticleSizeVariance=4.0, finishParticleSize=8.0,
                 startColorRed=1.0, startColorGreen=0.45, startColorBlue=0.7,
                 finishColorRed=1.0, finishColorGreen=0.3, finishColorBlue=0.55, finishColorAlpha=0.0,
                 rotationStartVariance=20.0, emissionRate=40.0,
                 textureFileName="particle_heart.png", textureImageData=embedded(heart_texture()))
    burst = dict(BASE, maxParticles=140, duration=0.12, angle=90.0, angleVariance=180.0, speed=50.0,
                 speedVariance=100.0, gravityy=-70.0, particleLifespan=1.0, particleLifespanVariance=0.3,
                 startParticleSize=7.0, startParticleSizeVariance=3.0, finishParticleSize=2.0,
                 startColorRed=1.0, startColorGreen=0.8, startColorBlue=0.4,
                 startColorVarianceRed=0.3, startColorVarianceGreen=0.5, startColorVarianceBlue=0.6,
                 finishColorRed=1.0, finishColorGreen=0.4, finishColorBlue=0.6, finishColorAlpha=0.0,
                 blendFuncDestination=BLEND_ONE, emissionRate=1200.0,
                 textureFileName="particle_spark.png")
    rocket = dict(BASE, maxParticles=40, duration=0.75, angle=270.0, angleVariance=15.0, speed=25.0,
                  speedVariance=10.0, gravityy=-20.0, particleLifespan=0.4, particleLifespanVariance=0.1,
                  startParticleSize=6.0, startParticleSizeVariance=2.0, finishParticleSize=1.0,
                  startColorRed=1.0, startColorGreen=0.95, startColorBlue=0.7,
                  finishColorRed=1.0, finishColorGreen=0.5, finishColorBlue=0.2, finishColorAlpha=0.0,
                  sourcePositionVariancex=1.5, blendFuncDestination=BLEND_ONE, emissionRate=60.0,
                  textureFileName="particle_spark.png")
    confetti = dict(BASE, maxParticles=160, duration=-1.0, angle=270.0, angleVariance=25.0, speed=50.0,
                    speedVariance=25.0, gravityy=-25.0, tangentialAccelVariance=20.0,
                    particleLifespan=6.5, particleLifespanVariance=1.5,
                    startParticleSize=8.0, startParticleSizeVariance=3.0, finishParticleSize=7.0,
                    rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=360.0,
                    rotationEndVariance=360.0, startColorRed=0.6, startColorGreen=0.6,
                    startColorBlue=0.6, startColorVarianceRed=0.4, startColorVarianceGreen=0.4,
                    startColorVarianceBlue=0.4, finishColorRed=0.7, finishColorGreen=0.7,
                    finishColorBlue=0.7, finishColorAlpha=0.6, finishColorVarianceRed=0.3,
                    finishColorVarianceGreen=0.3, finishColorVarianceBlue=0.3,
                    sourcePositionVariancex=170.0, sourcePositionVariancey=10.0, emissionRate=26.0,
                    textureFileName="particle_confetti.png")
    return {"particle_heart.plist": heart, "particle_fireworks_1.plist": burst,
            "particle_fireworks_2.plist": rocket, "ending_particle.plist": confetti}


def to_xml(values: dict) -> str:
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>"]
    for key in sorted(values):
        v = values[key]
        out.append(f"    <key>{key}</key>")
        if isinstance(v, str):
            out.append(f"    <string>{v}</string>")
        elif key in INTEGER_KEYS:
            out.append(f"    <integer>{int(v)}</integer>")
        else:
            out.append(f"    <real>{float(v):.6g}</real>")
    out += ["</dict>", "</plist>", ""]
    return "\n".join(out)


def write_all(out_dir: str) -> None:
    os.makedirs(out_dir, exist_ok=True)
    for name, values in systems().items():
        with open(os.path.join(out_dir, name), "w", encoding="utf-8", newline="\n") as fh:
            fh.write(to_xml(values))
    spark_texture().save(os.path.join(out_dir, "particle_spark.png"), compress_level=9)
    confetti_texture().save(os.path.join(out_dir, "particle_confetti.png"), compress_level=9)
