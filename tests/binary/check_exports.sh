#!/usr/bin/env bash
# Checks the plugin's dynamic exports (and, for the DLL, its format and imports), and that
# every Windows binary that ships imports only functions Windows XP SP3 has.
# usage: check_exports.sh pe OBJDUMP RUNNER PE_IMPORTS XP_IMPORTS queldora.dll [TOOL...]
#        check_exports.sh xp RUNNER PE_IMPORTS XP_IMPORTS BINARY...
#        check_exports.sh elf NM libqueldora.so
#        check_exports.sh names pe|elf OBJDUMP|NM MODULE NAME...
# PE_IMPORTS: the program that lists a PE file's imports, from its import and delay-load
# tables, by name or by ordinal (tests/pe_imports.cpp), run through RUNNER (Wine; empty for
# none). XP_IMPORTS: the functions of XP's system DLLs that may be imported
# (windows_xp_imports.txt). The xp form checks only that; the names form, that MODULE exports
# exactly the NAMEs.
set -euo pipefail
export LC_ALL=C
kind=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

# "dll function" for each function that PE file $1 imports, the DLL in lower case and an
# import by ordinal as #N, delay-loaded ones included.
pe_imports() {
    local listed
    listed=$(${runner:+"$runner"} "$pe_imports_tool" "$1") || fail "can't read the imports of $1"
    listed=${listed//$'\r'/}
    awk '{print $1, $2}' <<<"$listed" | sort -u
}

# The names a module exports, sorted, one a line: $1 pe or elf, $2 objdump or nm, $3 the module.
exported_names() {
    if [ "$1" = pe ]; then
        "$2" -p "$3" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
            sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | sort
    else
        "$2" -D --defined-only "$3" | awk '$2 == "T" {print $3}' | sort
    fi
}

# Fails unless every binary given imports only functions on the XP list.
check_xp_imports() {
    local binary imported missing xp_imports
    xp_imports=$(sed -e '/^#/d' -e '/^$/d' "$xp_list" | sort -u)
    for binary in "$@"; do
        imported=$(pe_imports "$binary")
        [ -n "$imported" ] || fail "found no imported functions in $binary"
        missing=$(comm -23 <(echo "$imported") <(echo "$xp_imports"))
        missing=${missing//.dll /!}
        [ -z "$missing" ] || fail "$(basename "$binary") imports ${missing//$'\n'/ }, \
not on the list of Windows XP SP3 functions in $xp_list"
    done
}

case $kind in
pe)
    tool=$2 runner=$3 pe_imports_tool=$4 xp_list=$5 file=$6
    shift 6
    tools=("$@")
    for binary in "$file" "${tools[@]}"; do
        [[ $("$tool" -f "$binary") == *'file format pei-i386'* ]] || fail "$binary is not PE32 for i386"
    done
    check_xp_imports "$file" "${tools[@]}"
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
    # No TLS directory in any DLL: Windows XP sets up none for a DLL loaded at run time, so
    # nothing in one may rest on one. (A program's own is set up as it starts.)
    for binary in "$file" "${tools[@]}"; do
        [[ $binary == *.dll ]] || continue
        [[ $'\n'$("$tool" -p "$binary") == *$'\nEntry 9 00000000 00000000 Thread Storage Directory'* ]] ||
            fail "$(basename "$binary") has a TLS directory"
    done
    echo "ok: exports qv_help@1 un20@2; imports $imports($(wc -l <<<"$imported") functions); DYNAMIC_BASE NX_COMPAT NO_SEH"
    echo "ok: no TLS directory in" $(basename -a "$file" "${tools[@]}" | grep '\.dll$')
    echo "ok: $(basename -a "$file" "${tools[@]}" | tr '\n' ' ')import only functions Windows XP SP3 has"
    ;;
xp)
    runner=$2 pe_imports_tool=$3 xp_list=$4
    shift 4
    check_xp_imports "$@"
    echo "ok: $(basename -a "$@" | tr '\n' ' ')import only functions Windows XP SP3 has"
    ;;
elf)
    tool=$2 file=$3
    names=$("$tool" -D --defined-only "$file" | awk '{print $2, $3}' | sort)
    [[ $names == $'T qv_help\nT un20' ]] || fail "dynamic exports are not exactly qv_help and un20: $names"
    echo "ok: exports qv_help un20"
    ;;
names)
    format=$2 tool=$3 file=$4
    shift 4
    names=$(exported_names "$format" "$tool" "$file")
    wanted=$(printf '%s\n' "$@" | sort)
    [[ $names == "$wanted" ]] || fail "$(basename "$file") exports$(echo $names), not$(echo $wanted)"
    echo "ok: $(basename "$file") exports $(echo $names)"
    ;;
*) fail "unknown kind $kind" ;;
esac
