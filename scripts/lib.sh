# Shared by scripts/run and scripts/test: the package list, installing only
# what is missing, and configuring a build folder.
set -euo pipefail

CDS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

CDS_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libexpat1-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  clang libclang-rt-14-dev
  fonts-arphic-uming
  xvfb xauth
)

cds_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages that are not installed yet; a second run is quick.
cds_install_packages() {
  local missing=()
  local p
  for p in "${CDS_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  cds_sudo apt-get update -qq
  cds_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# cds_configure BUILD_DIR [cmake options...]
cds_configure() {
  local dir=$1
  shift
  cmake -S "$CDS_ROOT" -B "$dir" -G Ninja "$@"
}

# The clang build of the libFuzzer targets, shared by scripts/test and
# scripts/fuzz-long so the two never reconfigure each other's folder.
cds_configure_fuzz() {
  CC=clang CXX=clang++ cds_configure "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCDS_SANITIZE=ON -DCDS_BUILD_FUZZ=ON -DCDS_BUILD_TESTS=ON -DCDS_BUILD_BENCH=OFF
}

cds_jobs() {
  nproc 2>/dev/null || echo 2
}
