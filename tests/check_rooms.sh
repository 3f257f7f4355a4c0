#!/usr/bin/env bash
# The rooms stand in layers: each product file includes only from its own room and the rooms
# below it. text/ is at the bottom; decode/ and host/ above it, neither including the other;
# queldora/ above both; qvhost/ above them all, with no file of tests/. Only the quoted
# includes of the project's own files count.
# usage: check_rooms.sh SOURCE_DIR
set -euo pipefail
cd "$1"
declare -A below=(
    [text]="text"
    [decode]="text decode"
    [host]="text host"
    [queldora]="text decode host queldora"
    [qvhost]="text decode host queldora qvhost"
)
failures=0
for room in text decode host queldora qvhost; do
    for file in "$room"/*.cpp "$room"/*.h "$room"/*.in; do
        [ -e "$file" ] || continue
        while IFS= read -r included; do
            if [[ $included != */* ]]; then
                echo "FAIL: $file includes \"$included\", which names no room"
                failures=$((failures + 1))
            elif [[ " ${below[$room]} " != *" ${included%%/*} "* ]]; then
                echo "FAIL: $file includes $included, from a room above its own or beside it"
                failures=$((failures + 1))
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done
done
[ "$failures" = 0 ] && echo "ok: every room includes only from itself and the rooms below it"
[ "$failures" = 0 ]
