#!/usr/bin/env bash
# Checks the plugin's dynamic exports (and, for the DLL, its format and imports).
# usage: check_exports.sh pe OBJDUMP queldora.dll | check_exports.sh elf NM libqueldora.so
set -euo pipefail
kind=$1 tool=$2 file=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

case $kind in
pe)
    dump=$("$tool" -p "$file")
    "$tool" -f "$file" | grep -q 'file format pei-i386' || fail "$file is not PE32 for i386"
    # Names in the export name table, and each one's ordinal (ordinal base + index).
    base=$(sed -n 's/^Export Address Table -- Ordinal Base \([0-9]*\).*/\1/p' <<<"$dump")
    names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
        sed -n 's/^\s*\[ *\([0-9]*\)\] \(.*\)$/\2 \1/p' |
        while read -r name index; do echo "$name $((base + index))"; done)
    [[ $names == $'qv_help 1\nun20 2' ]] || fail "exports are not exactly qv_help@1 and un20@2: $names"
    grep -q 'Export Address Table\s*00000002' <<<"$dump" || fail "export address table is not two entries"
    imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    for dll in $imports; do
        case $dll in kernel32.dll | msvcrt.dll) ;; *) fail "imports $dll (only Windows system DLLs allowed)" ;; esac
    done
    # Every function imported must be one the plugin is known to need, each of which Windows
    # XP's kernel32.dll and msvcrt.dll already export, so that the DLL loads there and on
    # every later Windows. No C runtime start-up code: nothing else.
    xp_functions=" GetEnvironmentVariableA GetProcAddress LoadLibraryA OutputDebugStringA SwitchToThread
        free malloc memchr memcpy memmove strlen "
    functions=$(sed -n '/^\s*DLL Name:/,/^$/p' <<<"$dump" |
        sed -n 's/^\s*[0-9a-f]\{4,\}\s\+[0-9]\+\s\+\([A-Za-z_][A-Za-z0-9_]*\)$/\1/p' | sort -u)
    [ -n "$functions" ] || fail "found no imported functions in $file"
    for function in $functions; do
        [[ $(tr -s ' \n' '  ' <<<"$xp_functions") == *" $function "* ]] ||
            fail "imports $function, which is not on the list of Windows XP functions the plugin uses"
    done
    # What a security scanner expects of a 32-bit DLL: loadable at any address, data never
    # run, and no SEH handler (none is registered, so none may be named).
    for flag in DYNAMIC_BASE NX_COMPAT NO_SEH; do
        grep -qx "\s*$flag" <<<"$dump" || fail "DllCharacteristics lack $flag"
    done
    # No TLS directory: Windows XP sets up none for a DLL loaded at run time, so nothing in
    # the DLL may rest on one.
    grep -q '^Entry 9 00000000 00000000 Thread Storage Directory' <<<"$dump" ||
        fail "has a TLS directory"
    echo "ok: exports qv_help@1 un20@2; imports $imports($(wc -w <<<"$functions") functions, all on Windows XP); DYNAMIC_BASE NX_COMPAT NO_SEH; no TLS directory"
    ;;
elf)
    names=$("$tool" -D --defined-only "$file" | awk '{print $2, $3}' | sort)
    [[ $names == $'T qv_help\nT un20' ]] || fail "dynamic exports are not exactly qv_help and un20: $names"
    echo "ok: exports qv_help un20"
    ;;
*) fail "unknown kind $kind" ;;
esac
