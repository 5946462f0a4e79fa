# Shared by scripts/run and scripts/test: the package list, installing only
# what is missing, and configuring a build folder.
set -euo pipefail

CDS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

CDS_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-private-dev libgl-dev
  qt6-charts-dev qt6-svg-dev libqt6opengl6-dev  # cdstool study's chart; Charts' CMake files need OpenGL's
  libexpat1-dev libcli11-dev nlohmann-json3-dev  # cdstool: its --json output
  libicu-dev  # cdstool: the guess of a CSV file's encoding
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev sqlite3
  clang libclang-rt-14-dev clang-format
  fonts-arphic-uming
  xvfb xauth xdotool x11-utils
  help2man groff-base desktop-file-utils appstream
  locales
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools  # the translations, built with lrelease
)

cds_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages that are not installed yet, CDS_PACKAGES and any
# named as arguments; a second run is quick.
cds_install_packages() {
  local missing=()
  local p
  for p in "${CDS_PACKAGES[@]}" "$@"; do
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

# Build and test jobs: CDS_JOBS, else one per core.
cds_jobs() {
  if [ -n "${CDS_JOBS:-}" ]; then
    echo "$CDS_JOBS"
  else
    nproc 2>/dev/null || echo 2
  fi
}

# The release build that scripts/run starts, in build/.
cds_build_release() {
  CDS_RELEASE_BUILD="$CDS_ROOT/build"
  cds_configure "$CDS_RELEASE_BUILD" -DCMAKE_BUILD_TYPE=Release -DCDS_BUILD_TESTS=OFF \
    -DCDS_BUILD_BENCH=OFF
  cmake --build "$CDS_RELEASE_BUILD" -j "$(cds_jobs)"
}

# cds_write_demo_dataset BIN_DIR: gives the program in BIN_DIR a dataset to
# open. A press without a dataset leaves an empty file behind, which holds no
# records either, so an empty file is replaced too; a dataset with records is
# left as it is.
cds_write_demo_dataset() {
  local dataset="$1/xxx.cds"
  local me="scripts/${0##*/}"
  [ -s "$dataset" ] && return 0
  if [ ! -x "$1/cdstool" ]; then
    echo "$me: $dataset is missing or empty, and there is no $1/cdstool to write one" >&2
    return 0
  fi
  if [ -e "$dataset" ]; then
    echo "$me: $dataset is empty; writing a demo dataset of 100000 records in its place"
    rm -f -- "$dataset"
  else
    echo "$me: $dataset is missing; writing a demo dataset of 100000 records"
  fi
  "$1/cdstool" generate "$dataset" --records 100000 --force
}
