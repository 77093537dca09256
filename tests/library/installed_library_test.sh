#!/usr/bin/env bash
# The installed library as its users meet it: exactly five exports, the SONAME,
# and a C program built with pkg-config that reads TEMP from the simulator.
#   installed_library_test.sh BUILD_DIR SOURCE_DIR SIM
set -euo pipefail
build=$1 source=$2 sim=$3
work=$(mktemp -d /tmp/kt246i.XXXXXX)
sim_pid=
trap 'kill "$sim_pid" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
lib=$(find "$work/prefix" -name 'libkt246.so' | head -1)

exports=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "closecom getcomval getecode opencom setint " ] || { echo "exports: $exports"; exit 1; }
readelf -d "$lib" | grep -q 'SONAME.*\[libkt246.so.1\]' || { echo "wrong SONAME"; exit 1; }

export PKG_CONFIG_PATH="$(dirname "$lib")/pkgconfig"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Werror "$source/read_temp.c" $(pkg-config --cflags --libs kt246) \
   -Wl,-rpath,"$(dirname "$lib")" -o "$work/read_temp"

"$sim" "$work/tty" > "$work/ready" &
sim_pid=$!
for _ in $(seq 50); do [ -s "$work/ready" ] && break; sleep 0.1; done
output=$("$work/read_temp" "$work/tty")
echo "$output"
[[ "$output" =~ ^TEMP\ +-?[0-9]+\.[0-9][0-9]$ ]]
