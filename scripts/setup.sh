#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, test and run Quodeck.
# Returns at once when everything is already there.
set -euo pipefail

packages=(g++ cmake ninja-build make pkg-config libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
          clang libclang-rt-dev  # clang and its libFuzzer and sanitizer runtimes: make fuzz
          python3-mido  # the MIDI files the reader's test holds it against
          e2fsprogs mount)  # the small ext2 and ext4 disks the save's tests mount (as root)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
