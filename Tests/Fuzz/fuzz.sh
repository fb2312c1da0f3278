#!/bin/sh
# Runs one fuzz target of the fuzz preset for a while, from a corpus seeded with the game's own files.
#   Tests/Fuzz/fuzz.sh TARGET [SECONDS] [more libFuzzer options]
# The corpus grows in build/fuzz/corpus/TARGET and is kept between runs; an input that fails lands in
# build/fuzz/found/TARGET. Build first: cmake --preset fuzz && cmake --build --preset fuzz
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz
target=${1:?usage: fuzz.sh TARGET [SECONDS] [libFuzzer options]}
seconds=${2:-600}
[ $# -ge 2 ] && shift 2 || shift $#
data=$root/Data/Settings
corpus=$build/corpus/$target
found=$build/found/$target
mkdir -p "$corpus" "$found"

# Copies the seeds into the corpus (a seed already there is left as it is).
seed() {
    for file in "$@"; do
        [ -f "$file" ] && cp -n "$file" "$corpus/"
    done
    return 0
}

# A seed of a target whose first byte picks the reader: the byte, then the file.
seed_with() {
    printf "$1" > "$corpus/$2"
    cat "$3" >> "$corpus/$2"
}

dict=
case $target in
    fuzz_image)
        seed "$build"/generated/Textures/*.dds "$build"/generated/Textures/Common/*.tga \
             "$build"/generated/Textures/Panel.png "$build"/generated/Textures/Cursors.png ;;
    fuzz_package) seed "$build/game/Data.pak" ;;
    fuzz_sound) seed "$build"/game/Sounds/*.wav "$build"/game/Music/*.mod ;;
    fuzz_xml) seed "$data"/*.xml ;;
    fuzz_level) seed "$data"/Levels/*/*.xml "$data"/Levels/*.xml; dict=$root/Tests/Fuzz/fuzz_level.dict ;;
    fuzz_player_files)
        seed "$root"/Tests/Fuzz/player_files/*; dict=$root/Tests/Fuzz/fuzz_player_files.dict ;;
    fuzz_curve) seed "$data"/Curves/*.xml ;;
    fuzz_settings)
        printf '<Config><Options snd_vol="75" mus_vol="50" gamma="0" windowed="1" language="1" sensitivity="15" swap_buttons="0" show_fps="1"/></Config>\n' \
            > "$corpus/config.xml" ;;
    fuzz_episodes) seed "$data/Episodes.xml" ;;
    fuzz_shop) seed "$data/Shop.xml" ;;
    fuzz_constructions)
        seed_with '\000' depot.xml "$data/Bases/Constructions.xml"
        seed_with '\001' prices.xml "$data/Bases/ConstructionRes.xml" ;;
    fuzz_city) seed "$data/City.xml" ;;
    fuzz_particles) seed "$data/Particles.xml" ;;
    fuzz_dialogs) seed "$data"/Dialogs*.xml ;;
    *) echo "fuzz.sh: no target $target" >&2; exit 2 ;;
esac

set -- -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -artifact_prefix="$found/" -print_final_stats=1 "$@"
[ -n "$dict" ] && set -- -dict="$dict" "$@"
exec "$build/$target" "$@" "$corpus"
