# Shared by the project's scripts: installing what is missing, building, and Wine.
# Source it; it sets ROOT to the project's folder.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 2)
# shellcheck source=wine-env
source "$ROOT/scripts/lib/wine-env"

say() { printf '==> %s\n' "$*" >&2; }

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs each Debian package that is not installed yet. Names may carry an
# architecture (wine32:i386); i386 is added to dpkg's architectures when one does.
need_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" = 'install ok installed' ] ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} = 0 ] && return 0
    if [[ " ${missing[*]} " == *':i386 '* ]] &&
        [[ $'\n'$(dpkg --print-foreign-architectures)$'\n' != *$'\n'i386$'\n'* ]]; then
        say "adding the i386 architecture for Wine"
        as_root dpkg --add-architecture i386
    fi
    say "installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

BUILD_PACKAGES=(cmake make g++ binutils googletest libsimde-dev)
RELEASE_PACKAGES=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686 zip)
WINDOWS_PACKAGES=("${RELEASE_PACKAGES[@]}" wine wine32:i386)
BENCH_PACKAGES=(libcurl4-openssl-dev libboost-url1.81-dev)
PLOT_PACKAGES=(gnuplot-nox)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
CHECK_PACKAGES=(valgrind)
QEMU_PACKAGES=(qemu-user g++-multilib)
LINT_PACKAGES=(clang clang-format clang-tidy)

# configure_and_build PRESET [CMAKE_ARGS...] -- [TARGETS...]: configures and builds with
# one of CMakePresets.json's presets (its build folder is build-PRESET, or build for native).
# The output goes to build-logs/PRESET.log; on a failure its last lines are shown, with
# where the whole log is.
configure_and_build() {
    local preset=$1 args=() targets=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do args+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    targets=("$@")
    [ ${#targets[@]} = 0 ] || targets=(--target "${targets[@]}")
    say "building $preset"
    local log="$ROOT/build-logs/$preset.log"
    mkdir -p "$ROOT/build-logs"
    if ! (cd "$ROOT" && cmake --preset "$preset" "${args[@]}" &&
        cmake --build --preset "$preset" -j "$JOBS" "${targets[@]}") >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        say "building $preset failed; the whole log is $log"
        return 1
    fi
}

# run_tests PRESET: the preset's whole ctest suite.
run_tests() {
    (cd "$ROOT" && ctest --preset "$1" -j "$JOBS")
}

# Starts Wine's services with their output going nowhere, so no program whose output
# is being read leaves them holding its pipe; they linger a little after the last program.
start_wine() {
    wineserver -p30 </dev/null >/dev/null 2>&1 || true
    wineboot -i </dev/null >/dev/null 2>&1 || true
}

stop_wine() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
}
