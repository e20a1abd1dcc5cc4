#!/usr/bin/env bash
# Renders every stage map with Tiled's own tmxrasterizer: each must load (tileset image found by
# its file name next to the map) and give a picture. Usage: render_maps.sh MAP_DIR TILESET_DIR OUT_DIR
set -euo pipefail
maps="$1"; tiles="$2"; out="$3"
command -v tmxrasterizer >/dev/null || { echo "tmxrasterizer not installed (Debian package tiled)"; exit 1; }
rm -rf "$out"; mkdir -p "$out/maps"
cp "$maps"/*.tmx "$tiles"/tiles_level*.png "$out/maps/"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$out}"
count=0; bad=0
for m in "$out"/maps/map*_*.tmx; do
  name=$(basename "$m" .tmx)
  if ! log=$(tmxrasterizer --ignore-visibility "$m" "$out/$name.png" 2>&1) || [ ! -s "$out/$name.png" ]; then
    echo "$name: tmxrasterizer failed: $log"; bad=$((bad + 1))
  elif echo "$log" | grep -qi 'error\|failed\|could not'; then
    echo "$name: $log"; bad=$((bad + 1))
  fi
  count=$((count + 1))
done
[ "$count" -eq 33 ] || { echo "expected 33 maps, found $count"; exit 1; }
echo "rendered $count maps into $out, $bad failed"
[ "$bad" -eq 0 ]
