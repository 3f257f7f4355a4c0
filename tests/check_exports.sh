#!/usr/bin/env bash
# Checks the plugin's dynamic exports (and, for the DLL, its format and imports), and that
# every Windows binary that ships imports only functions Windows XP SP3 has.
# usage: check_exports.sh pe OBJDUMP XP_IMPORTS queldora.dll [TOOL...]
#        check_exports.sh elf NM libqueldora.so
# XP_IMPORTS: the functions of XP's system DLLs that may be imported (windows_xp_imports.txt).
set -euo pipefail
export LC_ALL=C
kind=$1 tool=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

# "dll function" for each function that PE file $1 imports by name, the DLL in lower case.
pe_imports() {
    "$tool" -p "$1" | sed -n '/^\s*DLL Name:/,/^$/p' | awk '
        /^[ \t]*DLL Name:/ { dll = tolower($3); next }
        NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print dll, $3 }' | sort -u
}

case $kind in
pe)
    xp_list=$3 file=$4
    shift 4
    tools=("$@")
    xp_imports=$(sed -e '/^#/d' -e '/^$/d' "$xp_list" | sort -u)
    for binary in "$file" "${tools[@]}"; do
        "$tool" -f "$binary" | grep -q 'file format pei-i386' || fail "$binary is not PE32 for i386"
        imported=$(pe_imports "$binary")
        [ -n "$imported" ] || fail "found no imported functions in $binary"
        missing=$(comm -23 <(echo "$imported") <(echo "$xp_imports"))
        missing=${missing//.dll /!}
        [ -z "$missing" ] || fail "$(basename "$binary") imports ${missing//$'\n'/ }, \
not on the list of Windows XP SP3 functions in $xp_list"
    done
    dump=$("$tool" -p "$file")
    # Names in the export name table, and each one's ordinal (ordinal base + index).
    base=$(sed -n 's/^Export Address Table -- Ordinal Base \([0-9]*\).*/\1/p' <<<"$dump")
    names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
        sed -n 's/^\s*\[ *\([0-9]*\)\] \(.*\)$/\2 \1/p' |
        while read -r name index; do echo "$name $((base + index))"; done)
    [[ $names == $'qv_help 1\nun20 2' ]] || fail "exports are not exactly qv_help@1 and un20@2: $names"
    grep -q 'Export Address Table\s*00000002' <<<"$dump" || fail "export address table is not two entries"
    # Every function the DLL imports must be one the plugin is known to need (each also on
    # the XP list checked above): no C runtime start-up code, nothing else.
    needed=" kernel32!GetEnvironmentVariableA kernel32!GetProcAddress kernel32!LoadLibraryA
        kernel32!OutputDebugStringA kernel32!SwitchToThread msvcrt!free msvcrt!malloc
        msvcrt!memchr msvcrt!memcpy msvcrt!memmove msvcrt!strlen "
    needed=$(tr -s ' \n' '  ' <<<"$needed")
    imported=$(pe_imports "$file")
    while read -r dll function; do
        [[ $needed == *" ${dll%.dll}!$function "* ]] ||
            fail "queldora.dll imports ${dll%.dll}!$function, which is not one the plugin is known to need"
    done <<<"$imported"
    imports=$(awk '{print $1}' <<<"$imported" | uniq | tr '\n' ' ')
    # What a security scanner expects of a 32-bit DLL: loadable at any address, data never
    # run, and no SEH handler (none is registered, so none may be named).
    for flag in DYNAMIC_BASE NX_COMPAT NO_SEH; do
        grep -qx "\s*$flag" <<<"$dump" || fail "DllCharacteristics lack $flag"
    done
    # No TLS directory: Windows XP sets up none for a DLL loaded at run time, so nothing in
    # the DLL may rest on one.
    grep -q '^Entry 9 00000000 00000000 Thread Storage Directory' <<<"$dump" ||
        fail "has a TLS directory"
    echo "ok: exports qv_help@1 un20@2; imports $imports($(wc -l <<<"$imported") functions); DYNAMIC_BASE NX_COMPAT NO_SEH; no TLS directory"
    echo "ok: $(basename -a "$file" "${tools[@]}" | tr '\n' ' ')import only functions Windows XP SP3 has"
    ;;
elf)
    file=$3
    names=$("$tool" -D --defined-only "$file" | awk '{print $2, $3}' | sort)
    [[ $names == $'T qv_help\nT un20' ]] || fail "dynamic exports are not exactly qv_help and un20: $names"
    echo "ok: exports qv_help un20"
    ;;
*) fail "unknown kind $kind" ;;
esac
