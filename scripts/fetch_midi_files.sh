#!/usr/bin/env bash
# Fetches the MIDI files of a few Debian packages into FOLDER for the reader's
# test against mido (tests/tools/io/midi_files_test.cpp): openttd-openmsx,
# mma (its examples, a .kar among them), playmidi (gzip'd files) and
# planetblupi-music-midi. The packages are downloaded, not installed, and
# unpacked in a folder of their own; the files are GPL and never committed.
# Returns at once when FOLDER already holds them.
#
#   fetch_midi_files.sh FOLDER
set -euo pipefail

folder=${1:?usage: fetch_midi_files.sh FOLDER}
packages=(openttd-openmsx mma playmidi planetblupi-music-midi)
[ -f "$folder/.fetched" ] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$folder"
(cd "$work" && apt-get download -qq "${packages[@]}" >/dev/null 2>&1) || {
  echo "fetch_midi_files: could not download ${packages[*]}" >&2
  exit 1
}
for deb in "$work"/*.deb; do
  name=$(basename "$deb" .deb)
  dpkg-deb -x "$deb" "$work/$name"
  while IFS= read -r -d '' file; do
    base=$(basename "$file")
    case "$base" in
      *.gz) gunzip -c "$file" > "$folder/${name%%_*}-${base%.gz}" ;;
      *) cp "$file" "$folder/${name%%_*}-$base" ;;
    esac
  done < <(find "$work/$name" -type f \( -iname '*.mid' -o -iname '*.kar' -o -iname '*.mid.gz' -o -iname '*.kar.gz' \) -print0)
done
touch "$folder/.fetched"
