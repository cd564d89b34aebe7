#!/usr/bin/env bash
# Times a 2000 x 2000-cell conversion (one cell per pixel of a 2000 x 2000 picture, the whole DMC
# range, dithering 100) against ImageMagick remapping the same picture to the same palette with
# Floyd-Steinberg dithering, in one run. Goal: our conversion <= 0.5 s and at least twice as fast
# as ImageMagick.
#
# The palette is the chart key the conversion ends with: the threads the test key holds when the
# second filling pass maps every cell, which is the mapping the chart shows. The remap to the
# whole range (the first pass's palette) is timed as well.
#
#   bench/compare_imagemagick.sh [repetitions]        (default 5)
#   BUILD_DIR=build-bench  Release build with -DMQ_BENCH=ON (configured and built when missing)
#   PICTURE=file.png       a 2000 x 2000 picture of your own instead of the enlarged sample
#   WORK_DIR=dir           where the pictures and charts go (default: a temporary directory)
set -euo pipefail

reps=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
work=${WORK_DIR:-$(mktemp -d)}
[[ -n ${WORK_DIR:-} ]] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"

# ---- ImageMagick -------------------------------------------------------------------------------
find_magick() {
    local c
    for c in convert-im6.q16 convert-im6 magick convert; do
        if command -v "$c" > /dev/null 2>&1; then
            command -v "$c"
            return 0
        fi
    done
    return 1
}
if ! magick=$(find_magick); then
    echo "Installing ImageMagick..." >&2
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo=sudo
    $sudo apt-get install -y imagemagick > /dev/null
    magick=$(find_magick)
fi
echo "Peer: $("$magick" -version | head -1)"

# ---- our build ---------------------------------------------------------------------------------
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMQ_BENCH=ON -DMQ_TESTS=OFF > /dev/null
fi
if ! cmake --build "$build" --target marquetrine-cli mq_bench_convert -j2 > "$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    exit 1
fi
cli=$build/marquetrine-cli
bench=$build/bench/mq_bench_convert

# ---- the picture and the palettes -----------------------------------------------------------------
picture=${PICTURE:-$work/photo2000.png}
if [[ -z ${PICTURE:-} ]]; then
    # The sample photograph enlarged, with a photograph's grain so that neighbours differ.
    "$magick" "$root/samples/chelsea.png" -resize '2000x2000!' -seed 1 -attenuate 0.5 +noise Gaussian \
        "$picture"
fi
convert_ours() { "$cli" convert "$picture" -o "$work/ours.mqa" --size-mode 13 --detail 0; }

# A one-row palette picture of the #rrggbb colours in the text on standard input.
palette_of() {
    local out=$1 colours n c
    colours=$(grep -o '#[0-9a-fA-F]\{6\}' | sort -u)
    n=$(wc -l <<< "$colours")
    {
        printf 'P3\n%d 1\n255\n' "$n"
        for c in $colours; do printf '%d %d %d\n' "0x${c:1:2}" "0x${c:3:2}" "0x${c:5:2}"; done
    } > "$work/palette.ppm"
    "$magick" "$work/palette.ppm" "$out"
    echo "$n"
}
keyColours=$(convert_ours 2> /dev/null | palette_of "$work/palette.png")
rangeColours=$("$cli" threads --brand 2 --type 1 | palette_of "$work/range.png")

# ---- timing --------------------------------------------------------------------------------------
# Prints "seconds-of-wall-clock seconds-of-cpu" for one run of the command.
time_once() {
    local TIMEFORMAT='%R %U %S' t
    t=$( { time "$@" > /dev/null 2>&1; } 2>&1)
    awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<< "$t"
}
# Median wall and cpu seconds over the repetitions, the runs alternating between the commands.
declare -A walls cpus
run() {
    local name=$1
    shift
    local w c
    read -r w c < <(time_once "$@")
    walls[$name]+="$w "
    cpus[$name]+="$c "
}
median() { tr ' ' '\n' <<< "$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for ((i = 0; i < reps; i++)); do
    run ours convert_ours
    run key "$magick" "$picture" -dither FloydSteinberg -remap "$work/palette.png" "$work/im_key.png"
    run range "$magick" "$picture" -dither FloydSteinberg -remap "$work/range.png" "$work/im_range.png"
done
read -r aloneWall aloneCpu < <(MQ_BENCH_PICTURE=$picture "$bench" --benchmark_filter='BM_AutoConvert2000' \
    --benchmark_min_time=1 --benchmark_format=csv 2> /dev/null |
    awk -F, '/AutoConvert2000/ { printf "%.3f %.3f\n", $3 / 1000, $4 / 1000; found = 1 } END { if (!found) print "0 0" }')

ours=$(median "${walls[ours]}")
key=$(median "${walls[key]}")
range=$(median "${walls[range]}")
printf '\nPicture %s, %d repetitions, medians (wall seconds / cpu seconds)\n' "$picture" "$reps"
printf '  %-58s %6s / %s\n' "marquetrine-cli convert --size-mode 13 --detail 0" "$ours" "$(median "${cpus[ours]}")"
printf '  %-58s %6s / %s\n' "  of which AutoConvert alone (mq_bench_convert)" "$aloneWall" "$aloneCpu"
printf '  %-58s %6s / %s\n' "ImageMagick -remap, the chart key ($keyColours colours)" "$key" "$(median "${cpus[key]}")"
printf '  %-58s %6s / %s\n' "ImageMagick -remap, the whole range ($rangeColours colours)" "$range" "$(median "${cpus[range]}")"
awk -v o="$ours" -v k="$key" -v r="$range" -v a="$aloneWall" 'BEGIN {
    printf "\nImageMagick / ours, whole commands: %.2fx (chart key), %.2fx (whole range)\n", k / o, r / o
    if (a > 0) printf "ImageMagick / our conversion alone: %.2fx (chart key), %.2fx (whole range)\n", k / a, r / a
}'
