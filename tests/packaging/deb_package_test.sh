#!/usr/bin/env bash
# Builds the Debian package with cpack, unpacks it with dpkg -x into a temporary root and checks:
#   - the file name morvek_<version>_<arch>.deb and a Depends computed from the linked libraries;
#   - the layout (program, resource root, icons, desktop entry, metainfo, licences), nothing
#     outside /usr, and the same files as `cmake --install --prefix`;
#   - desktop-file-validate and appstreamcli validate on the installed entry and metainfo;
#   - the unpacked program, run headless from another working folder, writes the same report as
#     the build tree's program for the same script, and reads nothing from the build or source tree.
set -euo pipefail

while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD="$2"; shift 2 ;;
    --source) SOURCE="$2"; shift 2 ;;
    --program) PROGRAM="$2"; shift 2 ;;
    --version) VERSION="$2"; shift 2 ;;
    --script) SCRIPT="$2"; shift 2 ;;
    *) echo "deb_package_test: unknown argument $1" >&2; exit 2 ;;
  esac
done
: "${BUILD:?--build}" "${SOURCE:?--source}" "${PROGRAM:?--program}" "${VERSION:?--version}" "${SCRIPT:?--script}"
# The programs run in folders of their own: every path given must stand anywhere.
BUILD="$(realpath "$BUILD")" SOURCE="$(realpath "$SOURCE")" PROGRAM="$(realpath "$PROGRAM")" SCRIPT="$(realpath "$SCRIPT")"

fail() { echo "FAIL: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || fail "$1 is missing (tools/setup.sh installs $2)"; }
need cpack cmake
need dpkg-shlibdeps dpkg-dev
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need python3 python3

WORK="$(mktemp -d "${TMPDIR:-/tmp}/morvek-deb.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
ARCH="$(dpkg --print-architecture)"
APP_ID=org.morvek.Morvek

# ---- build and unpack ----------------------------------------------------------------------
if ! cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1; then
  cat "$WORK/cpack.log" >&2
  fail "cpack -G DEB failed"
fi
DEB="$WORK/out/morvek_${VERSION}_${ARCH}.deb"
[ -f "$DEB" ] || fail "no $(basename "$DEB"); cpack made: $(cd "$WORK/out" && ls -- *.deb 2>/dev/null)"
ROOT="$WORK/root"
dpkg -x "$DEB" "$ROOT"

# ---- Depends: every library the program needs comes from a package that Depends names -------
DEPENDS="$(dpkg-deb -f "$DEB" Depends)"
[ -n "$DEPENDS" ] || fail "the package has no Depends"
dep_names=" $(echo "$DEPENDS" | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^$' | tr '\n' ' ')"
for soname in $(objdump -p "$PROGRAM" | awk '$1 == "NEEDED" { print $2 }'); do
  # awk reads all of ldconfig's output: quitting early would kill ldconfig with SIGPIPE.
  lib="$(ldconfig -p | awk -v s="$soname" '$1 == s && !found { print $NF; found = 1 }')"
  [ -n "$lib" ] || fail "cannot find $soname on this system"
  owner="$(dpkg -S "$lib" 2>/dev/null || dpkg -S "$(readlink -f "$lib")" 2>/dev/null || true)"
  owner="${owner%%:*}"
  [ -n "$owner" ] || fail "no package owns $lib"
  case "$dep_names" in *" $owner "*) ;; *) fail "Depends lacks $owner (for $soname): $DEPENDS" ;; esac
done

