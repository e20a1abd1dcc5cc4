"""Chiptune music loops and sound effects, synthesised with numpy and encoded to MP3 by lame.

Voices: pulse waves (lead, arpeggio), a triangle (bass), noise (drums). Every note has an attack
and a release inside its own length, so each loop starts and ends on silence and repeats without
a click; loop lengths are whole bars. The noise comes from a seeded generator, and lame is run
with fixed options on raw PCM, so the same inputs give byte-identical MP3 files.
"""
from __future__ import annotations

import os
import subprocess
import wave
from concurrent.futures import ThreadPoolExecutor

import numpy as np

RATE = 44100
LAME = "lame"
LAME_ARGS = ["--quiet", "-m", "m", "--cbr", "-b", "96", "-q", "2", "--noreplaygain"]


def freq(midi: float) -> float:
    return 440.0 * 2 ** ((midi - 69) / 12)


def env(n: int, attack=0.005, release=0.03, decay=None) -> np.ndarray:
    t = np.arange(n) / RATE
    e = np.ones(n)
    a = max(1, int(attack * RATE))
    e[:a] = np.linspace(0, 1, a)
    if decay:
        e *= np.exp(-t / decay)
    r = min(n, max(1, int(release * RATE)))
    e[n - r:] *= np.linspace(1, 0, r)
    return e


def pulse(f, n, duty=0.5, f_end=None, vibrato=0.0) -> np.ndarray:
    fs = np.full(n, f) if f_end is None else np.geomspace(f, f_end, n)
    if vibrato:
        fs = fs * (1 + vibrato * np.sin(2 * np.pi * 6 * np.arange(n) / RATE))
    phase = np.cumsum(fs) / RATE
    return np.where((phase % 1.0) < duty, 1.0, -1.0)


def triangle(f, n, f_end=None) -> np.ndarray:
    fs = np.full(n, f) if f_end is None else np.geomspace(f, f_end, n)
    phase = np.cumsum(fs) / RATE
    return 4 * np.abs((phase % 1.0) - 0.5) - 1


def noise(n, rng, lowpass=1) -> np.ndarray:
    x = rng.uniform(-1, 1, n)
    if lowpass > 1:  # sample-and-hold: a lower, "metallic" noise like old sound chips
        x = np.repeat(x[::lowpass], lowpass)[:n]
    return x


# ---------------------------------------------------------------- music

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def m(name: str) -> int | None:
    """'C5', 'F#4', 'Bb3' -> MIDI number; '-' is a rest."""
    if name == "-":
        return None
    n = NOTE[name[0]]
    i = 1
    if name[i] == "#":
        n, i = n + 1, i + 1
    elif name[i] == "b":
        n, i = n - 1, i + 1
    return 12 * (int(name[i:]) + 1) + n


def seq_notes(text: str) -> list[tuple[int | None, int]]:
    """'E5:2 G5:1 -:1' -> [(midi, length in eighths)]."""
    out = []
    for tok in text.split():
        name, _, ln = tok.partition(":")
        out.append((m(name), int(ln or 1)))
    return out


SONGS = {
    # name: bpm, chords per bar (root note, minor?), melody (eighths), lead duty, drum style
    "BGM_Title": dict(bpm=120, chords=["C3", "A2m", "F2", "G2", "C3", "A2m", "F2", "G2"],
                      melody="E5:2 G5:2 C6:3 -:1 B5:2 A5:2 G5:4 A5:2 C6:2 F5:2 A5:2 G5:6 -:2 "
                             "E5:2 G5:2 C6:3 D6:1 E6:2 D6:2 C6:4 A5:2 G5:2 F5:2 D5:2 C5:6 -:2",
                      duty=0.5, drums="soft"),
    "BGM_Start": dict(bpm=140, chords=["F2", "G2", "E2m", "A2m", "F2", "G2", "C3", "C3"],
                      melody="A4:1 C5:1 F5:2 E5:1 F5:1 G5:2 -:1 G5:1 A5:1 G5:1 E5:2 C5:2 "
                             "D5:2 E5:2 A5:3 -:1 F5:1 E5:1 D5:1 C5:1 D5:2 G4:2 "
                             "A4:1 C5:1 F5:2 E5:1 F5:1 G5:2 -:1 G5:1 A5:1 B5:1 C6:4 G5:2 E5:2 C5:4 -:4",
                      duty=0.25, drums="run"),
    "BGM_InGame": dict(bpm=168, chords=["C3", "C3", "Bb2", "Bb2", "Ab2", "Bb2", "C3", "C3"],
                       melody="C5:1 E5:1 G5:1 C6:1 G5:1 E5:1 G5:2 C6:1 D6:1 E6:2 D6:1 C6:1 G5:2 "
                              "Bb4:1 D5:1 F5:1 Bb5:1 F5:1 D5:1 F5:2 Bb5:1 C6:1 D6:2 C6:1 Bb5:1 F5:2 "
                              "Ab4:1 C5:1 Eb5:1 Ab5:1 Bb4:1 D5:1 F5:1 Bb5:1 "
                              "C6:2 G5:1 E5:1 C6:2 E6:2 G6:4 -:4",
                       duty=0.125, drums="fast"),
    "BGM_Result": dict(bpm=104, chords=["F2", "C3", "D2m", "Bb2", "F2", "C3"],
                       melody="C5:2 F5:2 A5:2 C6:2 Bb5:3 A5:1 G5:4 A5:2 F5:2 D5:2 F5:2 "
                              "Bb4:2 D5:2 G5:4 C5:2 F5:2 A5:2 C6:2 E6:2 D6:2 C6:4",
                       duty=0.5, drums="soft"),
}


