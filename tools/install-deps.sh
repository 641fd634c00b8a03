#!/usr/bin/env bash
# Installs what building, testing and `make run` need, only when something is missing.
# Idempotent: a second run with everything present does no apt work at all.
# apt installs no recommended packages here, so every package that the build, the tests
# or the program call on is named below, also one that another would only recommend
# (xauth, which xvfb-run needs).
set -euo pipefail

packages=(
  build-essential g++ clang cmake make pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  portaudio19-dev libsndfile1-dev libpng-dev zlib1g-dev libportsmf-dev
  libasound2-dev jackd2 libjack-jackd2-dev
  libx11-dev libcairo2-dev libfontconfig-dev fonts-dejavu-core
  xvfb xauth x11-apps imagemagick
  libclang-rt-14-dev
  fluidsynth timgm6mb-soundfont
  xdg-utils
  libxml2-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable real-time scheduling; answer once, non-interactively.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
