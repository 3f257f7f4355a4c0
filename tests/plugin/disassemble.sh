#!/usr/bin/env bash
# disassemble.sh OBJDUMP DLL OUT: writes to OUT the DLL's image base (objdump's ImageBase
# line) and then the disassembly of its code, one instruction a line, without the bytes.
# Each objdump's whole output is read before it is searched: a reader that stops early
# would leave objdump to die of SIGPIPE, which pipefail makes this script's failure.
set -euo pipefail
objdump=$1 dll=$2 out=$3
headers=$("$objdump" -p "$dll")
image_base=$(sed -n '/^ImageBase/{p;q}' <<<"$headers")
[ -n "$image_base" ] || { echo "disassemble.sh: $dll has no ImageBase line" >&2; exit 1; }
{
    echo "$image_base"
    "$objdump" -d --no-show-raw-insn "$dll"
} >"$out.tmp"
mv "$out.tmp" "$out"
