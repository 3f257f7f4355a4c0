#!/usr/bin/env bash
# The import check (check_exports.sh xp) on one DLL for each kind of import outside the XP
# list: each must fail, naming the import. A check that passes any of them is blind to it.
# usage: check_import_fixtures.sh RUNNER PE_IMPORTS PE_BIND XP_IMPORTS FIXTURES_DIR
set -uo pipefail
runner=$1 pe_imports=$2 pe_bind=$3 xp_list=$4 dir=$5
check_exports=$(dirname "$0")/check_exports.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# What the binding of its imports would leave of the one that imports Vista's function.
${runner:+"$runner"} "$pe_bind" "$dir/import_fixture_vista.dll" "$tmp/import_fixture_bound.dll" ||
    { echo "FAIL: pe_bind"; exit 1; }

failures=0
# fixture, the import the check must name
while read -r fixture import; do
    out=$(bash "$check_exports" xp "$runner" "$pe_imports" "$xp_list" "$fixture" 2>&1)
    status=$?
    if [[ $status != 0 && $out == *"$(basename "$fixture") imports "*"$import"* ]]; then
        echo "ok: the check finds $import in $(basename "$fixture")"
    else
        echo "FAIL: the check passed $(basename "$fixture") (status $status): $out"
        failures=$((failures + 1))
    fi
done <<END
$dir/import_fixture_vista.dll kernel32!GetTickCount64
$dir/import_fixture_delay.dll kernel32!GetTickCount64
$tmp/import_fixture_bound.dll kernel32!GetTickCount64
$dir/import_fixture_by_ordinal.dll kernel32!#900
END
[[ $failures == 0 ]]
