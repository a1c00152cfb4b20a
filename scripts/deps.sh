#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. As root it runs
# apt-get; otherwise it prints the exact command to run.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev clang-19 libgtest-dev libbenchmark-dev
          g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 wine32:i386
          libsndfile1-dev sox espeak-ng python3 python3-numpy python3-matplotlib
          binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 valgrind
          lv2-dev lilv-utils sordi serdi ffmpeg qtractor)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

needs_i386=0
for p in "${missing[@]}"; do [[ $p == *:i386 ]] && needs_i386=1; done

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with:" >&2
    [ $needs_i386 -eq 1 ] && echo "  sudo dpkg --add-architecture i386 && \\" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
[ $needs_i386 -eq 1 ] && dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
