#!/usr/bin/env bash
# Installs every Debian 12 package Quillframe needs to build, run and test.
# Idempotent: packages already present are not touched, and the package lists
# are refreshed only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  # The layer check and the library graph read CMake's graph with Python.
  python3
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev
  # QAudioSink plays through PulseAudio; without a server the null output stands in.
  libqt6multimedia6 libpulse0
  libqt6opengl6-dev
  # Qt reads TIFF, WebP and the other photo formats a camera or phone writes through these.
  qt6-image-formats-plugins
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavfilter-dev
  ffmpeg
  # The export benchmark renders the same edit with melt as its peer.
  melt
  nlohmann-json3-dev
  libfftw3-dev
  libopencv-dev opencv-data
  libpocketsphinx-dev pocketsphinx-en-us
  libebur128-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core fontconfig
  # Emoji in titles and captions are drawn from the colour emoji font most desktops carry.
  fonts-noto-color-emoji
  # Chinese, Japanese and Korean words in titles and captions.
  fonts-wqy-microhei
  espeak-ng sox
  # Songs in the tests are General MIDI played by fluidsynth.
  fluidsynth fluid-soundfont-gm
  aubio-tools  # the music bench's peer beat tracker
  # The music tests and bench play MIDI songs they write through a General-MIDI synthesiser.
  fluidsynth fluid-soundfont-gm
  # The stand-in agent of the agent-run tests posts its MCP calls with curl.
  curl
  # xmllint checks in the tests that written FCPXML is well-formed XML.
  libxml2-utils
  zip unzip openssl
  # Subject mattes are stored deflated.
  zlib1g-dev
  # The loaded runs of the benches keep the other cores busy with it.
  stress-ng
  # The tests about the app's own port 47920 bring a network namespace's loopback up with ip.
  iproute2
  # A locale with a decimal comma is compiled from its source (localedef) for the tests
  # that run the program under one.
  locales
)

# Node.js and npm run the official MCP SDK client in the tests; a machine that
# already has them (from any source) is left alone.
if ! command -v npm >/dev/null 2>&1; then PACKAGES+=(nodejs npm); fi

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
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
