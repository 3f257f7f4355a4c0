#!/usr/bin/env bash
# The import check (check_exports.sh xp) on one DLL for each kind of import outside the XP
# list: each must fail, naming the import. A check that passes any of them is blind to it.
# usage: check_import_fixtures.sh RUNNER PE_IMPORTS PE_BIND PE_OLD_DELAY PE_LOAD XP_IMPORTS
#        FIXTURES_DIR
set -uo pipefail
runner=$1 pe_imports=$2 pe_bind=$3 pe_old_delay=$4 pe_load=$5 xp_list=$6 dir=$7
check_exports=$(dirname "$0")/check_exports.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run() { ${runner:+"$runner"} "$@"; }

# What the binding of its imports would leave of the one that imports Vista's function; and
# the delay-loaded one in the old form of descriptor, with the delay-load directory entry
# empty as GNU ld leaves it, and set. Those two must still load.
run "$pe_bind" "$dir/import_fixture_vista.dll" "$tmp/import_fixture_bound.dll" ||
    { echo "FAIL: pe_bind"; exit 1; }
run "$pe_old_delay" "$dir/import_fixture_delay.dll" "$tmp/import_fixture_delay_old.dll" &&
    run "$pe_old_delay" "$dir/import_fixture_delay.dll" "$tmp/import_fixture_delay_old_listed.dll" \
        listed || { echo "FAIL: pe_old_delay"; exit 1; }
failures=0
for fixture in import_fixture_delay_old.dll import_fixture_delay_old_listed.dll; do
    if out=$(run "$pe_load" "$tmp/$fixture" 2>&1); then
        echo "ok: $fixture loads"
    else
        echo "FAIL: $fixture does not load: $out"
        failures=$((failures + 1))
    fi
done

# fixture, the import the check must name
while read -r fixture import; do
    out=$(bash "$check_exports" xp "$runner" "$pe_imports" "$xp_list" "$fixture" 2>&1)
    status=$?
    if [[ $status != 0 && $out == *"$(basename "$fixture") imports "*"$import"* ]]; then
        echo "ok: the check finds $import in $(basename "$fixture")"
    else
        echo "FAIL: the check did not reject $(basename "$fixture") for $import (status $status): $out"
        failures=$((failures + 1))
    fi
done <<END
$dir/import_fixture_vista.dll kernel32!GetTickCount64
$dir/import_fixture_delay.dll kernel32!GetTickCount64
$tmp/import_fixture_bound.dll kernel32!GetTickCount64
$tmp/import_fixture_delay_old.dll kernel32!GetTickCount64
$tmp/import_fixture_delay_old_listed.dll kernel32!GetTickCount64
$dir/import_fixture_by_ordinal.dll kernel32!#900
END
[[ $failures == 0 ]]
