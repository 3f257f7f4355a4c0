#!/usr/bin/env bash
# Checks that shipped modules carry nothing of the build that made them, so every clean
# build of one commit gives the same bytes: no source or build folder path in any of them
# and, for PE files, no link time in the file header or the export directory.
# usage: check_build_traces.sh pe OBJDUMP|elf - SOURCE_DIR BINARY_DIR FILE...
set -euo pipefail
kind=$1 objdump=$2 source_dir=$3 binary_dir=$4
shift 4
fail() { echo "FAIL: $*" >&2; exit 1; }

# The little-endian 32-bit number at byte OFFSET of FILE.
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

for file in "$@"; do
    for dir in "$source_dir" "$binary_dir"; do
        ! grep -q -a -F "$dir" "$file" || fail "$file holds the build path $dir"
    done
    case $kind in
    pe)
        header=$(u32 "$file" 60)  # e_lfanew: where "PE\0\0" and the COFF header start
        stamp=$(u32 "$file" $((header + 8)))
        [ "$stamp" = 0 ] || fail "$file: the PE header's time stamp is $stamp, not 0"
        # objdump prints the export directory's stamp in hex, when there is one.
        exports=$("$objdump" -p "$file" | sed -n 's/^Time\/Date stamp\s*//p')
        [ -z "$exports" ] || [ "$exports" = 0 ] ||
            fail "$file: the export directory's time stamp is $exports, not 0"
        echo "ok: $(basename "$file"): no build path, no time stamp"
        ;;
    elf) echo "ok: $(basename "$file"): no build path" ;;
    *) fail "unknown kind $kind" ;;
    esac
done