def chord_tones(root_name: str) -> list[int]:
    minor = root_name.endswith("m")
    root = m(root_name.rstrip("m"))
    return [root, root + (3 if minor else 4), root + 7]


def render_song(name: str) -> np.ndarray:
    s = SONGS[name]
    bars = len(s["chords"])
    spe = int(round(RATE * 60 / s["bpm"] / 2))  # samples per eighth, whole number for exact bars
    total = bars * 8 * spe
    out = np.zeros(total)
    rng = np.random.default_rng(abs(hash_name(name)))

    def put(sig, start):
        end = min(total, start + len(sig))
        out[start:end] += sig[: end - start]

    for b, ch in enumerate(s["chords"]):
        tones = chord_tones(ch)
        for e in range(8):
            start = (b * 8 + e) * spe
            # bass: root on the beat, fifth / octave on the off-beats
            note = tones[0] if e % 2 == 0 else (tones[0] + 12 if e % 4 == 1 else tones[2])
            put(0.30 * triangle(freq(note), spe) * env(spe, 0.003, 0.02), start)
            # arpeggio, an octave up, quiet
            arp = tones[(e % 3)] + 24
            put(0.07 * pulse(freq(arp), spe, 0.25) * env(spe, 0.002, 0.03, decay=0.09), start)
            # drums
            style = s["drums"]
            if e % 4 == 0:
                n = int(0.12 * RATE)
                put(0.45 * triangle(150, n, 45) * env(n, 0.001, 0.02, decay=0.05), start)
            if e % 4 == 2 and style != "soft":
                n = int(0.10 * RATE)
                put(0.20 * noise(n, rng, 2) * env(n, 0.001, 0.02, decay=0.04), start)
            if style != "soft" or e % 2 == 1:
                n = int(0.03 * RATE)
                amp = 0.06 if (style == "fast" or e % 2 == 1) else 0.04
                put(amp * noise(n, rng) * env(n, 0.001, 0.01, decay=0.01), start)
    pos = 0
    for midi, ln in seq_notes(s["melody"]):
        n = ln * spe
        if pos + n > total:
            n = total - pos
        if midi is not None and n > 0:
            sig = pulse(freq(midi), n, s["duty"], vibrato=0.004 if ln >= 3 else 0.0)
            put(0.16 * sig * env(n, 0.004, min(0.06, n / RATE * 0.4)), pos)
        pos += ln * spe
        if pos >= total:
            break
    # The loop must start and end on silence: clamp any note tail that runs past the end.
    fade = 512
    out[:fade] *= np.linspace(0, 1, fade)
    out[-fade:] *= np.linspace(1, 0, fade)
    return out


def hash_name(name: str) -> int:
    h = 2166136261
    for c in name.encode():
        h = ((h ^ c) * 16777619) & 0xFFFFFFFF
    return h


def music_length(name: str) -> float:
    s = SONGS[name]
    spe = int(round(RATE * 60 / s["bpm"] / 2))
    return len(s["chords"]) * 8 * spe / RATE


# ---------------------------------------------------------------- effects

def n_of(sec):
    return int(sec * RATE)


def cat(*parts):
    return np.concatenate(parts)


