#!/usr/bin/env bash
# Installs the Debian packages the game needs, only those that are missing.
set -euo pipefail
packages=(cmake g++ make pkgconf libgtest-dev libbenchmark-dev libsdl2-dev libsdl2-ttf-dev
          libsdl2-mixer-dev libsdl2-image-dev nlohmann-json3-dev zlib1g-dev fonts-dejavu-core xvfb xauth python3)
# `--ci`: also clang and its libFuzzer runtime, for the second compiler's build and the fuzzing.
# (`fuzz` is the older name of the same set.)
case "${1:-}" in --ci|fuzz) packages+=(clang libclang-rt-14-dev) ;; esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