# ---- layout ---------------------------------------------------------------------------------
outside="$(cd "$ROOT" && find . -mindepth 1 -maxdepth 1 ! -name usr)"
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"
expect=(
  usr/bin/morvek
  usr/share/morvek/images usr/share/morvek/fonts usr/share/morvek/sounds usr/share/morvek/particle
  usr/share/morvek/stage
  usr/share/applications/$APP_ID.desktop
  usr/share/metainfo/$APP_ID.metainfo.xml
  usr/share/doc/morvek/LICENSE usr/share/doc/morvek/copyright
  usr/share/doc/morvek/fonts/Morvek_Basic.LICENSE.txt
  usr/share/doc/morvek/fonts/PixelMplus10-Regular.LICENSE.txt
)
for p in "${expect[@]}"; do [ -e "$ROOT/$p" ] || fail "the package lacks /$p"; done
[ -x "$ROOT/usr/bin/morvek" ] || fail "/usr/bin/morvek is not executable"
for map in "$SOURCE"/assets/stage/*.tmx; do
  [ -e "$map" ] || break
  [ -f "$ROOT/usr/share/morvek/stage/$(basename "$map")" ] || fail "the package lacks the map $(basename "$map")"
done
python3 - "$ROOT/usr/share/icons/hicolor" <<'PY' || fail "icons"
import struct, sys
for side in (48, 128, 256):
    path = f"{sys.argv[1]}/{side}x{side}/apps/morvek.png"
    try:
        head = open(path, "rb").read(24)
    except OSError:
        sys.exit(f"missing {path}")
    if head[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", head[16:24]) != (side, side):
        sys.exit(f"{path} is not a {side}x{side} PNG")
PY

# The install rules give the same tree under any prefix.
cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log" >&2; fail "cmake --install"; }
if ! diff <(cd "$ROOT/usr" && find . | sort) <(cd "$WORK/prefix" && find . | sort) >"$WORK/tree.diff"; then
  cat "$WORK/tree.diff" >&2
  fail "cmake --install --prefix and the package install different files"
fi

# ---- validators -----------------------------------------------------------------------------
desktop-file-validate "$ROOT/usr/share/applications/$APP_ID.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml" >"$WORK/as.log" 2>&1 ||
  { cat "$WORK/as.log" >&2; fail "appstreamcli validate"; }

# ---- the unpacked program plays like the build tree's ---------------------------------------
# Each run starts in an empty working folder of its own, with its own save folder and HOME, so
# nothing leaks between them and nothing is found through the working folder.
play() {  # play NAME PROGRAM
  local dir="$WORK/run-$1"
  mkdir -p "$dir/cwd" "$dir/save" "$dir/home"
  local rc=0
  (cd "$dir/cwd" && HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share" \
     "$2" --headless --seed 1 --max-seconds 60 --script "$SCRIPT" --save-dir "$dir/save" \
          --report "$dir/report.json") >"$dir/out.log" 2>&1 || rc=$?
  [ "$rc" -eq 0 ] || { cat "$dir/out.log" >&2; fail "$1 program exited with $rc"; }
  [ -f "$dir/report.json" ] || fail "$1 program wrote no report"
}
play build "$PROGRAM"
play installed "$ROOT/usr/bin/morvek"
if grep -F -e "$BUILD" -e "$SOURCE" "$WORK/run-installed/out.log" "$WORK/run-installed/report.json"; then
  fail "the unpacked program reached into the build or source tree (lines above)"
fi

python3 - "$WORK" <<'PY'
import json, sys
work = sys.argv[1]

def normalise(value, run):
    # The only paths a report may hold are under the run's own folder.
    if isinstance(value, str):
        return value.replace(f"{work}/run-{run}", "<run>")
    if isinstance(value, list):
        return [normalise(v, run) for v in value]
    if isinstance(value, dict):
        return {k: normalise(v, run) for k, v in value.items()}
    return value

reports = {}
for run in ("build", "installed"):
    with open(f"{work}/run-{run}/report.json") as f:
        reports[run] = normalise(json.load(f), run)
    # A measurement of the process, not of the game: it moves a little between any two runs.
    reports[run].pop("peak_memory_mb", None)
build, installed = reports["build"], reports["installed"]
if build.get("exit") != "quit":
    sys.exit(f"FAIL: the build tree's run did not end on the script's quit: {build.get('exit')} {build.get('error', '')}")
if build != installed:
    for key in sorted(set(build) | set(installed)):
        if build.get(key) != installed.get(key):
            print(f"  {key}: build {json.dumps(build.get(key))[:300]}\n  {key}: installed {json.dumps(installed.get(key))[:300]}",
                  file=sys.stderr)
    sys.exit("FAIL: the unpacked program's report differs from the build tree's")
print(f"reports match: scenes {build.get('scenes')}, score {build.get('score')}, frames {build.get('frames')}")
PY
echo "packaging: $(basename "$DEB") ok; Depends: $DEPENDS"
