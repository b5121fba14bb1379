# Shared by scripts/run, scripts/test and the sanitizer scripts: finds CPython
# 3.12, creates the project's virtual environment and builds and installs the
# project into it, saying on standard error what each step is doing.
#
# The build runs inside the environment (no build isolation) in a persistent
# CMake tree, so that the compiler sees the same include paths and the same
# CMake cache every time: a reinstall recompiles only what changed, and the
# test set-up adds its test-only module to the tree the main job built.

set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VENV="$ROOT/.venv"
BUILD_DIR="$ROOT/build/cmake"

# CPU seconds of a build from scratch (product module; test-only module), as
# measured with /usr/bin/time (user + sys) on a 2-core x86-64 machine with g++ 12.
PRODUCT_BUILD_CPU_SECONDS=150
TESTING_BUILD_CPU_SECONDS=20

export PIP_DISABLE_PIP_VERSION_CHECK=1
# One compile per core: more only makes the compiles compete for them.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

say() { echo "$*" >&2; }

is_python312() {
    "$1" -c 'import sys; sys.exit(0 if sys.version_info[:2] == (3, 12) else 1)' >/dev/null 2>&1
}

find_python312() {
    local candidate
    if [ -n "${TAVRIN_PYTHON:-}" ] && is_python312 "$TAVRIN_PYTHON"; then
        echo "$TAVRIN_PYTHON"; return 0
    fi
    if command -v python3.12 >/dev/null 2>&1 && is_python312 python3.12; then
        command -v python3.12; return 0
    fi
    local roots=()
    if command -v pyenv >/dev/null 2>&1; then roots+=("$(pyenv root)"); fi
    roots+=("${PYENV_ROOT:-$HOME/.pyenv}")
    for root in "${roots[@]}"; do
        for candidate in $(ls -d "$root"/versions/3.12*/bin/python3.12 2>/dev/null | sort -V -r); do
            if is_python312 "$candidate"; then echo "$candidate"; return 0; fi
        done
    done
    for candidate in /usr/local/bin/python3.12 /usr/bin/python3.12 python3; do
        if command -v "$candidate" >/dev/null 2>&1 && is_python312 "$candidate"; then
            command -v "$candidate"; return 0
        fi
    done
    echo "error: CPython 3.12 not found (set TAVRIN_PYTHON to its path)" >&2
    return 1
}

# Fingerprint of everything that goes into the build.
source_stamp() {
    (cd "$ROOT" && find CMakeLists.txt pyproject.toml src python tests/native -type f \
        -not -path '*/__pycache__/*' -print0 | sort -z | xargs -0 sha256sum) | sha256sum | cut -d' ' -f1
}

# run_logged LOG COMMAND...: runs the command with its output in LOG, which is
# shown only when the command fails.
run_logged() {
    local log="$1"; shift
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        say "error: this step failed; its output is above (log: $log)"
        return 1
    fi
}

# requirements SECTION...: the requirements pyproject.toml lists, one per line;
# SECTION is "build" (the build backend's), "project" or the name of an extra.
requirements() {
    "$VENV/bin/python" - "$ROOT/pyproject.toml" "$@" <<'EOF'
import sys
import tomllib

with open(sys.argv[1], "rb") as f:
    pyproject = tomllib.load(f)
found = []
for section in sys.argv[2:]:
    if section == "build":
        found += pyproject["build-system"]["requires"]
    elif section == "project":
        found += pyproject["project"]["dependencies"]
    else:
        found += pyproject["project"]["optional-dependencies"][section]
print("\n".join(dict.fromkeys(found)))
EOF
}

create_venv() {
    local python
    python="$(find_python312)"
    say "creating the environment ${VENV#"$ROOT/"} with Python $("$python" -c 'import platform; print(platform.python_version())')"
    rm -rf "$VENV"
    local output
    if ! output="$("$python" -m venv "$VENV" 2>&1)"; then
        say "$output"
        say "error: $python -m venv failed"
        return 1
    fi
}

# install_dependencies EXTRA...: the build backend, the project's dependencies
# and those of the extras. CMake and Ninja come from the package index only
# when the backend finds none suitable on the machine.
install_dependencies() {
    local sections=(build project "$@") wanted extras="$*"
    say "installing dependencies${extras:+ (with the extras ${extras// /, })}"
    mapfile -t wanted < <(requirements "${sections[@]}")
    run_logged "$VENV/.tavrin-pip.log" "$VENV/bin/python" -m pip install "${wanted[@]}"
    mapfile -t wanted < <(cd "$ROOT" && "$VENV/bin/python" -c \
        'from scikit_build_core.build import get_requires_for_build_wheel as r; print("\n".join(r()))')
    if [ "${#wanted[@]}" -gt 0 ] && [ -n "${wanted[0]}" ]; then
        run_logged "$VENV/.tavrin-pip.log" "$VENV/bin/python" -m pip install "${wanted[@]}"
    fi
}

# Builds a wheel with the backend's PEP 517 hook: wheel directory, then settings.
BUILD_WHEEL='
import sys
from scikit_build_core.build import build_wheel

