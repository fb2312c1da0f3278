# The Debian packages the game needs. Sourced by the build scripts and CI.
KEL_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libx11-dev libsdl2-mixer-dev libmodplug-dev libpugixml-dev
                    libstb-dev fonts-dejavu-core)
KEL_TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev ccache desktop-file-utils appstream)

# Installs the named packages that are missing, as root or through sudo.
kel_ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
}
