# Shared by the scripts in tools/ (sourced): running as root, installing Debian packages, and the
# report of a check script.

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs those of the given Debian packages that are not installed yet.
install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Kuruluyor: ${missing[*]}" >&2
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Each check that passed says so and is counted; a failed one ends the script.
passed=0
pass() {
    echo "$*"
    passed=$((passed + 1))
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step_started=$SECONDS
step() {
    echo "== $* ($(date -u +%H:%M:%S))"
    step_started=$SECONDS
}
took() { echo "   $1: $((SECONDS - step_started)) s"; }

# Runs one m47conv in a copy of the inputs; the folder then holds exactly what it wrote.
#   convert_in DIR CONV [ARGS...]: status, stdout and stderr go to DIR/.status, .out, .err
convert_in() {
    local dir=$1
    shift
    (cd "$dir" && set +e && "$@" >.out 2>.err
        echo $? >.status)
}

# A copy of every example in DIR, and two of them again under a name with letters outside code page
# 1254 (Greek, Cyrillic, CJK) beside Turkish ones. Needs $root, the project's folder.
wide_name="ölçü_Ωμέγα_Жук_測量"
setup_inputs() {
    mkdir -p "$1"
    cp "$root"/examples/* "$1"/
    cp "$root/examples/ada.m47" "$1/$wide_name.m47"
    cp "$root/examples/parsel.gsi" "$1/${wide_name}_parsel.GSI"
}