settings = dict(item.split("=", 1) for item in sys.argv[2:])
build_wheel(sys.argv[1], settings)
'

# build_and_install KEY=VALUE...: builds the wheel in BUILD_DIR with these
# scikit-build-core settings and installs it, without touching the dependencies.
build_and_install() {
    local testing=0 setting
    for setting in "$@"; do [ "$setting" = cmake.define.TAVRIN_TESTING=ON ] && testing=1; done
    if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
        say "updating the native module (only what changed is compiled)"
    else
        local cpu=$((PRODUCT_BUILD_CPU_SECONDS + testing * TESTING_BUILD_CPU_SECONDS))
        local cores jobs
        cores="$(nproc)"
        jobs=$((CMAKE_BUILD_PARALLEL_LEVEL < cores ? CMAKE_BUILD_PARALLEL_LEVEL : cores))
        local minutes=$(((cpu + 60 * jobs - 1) / (60 * jobs)))
        say "building the native module, about $minutes minute$([ "$minutes" = 1 ] || echo s)" \
            "on $jobs core$([ "$jobs" = 1 ] || echo s)"
    fi
    local wheels
    wheels="$(mktemp -d "$ROOT/build/wheel.XXXXXX")"
    # The build backend's own hook, called as a build front end would: CMake
    # and Ninja write to this terminal, where Ninja keeps its [k/n] line.
    local build=("$VENV/bin/python" -c "$BUILD_WHEEL" "$wheels" "build-dir=$BUILD_DIR"
                 cmake.args=--log-level=WARNING cmake.define.CMAKE_INSTALL_MESSAGE=NEVER "$@")
    if [ -t 1 ]; then
        if ! (cd "$ROOT" && "${build[@]}"); then
            rm -rf "$wheels"
            say "error: the build failed"
            return 1
        fi
    elif ! (cd "$ROOT" && run_logged "$VENV/.tavrin-build.log" "${build[@]}"); then
        rm -rf "$wheels"
        return 1
    fi
    say "installing tavrin-native into ${VENV#"$ROOT/"}"
    run_logged "$VENV/.tavrin-pip.log" "$VENV/bin/python" -m pip install --no-deps --force-reinstall "$wheels"/*.whl
    rm -rf "$wheels"
}

# ensure_installed EXTRAS [KEY=VALUE...]: makes VENV hold the project built from
# the current sources, with the dependencies of EXTRAS (comma-separated, may be
# empty) and the given scikit-build-core settings. What an earlier call
# installed is kept: an environment set up for the tests also serves the main
# job, and a rebuild keeps the earlier CMake settings, so that going from one
# command to the other never reconfigures what is built.
ensure_installed() {
    local requested_extras="$1"; shift
    local state="$VENV/.tavrin-state"
    if [ ! -x "$VENV/bin/python" ] || ! is_python312 "$VENV/bin/python"; then
        mkdir -p "$(dirname "$VENV")"
        create_venv
    fi
    local stamp installed_stamp="" listed installed_listed="" line
    stamp="$(source_stamp)"
    listed="$(sha256sum "$ROOT/pyproject.toml" | cut -d' ' -f1)"
    local -A extras=() settings=()
    if [ -f "$state" ]; then
        while IFS= read -r line; do
            case "$line" in
                sources\ *) installed_stamp="${line#sources }" ;;
                pyproject\ *) installed_listed="${line#pyproject }" ;;
                extra\ *) extras["${line#extra }"]=1 ;;
                setting\ *) line="${line#setting }"; settings["${line%%=*}"]="${line#*=}" ;;
            esac
        done <"$state"
    fi
    # Dependencies are installed when pyproject.toml or the extras change; the
    # module is rebuilt when the sources or the settings change.
    local need_dependencies=0 need_build=0 extra setting
    [ "$installed_listed" = "$listed" ] || need_dependencies=1
    [ "$installed_stamp" = "$stamp" ] || need_build=1
    for extra in ${requested_extras//,/ }; do
        [ -n "${extras[$extra]:-}" ] || { need_dependencies=1; extras[$extra]=1; }
    done
    for setting in "$@"; do
        if [ "${settings[${setting%%=*}]:-}" != "${setting#*=}" ]; then
            need_build=1
            settings["${setting%%=*}"]="${setting#*=}"
        fi
    done
    [ "$need_dependencies$need_build" != 00 ] || return 0

    local all_settings=()
    for setting in "${!settings[@]}"; do all_settings+=("$setting=${settings[$setting]}"); done
    rm -f "$state"
    [ "$need_dependencies" = 0 ] || install_dependencies "${!extras[@]}"
    if [ "$need_build" = 1 ]; then
        mkdir -p "$ROOT/build"
        build_and_install "${all_settings[@]}"
    fi
    {
        echo "sources $stamp"
        echo "pyproject $listed"
        for extra in "${!extras[@]}"; do echo "extra $extra"; done
        for setting in "${all_settings[@]}"; do echo "setting $setting"; done
    } >"$state"
}
