# Installs the Debian packages the build needs when they are missing. Sourced by run.sh and test.sh.
# clang and its runtime libraries (libFuzzer among them) build the fuzz targets of Tests/Fuzz.
QF_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev ffmpeg xvfb
  libjpeg62-turbo-dev libsdl2-dev unifont clang libclang-rt-14-dev)

# Mesa's OSMesa and Bullet, for the rasteriser's and the simulation's benchmark comparisons only.
QF_PACKAGES+=(libosmesa6-dev libbullet-dev)

qf_install_deps() {
  local missing=()
  for p in "${QF_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages; run: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}
