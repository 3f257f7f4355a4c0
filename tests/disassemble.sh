#!/usr/bin/env bash
# disassemble.sh OBJDUMP DLL OUT: writes to OUT the DLL's image base (objdump's ImageBase
# line) and then the disassembly of its code, one instruction a line, without the bytes.
set -euo pipefail
objdump=$1 dll=$2 out=$3
{
    "$objdump" -p "$dll" | grep -m 1 '^ImageBase'
    "$objdump" -d --no-show-raw-insn "$dll"
} >"$out.tmp"
mv "$out.tmp" "$out"
