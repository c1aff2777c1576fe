#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are skipped, and the package lists are
# refreshed only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  # Every build links with lld when it is there (CMakeLists.txt), a fraction of the default linker's time.
  lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-dev libsqlite3-dev sqlite3 zlib1g-dev libminizip-dev
  libsoil-dev libpng-dev libjpeg-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libgles1
  libsdl2-dev
  libvorbis-dev
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libcpp-httplib-dev libplist-dev
  libfreetype-dev fonts-dejavu-core
  # The fonts of the languages in other scripts (tools/make_content.sh).
  fonts-ipafont-gothic fonts-nanum fonts-wqy-microhei
  clang-format
  # An X server without a screen, for the programs' runs in windows (program_windows).
  xvfb
  # CI's second compiler: the sanitizer build and the fuzz targets.
  clang libclang-rt-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
