#!/usr/bin/env bash
# Writes the release archives into dist/, one per system: Windows (zip),
# Linux x86-64 and Linux on 64-bit ARM (tar.gz), macOS (zip). Each holds one folder,
# <name>-<version>-<system>/, with that system's plug-ins, LICENSE.txt,
# INSTALL.txt and SHA256SUMS. What goes in and every name come from the
# builds: each preset's build/<preset>/package/contents.txt, which CMake
# writes from the product description.
#
# It builds the shipped plug-ins of every preset first (configuring a
# preset that never was), so the archives hold what the sources make now.
# The archives are reproducible: sorted entries, owner root, every time
# stamp SOURCE_DATE_EPOCH (from the environment, else the last commit's
# time; outside a Git checkout, the present).
# CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs, as for any CMake build.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

PRESETS=(win64 win32 macos-x64 linux linux-arm64)   # the builds that make deliverables
TARGET=tavelmorine_release_files        # in each build: its shipped plug-ins
DIST=$ROOT/dist

fail() { echo "package.sh: $*" >&2; exit 1; }

for arg in "$@"; do
    case $arg in
        -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "package.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

bash scripts/deps.sh
for tool in cmake zip tar gzip sha256sum; do
    command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/deps.sh"
done

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH must be seconds since 1970, not '$SOURCE_DATE_EPOCH'"
    epoch=$SOURCE_DATE_EPOCH
elif epoch=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null) && [[ $epoch =~ ^[0-9]+$ ]]; then
    :
else
    epoch=$(date +%s)
    echo "package.sh: no commit to date the archives from; they carry the present time (set SOURCE_DATE_EPOCH to fix it)" >&2
fi

# Each preset builds what it ships, configured first if it never was.
for preset in "${PRESETS[@]}"; do
    [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
    echo "== building the shipped plug-ins of $preset"
    cmake --build --preset "$preset" --target "$TARGET"
done

stage=$(mktemp -d "$ROOT/build/package.XXXXXX")
trap 'rm -rf "$stage"' EXIT

# Reads one build's contents into the staging folder of its system. Every
# line is checked before it is used: the archive path must be a plain
# relative path, and the file must lie inside that build's own tree, so a
# damaged list cannot pull other files into a public archive.
name='' version=''
systems=()
declare -A format_of
stage_build() {
    local preset=$1 dir list=$ROOT/build/$1/package/contents.txt
    local key value source part_name='' part_version='' system='' format='' real target
    dir=$(realpath -e -- "$ROOT/build/$preset")
    while IFS=$'\t' read -r key value source; do
        case $key in
            name)    [[ $value =~ ^[A-Za-z][A-Za-z0-9]*$ ]] || fail "$list: bad name '$value'"; part_name=$value ;;
            version) [[ $value =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$list: bad version '$value'"; part_version=$value ;;
            system)  [[ $value =~ ^[a-z0-9_]+(-[a-z0-9_]+)*$ ]] || fail "$list: bad system '$value'"; system=$value ;;
            format)  [[ $value == zip || $value == tar.gz ]] || fail "$list: bad format '$value'"; format=$value ;;
            file|bundle)
                [ -n "$system" ] && [ -n "$format" ] || fail "$list: the system and format come before the files"
                [[ $value =~ ^[A-Za-z0-9][A-Za-z0-9._-]*(/[A-Za-z0-9][A-Za-z0-9._-]*)*$ ]] ||
                    fail "$list: '$value' is not a plain relative path"
                real=$(realpath -e -- "$source" 2>/dev/null) ||
                    fail "build/$preset has not made $source"
                [[ $real == "$dir"/* ]] || fail "$list: $source lies outside build/$preset"
                target=$stage/parts/$system/$value
                if [ "$key" = file ]; then
                    [ -f "$real" ] && [ ! -L "$source" ] || fail "$list: $source is not a plain file"
                    if [ -e "$target" ]; then
                        # Two builds of one system ship the same text: it must be the same.
                        cmp -s "$real" "$target" ||
                            fail "the builds of $system disagree on $value; reconfigure them"
                        continue
                    fi
                    mkdir -p "$(dirname "$target")"
                    cp -- "$real" "$target"
                else
                    [ -d "$real" ] || fail "$list: $source is not a folder"
                    [ -z "$(find "$real" ! -type f ! -type d -print -quit)" ] ||
                        fail "$source holds something that is neither a file nor a folder"
                    [ ! -e "$target" ] || fail "two builds of $system ship $value"
                    mkdir -p "$(dirname "$target")"
                    cp -R -- "$real" "$target"
                fi
                ;;
            '') ;;
            *) fail "$list: unknown line '$key'" ;;
        esac
    done <"$list"
    [ -n "$part_name" ] && [ -n "$part_version" ] || fail "$list names no product or version"
    if [ -z "$name" ]; then
        name=$part_name version=$part_version
    elif [ "$part_name $part_version" != "$name $version" ]; then
        fail "build/$preset makes $part_name $part_version, another build $name $version; reconfigure them"
    fi
    if [ -z "${format_of[$system]:-}" ]; then
        systems+=("$system")
        format_of[$system]=$format
    elif [ "${format_of[$system]}" != "$format" ]; then
        fail "the builds of $system disagree on the archive format"
    fi
}

for preset in "${PRESETS[@]}"; do
    stage_build "$preset"
done

mkdir "$stage/folders" "$stage/dist"
for system in "${systems[@]}"; do
    top=$name-$version-$system
    folder=$stage/folders/$top
    mv "$stage/parts/$system" "$folder"
    # Bundles are copied whole: their inner names must be as plain as the listed ones.
    odd=$(find "$folder" -mindepth 1 \( -name '[!A-Za-z0-9]*' -o -name '*[!A-Za-z0-9._-]*' \) -printf '%P\n' -quit)
    [ -z "$odd" ] || fail "$system would ship '$odd': a name that is not plain letters, digits, '.', '_' and '-'"
    # Every path relative to the folder, sorted the same on every machine.
    (cd "$folder" && find . -type f -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum --) >"$stage/SHA256SUMS"
    mv "$stage/SHA256SUMS" "$folder/SHA256SUMS"
    chmod -R u=rwX,go=rX "$folder"
    find "$folder" -exec touch -h -d "@$epoch" {} +
    case ${format_of[$system]} in
        tar.gz)
            archive=$top.tar.gz
            tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner --mtime="@$epoch" \
                -C "$stage/folders" -cf - "$top" | gzip -9 -n >"$stage/dist/$archive"
            ;;
        zip)
            archive=$top.zip
            # Zip keeps local times: UTC, so that every machine writes the same bytes.
            (cd "$stage/folders" && find "$top" | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$stage/dist/$archive")
            ;;
    esac
    echo "$archive"
done

rm -rf "$DIST"
mv "$stage/dist" "$DIST"
echo "Archives in $DIST:"
(cd "$DIST" && ls -l -- *)
