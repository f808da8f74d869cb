# Sourced by test.sh, run.sh and sanitize.sh: installs the Debian packages that the build needs.
OSTREL_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev qt6-declarative-dev libqscintilla2-qt6-dev libpugixml-dev libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation
  desktop-file-utils shared-mime-info
)
# The tests check the exports with other programs: SVG with librsvg, Word and Visio files with
# LibreOffice, and the text of LibreOffice's PDF with poppler; the generated Python with python3,
# the PlantUML export with plantuml, the Mermaid export with Mermaid's parser and renderer under
# node (npm packages of scripts/node-tools.sh, the renderer driving chromium), and the Debian
# package with dpkg-dev's dpkg-shlibdeps and appstream's validator (cpack's DEB generator also
# runs `file` on what it packs). Imported code, generated again, is checked by each language's own
# compiler (javac, mcs and fpc besides g++, node and python3), and `ostrel run` compiles and runs
# Java, CSharp and Delphi programs with the same tools and mono's runtime.
OSTREL_TEST_PACKAGES=(
  librsvg2-bin poppler-utils libreoffice-writer-nogui libreoffice-draw-nogui
  python3 plantuml nodejs npm chromium dpkg-dev appstream file
  default-jdk-headless mono-mcs mono-runtime fpc
)
# The sanitizer and fuzzing build: clang with its runtimes, libFuzzer among them.
OSTREL_SANITIZE_PACKAGES=(
  clang llvm libclang-rt-dev
)

# Installs the packages named, or the build's own when none are named.
ensure_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${OSTREL_PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    # A Node.js from another source than Debian brings its own npm, which Debian's package
    # conflicts with.
    [ "$p" = npm ] && command -v npm >/dev/null && continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
