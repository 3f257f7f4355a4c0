#!/usr/bin/env bash
# The rooms stand in layers: each file includes only from its own room and the rooms below it.
# cpu/ and text/ are at the bottom, beside each other; decode/ above both and host/ above
# text/, neither including the other; queldora/ above them; qvhost/ above them all, with no
# file of tests/. The tests' rooms stand on top:
# tests/support/ over the product, and each other room of tests/ over it, none including
# another. Only the quoted includes of the project's own files count.
# usage: check_rooms.sh SOURCE_DIR
set -euo pipefail
cd "$1"
product="cpu text decode host queldora qvhost"
declare -A below=(
    [cpu]="cpu"
    [text]="text"
    [decode]="cpu text decode"
    [host]="text host"
    [queldora]="cpu text decode host queldora"
    [qvhost]="$product"
    [tests/support]="$product tests/support"
)
for room in tests/*/; do
    room=${room%/}
    [ -n "${below[$room]:-}" ] || below[$room]="$product tests/support $room"
done
failures=0
for room in "${!below[@]}"; do
    while IFS= read -r -d '' file; do
        while IFS= read -r included; do
            # The room an include names: its first folder, or its first two under tests/.
            case $included in
                tests/*/*) named=tests/$(cut -d/ -f2 <<<"$included") ;;
                */*) named=${included%%/*} ;;
                *) named= ;;
            esac
            if [ -z "$named" ]; then
                echo "FAIL: $file includes \"$included\", which names no room"
                failures=$((failures + 1))
            elif [[ " ${below[$room]} " != *" $named "* ]]; then
                echo "FAIL: $file includes $included, from a room above its own or beside it"
                failures=$((failures + 1))
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done < <(find "$room" -maxdepth 2 \( -name '*.cpp' -o -name '*.h' -o -name '*.in' \) -print0)
done
[ "$failures" = 0 ] && echo "ok: every room includes only from itself and the rooms below it"
[ "$failures" = 0 ]
