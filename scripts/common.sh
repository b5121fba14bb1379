# Shared by scripts/run and scripts/test: finds CPython 3.12, creates the
# project's virtual environment in .venv and installs the project into it.

set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VENV="$ROOT/.venv"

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

# Fingerprint of everything that goes into the build, plus the build flavour.
source_stamp() {
    (cd "$ROOT" && find CMakeLists.txt pyproject.toml src python tests/native -type f \
        -not -path '*/__pycache__/*' -print0 | sort -z | xargs -0 sha256sum; echo "$1") | sha256sum | cut -d' ' -f1
}

# ensure_installed FLAVOUR EXTRAS [pip args...]: (re)install only when sources changed.
ensure_installed() {
    local flavour="$1" extras="$2"; shift 2
    if [ ! -x "$VENV/bin/python" ] || ! is_python312 "$VENV/bin/python"; then
        local python
        python="$(find_python312)"
        rm -rf "$VENV"
        "$python" -m venv "$VENV"
        "$VENV/bin/python" -m pip install --quiet --upgrade pip >/dev/null 2>&1 || true
    fi
    local stamp
    stamp="$(source_stamp "$flavour")"
    if [ "$(cat "$VENV/.tavrin-stamp" 2>/dev/null)" != "$stamp" ]; then
        # pip's output is shown only when the installation fails.
        local log="$VENV/.tavrin-install.log"
        if ! "$VENV/bin/python" -m pip install "$ROOT$extras" "$@" >"$log" 2>&1; then
            cat "$log" >&2
            echo "error: installation failed (log: $log)" >&2
            return 1
        fi
        echo "$stamp" > "$VENV/.tavrin-stamp"
    fi
}
