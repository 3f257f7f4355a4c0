#!/usr/bin/env bash
# qvhost as a user runs it: the lines it prints, its messages and its exit codes.
# usage: qvhost_cli_test.sh QVHOST [RUNNER...]   (RUNNER: e.g. the Wine launcher)
set -uo pipefail
qvhost=$1
shift
runner=("$@")
failures=0 passed=0
dir=$(dirname "$qvhost")
for callbacks_file in "$dir"/qvcallbacks.dll "$dir"/qvcallbacks.so; do [ -e "$callbacks_file" ] && break; done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# check NAME EXPECTED_STATUS EXPECTED_STDOUT STDERR_PATTERN -- ARGS...
# EXPECTED_STDOUT is exact, or after "prefix:" only the start of standard output.
# STDERR_PATTERN is an extended regular expression for a line of standard error, or after
# "exact:" the whole of it (without its last line end).
check() {
    local name=$1 want_status=$2 want_out=$3 err_pattern=$4
    shift 5
    "${runner[@]}" "$qvhost" "$@" >"$tmp/out" 2>"$tmp/err"
    local status=$?
    local out err
    out=$(cat "$tmp/out"; echo x) && out=${out%x}
    err=$(cat "$tmp/err")
    local same same_err
    if [[ $want_out == prefix:* ]]; then
        [[ ${out:0:${#want_out}-7} == "${want_out#prefix:}" ]] && same=1
    else
        [[ $out == "$want_out" ]] && same=1
    fi
    if [[ $err_pattern == exact:* ]]; then
        [[ $err == "${err_pattern#exact:}" ]] && same_err=1
    else
        grep -qE -- "$err_pattern" <<<"$err$(echo)" && same_err=1
    fi
    if [[ $status != "$want_status" || -z ${same:-} || -z ${same_err:-} ]]; then
        echo "FAIL: $name: status $status (want $want_status)"
        echo "  stdout: $(printf '%q' "$out")"
        echo "  want:   $(printf '%q' "$want_out")"
        echo "  stderr: $err"
        failures=$((failures + 1))
    else
        passed=$((passed + 1))
    fi
}

nl=$'\n'
help_title='QUELDORA 1.0 plugin for QV v2.03. Contacts: '
check decodes_file_name 0 "result=My Song - Caf\\xC3\\xA9.mp3$nl" '^$' -- un20 'My%20Song%20-%20Caf%C3%A9.mp3'
check one_call_per_name 0 "result=a b${nl}result=c_d$nl" '^$' -- un20 'a%20b' 'c_d'
check space_option 0 "result=My_Song.mp3$nl" '' -- --space _ un20 'My%20Song.mp3'
check input_option 0 "result=x y$nl" '' -- --input '*T' --item '*T=x%20y' un20
check raw_bytes 0 "result=a${nl}b$nl" '' -- --raw un20 'a%0Ab'
check failure_says_why 1 '' "no result line for 100%\\.txt: '\\\$\\.t' is not a valid integer value" -- un20 '100%.txt'
check failure_among_names 1 "result=ok$nl" "'\\\$zz' is not a valid integer value" -- un20 '%zz' ok
check old_host_error 0 "result=*** ERROR: Invalid QV version! Please download fresh QV version! ***$nl" '' -- --version 20299 un20 x
check help_lines 0 "prefix:qv_result=result${nl}qv_function=un20${nl}qv_parameters=input=*XVR FILE NAME${nl}qv_help=$help_title" '' -- help
check old_host_help 0 "prefix:qv_help=qv_help=$help_title" '' -- --version 20299 help
check trace_shows_calls 0 "result=A$nl" 'trace: qv_getdata \*KEY SPACE' -- --trace un20 '%41'
check bad_option 2 '' 'unknown option --bogus' -- --bogus un20
check bad_version 2 '' 'whole number' -- --version two un20
check no_command 2 '' 'say help or un20' --
check help_text 0 'prefix:usage: qvhost' '' -- --help
check plugin_missing 3 '' 'plugin' -- --plugin "$tmp/none.dll" un20 x
check callbacks_missing 4 '' 'callback module' -- --callbacks "$tmp/none.dll" un20 x

# un20 --dir: a folder of names, given to Windows builds as a Windows path (Z: is /).
folder="$tmp/names"
mkdir -p "$folder/sub%20folder"
touch "$folder/My%20Song.mp3" "$folder/100%.txt" "$folder/b%41.txt"
dir_arg=$folder
[[ $qvhost == *.exe ]] && dir_arg="Z:${folder//\//\\}"
arrow=$'\xE2\x86\x92'
check dir_preview 1 "100%.txt $arrow (no result: '\$.t' is not a valid integer value)${nl}My%20Song.mp3 $arrow My Song.mp3${nl}b%41.txt $arrow bA.txt$nl" '' -- un20 --dir "$dir_arg"
check dir_preview_space 1 "prefix:100%.txt $arrow (no result" '' -- --space=_ un20 --dir="$dir_arg"
# Names beyond ASCII, as a host hands them over. Windows: in the ANSI code page, 1252
# under Wine in the C.UTF-8 locale (in which Wine also reads the Unix names, UTF-8, right);
# a name that code page can't hold ("\xC4\x81" is U+0101) goes to no plugin. Elsewhere: the
# bytes the file system holds.
accents="$tmp/accents"
mkdir -p "$accents"
touch "$accents/caf"$'\xC3\xA9'"%41" "$accents/"$'\xC4\x81'".txt"
if [[ $qvhost == *.exe ]]; then
    accents_arg="Z:${accents//\//\\}"
    unfit="(not passed: the name, shown in UTF-8, has characters that the ANSI code page (1252) lacks)"
    LC_ALL=C.UTF-8 check dir_names_in_ansi 1 "caf\\xE9%41 $arrow caf\\xE9A${nl}\\xC4\\x81.txt $arrow $unfit$nl" '' -- un20 --dir "$accents_arg"
    LC_ALL=C.UTF-8 check dir_names_in_ansi_raw 1 "caf"$'\xE9'"%41 $arrow caf"$'\xE9'"A${nl}"$'\xC4\x81'".txt $arrow $unfit$nl" '' -- --raw un20 --dir "$accents_arg"
else
    check dir_names_as_stored 0 "caf\\xC3\\xA9%41 $arrow caf\\xC3\\xA9A${nl}\\xC4\\x81.txt $arrow \\xC4\\x81.txt$nl" '' -- un20 --dir "$accents"
fi
# A folder named with a character the ANSI code page lacks is read as it was typed: never
# the folder its look-alike names ("a-dir" for "ā-dir"), which is there too.
macron=$'\xC4\x81'
mkdir -p "$tmp/wide/${macron}-dir" "$tmp/wide/a-dir"
touch "$tmp/wide/${macron}-dir/x%41" "$tmp/wide/a-dir/y%41"
if [[ $qvhost == *.exe ]]; then
    wide_arg="Z:${tmp//\//\\}\\wide\\${macron}-dir"
    LC_ALL=C.UTF-8 check dir_named_beyond_ansi 0 "x%41 $arrow xA$nl" '' -- un20 --dir "$wide_arg"
    rm -r "$tmp/wide/${macron}-dir"
    LC_ALL=C.UTF-8 check dir_named_beyond_ansi_gone 6 '' "can't read folder .*\\${macron}-dir:" -- un20 --dir "$wide_arg"
else
    check dir_named_beyond_ascii 0 "x%41 $arrow xA$nl" '' -- un20 --dir "$tmp/wide/${macron}-dir"
fi
# A file name is taken as typed, and on Windows handed over in the ANSI code page; one that
# code page can't hold goes to no plugin, whose look-alike ("a%41" for "\xC4\x81%41") would
# come back as "aA". The names after it still go. Elsewhere the name's bytes go as they are.
if [[ $qvhost == *.exe ]]; then
    refused="^qvhost: \\\\xC4\\\\x81%41 not passed to un20: the name, shown in UTF-8, has characters that the ANSI code page \\(1252\\) lacks\$"
    LC_ALL=C.UTF-8 check name_beyond_ansi 1 '' "$refused" -- un20 "${macron}%41"
    LC_ALL=C.UTF-8 check names_beyond_ansi_and_in_it 1 "result=caf\\xE9A${nl}result=bA$nl" "$refused" -- un20 "${macron}%41" $'caf\xC3\xA9%41' 'b%41'
else
    check name_as_bytes 0 "result=\\xC4\\x81A${nl}result=caf\\xC3\\xA9A$nl" '^$' -- un20 "${macron}%41" $'caf\xC3\xA9%41'
fi
# Every other text typed for the plugin goes as a file name does: each row is one such
# text, run as ARGS, with the result line's value it gives.
# host_text NAME SHOWN WINDOWS NATIVE -- ARGS...
# Windows (code page 1252): WINDOWS is the value, from the text in that code page; or, for
# a text it can't hold, "refused": qvhost says why, naming the option and its text as
# SHOWN, exits with status 2 and calls nothing (--trace would show the calls). Natively
# the text goes as its bytes and the value is NATIVE.
host_text() {
    local name=$1 shown=$2 windows=$3 native=$4
    shift 5
    if [[ $qvhost != *.exe ]]; then
        check "$name" 0 "result=$native$nl" '^$' -- "$@"
    elif [[ $windows == refused ]]; then
        LC_ALL=C.UTF-8 check "$name" 2 '' "exact:qvhost: $shown can't go to the plugin: the text, shown in UTF-8, has characters that the ANSI code page (1252) lacks (see qvhost --help)" -- --trace "$@"
    else
        LC_ALL=C.UTF-8 check "$name" 0 "result=$windows$nl" '^$' -- "$@"
    fi
}
eacute=$'\xC3\xA9'
host_text space_beyond_ansi '--space \xC4\x81' refused 'x\xC4\x81y' -- --space "$macron" un20 'x%20y'
host_text space_with_equals_beyond_ansi '--space _\xC4\x81' refused 'x_\xC4\x81y' -- --space="_$macron" un20 'x%20y'
host_text input_beyond_ansi '--input caf\xC3\xA9\xC4\x81%41' refused 'caf\xC3\xA9\xC4\x81A' -- --input "caf$eacute$macron%41" un20
host_text input_item_beyond_ansi '--input *\xC4\x81' refused 'xA' -- --input "*$macron" --item "*$macron=x%41" un20
host_text item_value_beyond_ansi '--item *T=\xC4\x81%41' refused '\xC4\x81A' -- --input '*T' --item "*T=$macron%41" un20
host_text item_key_beyond_ansi '--item *\xC4\x81=x' refused 'yA' -- --input '*T' --item '*T=y%41' --item "*$macron=x" un20
host_text space_in_ansi '' 'x\xE9y' 'x\xC3\xA9y' -- --space "$eacute" un20 'x%20y'
host_text input_in_ansi '' 'caf\xE9A' 'caf\xC3\xA9A' -- --input "caf$eacute%41" un20
host_text item_value_in_ansi '' 'caf\xE9A' 'caf\xC3\xA9A' -- --input '*T' --item "*T=caf$eacute%41" un20
host_text item_key_in_ansi '' 'xA' 'xA' -- --input "*caf$eacute" --item "*caf$eacute=x%41" un20
host_text texts_in_ansi '' 'caf\xE9 caf\xE9A\xE9' 'caf\xC3\xA9 caf\xC3\xA9A\xC3\xA9' -- --space "$eacute " --input '*T' --item "*T=caf%20caf$eacute%41$eacute" un20
# The tools as the release zip holds them, in a folder named with characters beyond ASCII
# (and, for Windows, beyond the ANSI code page): qvhost finds and loads its modules there,
# and hands the plugin a name by which it gets the callback module qvhost drives (from any
# other copy, or from none, no result line would come).
zip_dir="$tmp/${macron}"$'\xCE\xA9'"-zip"
mkdir -p "$zip_dir/tools"
for file in "$dir"/queldora.dll "$dir"/libqueldora.so; do [ -e "$file" ] && cp "$file" "$zip_dir/"; done
for file in "$qvhost" "$dir"/qvcallbacks.dll "$dir"/qvcallbacks.so; do [ -e "$file" ] && cp "$file" "$zip_dir/tools/"; done
qvhost_in_zip="$zip_dir/tools/$(basename "$qvhost")"
LC_ALL=C.UTF-8 qvhost=$qvhost_in_zip check tools_in_folder_beyond_ansi 0 "result=My Song.mp3$nl" '^$' -- un20 'My%20Song.mp3'
if [[ $qvhost == *.exe ]]; then
    zip_arg="Z:${zip_dir//\//\\}"
    LC_ALL=C.UTF-8 check plugin_path_beyond_ansi 0 "result=xA$nl" '^$' -- --plugin "$zip_arg\\queldora.dll" un20 'x%41'
    # A callback module that no ANSI name gets: its own name is beyond the code page too, or
    # is the name of a module loaded before it (qvhost.exe, the program itself).
    cp "$callbacks_file" "$zip_dir/${macron}.dll"
    mkdir -p "$zip_dir/other"
    cp "$callbacks_file" "$zip_dir/other/qvhost.exe"
    LC_ALL=C.UTF-8 check callbacks_named_beyond_ansi 4 '' "callback module .*-zip\\\\${macron}\\.dll didn't load: the plugin loads it by a name in the ANSI code page \\(1252\\), which lacks characters of its path and of its name ${macron}\\.dll\$" -- --callbacks "$zip_arg\\${macron}.dll" un20 x
    LC_ALL=C.UTF-8 check callbacks_named_as_another_module 4 '' "which lacks characters of its path, and its name qvhost\\.exe gets another module\$" -- --callbacks "$zip_arg\\other\\qvhost.exe" un20 x
fi
check dir_unreadable 6 '' "can't read folder" -- un20 --dir "$dir_arg/none"
check dir_empty 2 '' "--dir takes a folder, not ''" -- un20 --dir ''
check dir_empty_with_equals 2 '' "--dir takes a folder, not ''" -- un20 --dir=
check dir_and_names 2 '' 'not both' -- un20 --dir "$dir_arg" x
check entry_point_missing 5 '' 'lacks an entry point' -- --plugin "$callbacks_file" help
check options_after_command 0 "result=a_b$nl" '' -- un20 --space _ 'a%20b'
check dash_dash_ends_options 0 "result=--a b$nl" '' -- un20 -- '--a%20b'

echo "$passed passed, $failures failed"
[[ $failures == 0 ]]