def notes(seq, duty=0.5, gap=0.0, amp=0.3, decay=None):
    parts = []
    for midi, sec in seq:
        n = n_of(sec)
        parts.append(amp * pulse(freq(midi), n, duty) * env(n, 0.003, min(0.04, sec * 0.5), decay))
        if gap:
            parts.append(np.zeros(n_of(gap)))
    return cat(*parts)


def effects() -> dict[str, np.ndarray]:
    rng = np.random.default_rng(12345)
    fx = {}
    n = n_of(0.09)
    fx["SE_Button"] = 0.35 * pulse(880, n, 0.5, 1480) * env(n, 0.002, 0.03)
    n = n_of(1.2)
    growl = 0.35 * pulse(140, n, 0.5, 55, vibrato=0.04) + 0.18 * noise(n, rng, 8)
    fx["SE_Boss"] = growl * env(n, 0.01, 0.3, decay=0.7)
    fx["SE_Claer"] = cat(notes([(m("C5"), 0.12), (m("E5"), 0.12), (m("G5"), 0.12), (m("C6"), 0.5)], 0.5),
                         np.zeros(n_of(0.05)))
    n = n_of(1.1)
    crack = noise(n, rng) * (rng.uniform(0, 1, n) < 0.02)
    boom = 0.5 * noise(n, rng, 4) * env(n, 0.001, 0.2, decay=0.18)
    fx["SE_Fireworks"] = boom + 0.4 * np.convolve(crack, np.ones(60) / 8, "same") * env(n, 0.05, 0.3)
    n = n_of(0.045)
    fx["SE_Foot_L"] = 0.22 * noise(n, rng, 6) * env(n, 0.001, 0.01, decay=0.012)
    fx["SE_Foot_R"] = 0.22 * noise(n, rng, 4) * env(n, 0.001, 0.01, decay=0.012)
    fx["SE_GameOver"] = notes([(m("G4"), 0.2), (m("F#4"), 0.2), (m("F4"), 0.2), (m("E4"), 0.6)], 0.5,
                              amp=0.3)
    fx["SE_Heart"] = cat(notes([(m("E6"), 0.07), (m("A6"), 0.14)], 0.25, amp=0.22))
    n = n_of(0.22)
    fx["SE_Hit"] = (0.3 * pulse(600, n, 0.5, 90) + 0.3 * noise(n, rng, 3)) * env(n, 0.001, 0.05, decay=0.08)
    n = n_of(0.2)
    fx["SE_Jump"] = 0.3 * pulse(300, n, 0.25, 900) * env(n, 0.003, 0.05)
    n = n_of(0.45)
    fx["SE_SPJump"] = 0.3 * pulse(220, n, 0.25, 1500, vibrato=0.03) * env(n, 0.003, 0.12)
    fx["SE_Star"] = notes([(m(x), 0.06) for x in ("C6", "E6", "G6", "C7", "E6", "G6", "C7", "E7")],
                          0.125, amp=0.22)
    n = n_of(0.2)
    fx["SE_Jump2"] = (0.25 * pulse(500, n, 0.5, 200) + 0.25 * noise(n, rng, 2)) * env(n, 0.002, 0.06, decay=0.1)
    n = n_of(1.0)
    fx["SE_Jet"] = (0.3 * noise(n, rng, 10) + 0.1 * pulse(70, n, 0.5)) * env(n, 0.05, 0.25)
    n = n_of(0.8)
    fx["SE_Missile"] = (0.25 * triangle(2000, n, 400) + 0.1 * noise(n, rng, 2)) * env(n, 0.01, 0.2)
    return fx


def effect_lengths() -> dict[str, float]:
    return {k: len(v) / RATE for k, v in effects().items()}


def _encode(samples: np.ndarray, path: str) -> None:
    # A WAV file beside the output, not a pipe: lame reads raw pipes unreliably when it is built
    # with libsndfile.
    pcm = (np.clip(samples, -1, 1) * 32000).astype("<i2").tobytes()
    wav = path + ".wav"
    with wave.open(wav, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm)
    try:
        subprocess.run([LAME, *LAME_ARGS, wav, path], check=True)
    finally:
        os.remove(wav)


def write_all(out_dir: str, jobs: int = 4) -> None:
    os.makedirs(out_dir, exist_ok=True)
    work = [(f"{k}.mp3", v) for k, v in effects().items()]
    work += [(f"{k}.mp3", render_song(k)) for k in SONGS]
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        list(pool.map(lambda kv: _encode(kv[1], os.path.join(out_dir, kv[0])), work))
