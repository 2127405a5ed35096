#!/usr/bin/env bash
# Installs the build into a temporary root (DESTDIR, prefix /usr) and checks what a user's
# system gets: the programs, the docs, the udev rule and, in GUI builds, the desktop entry and
# the icons. With dpkg-deb present it also makes the .deb from the same build and lists it.
# Nothing is rebuilt.
#   install_test.sh BUILD_DIR SOURCE_DIR CMAKE CPACK GUI(0|1) APP_ID
set -euo pipefail
build=$1 source=$2 cmake=$3 cpack=$4 gui=$5 app=$6

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need_file() { [ -f "$1" ] || fail "missing: ${1#"$tmp"/root}"; }
need_exec() { [ -f "$1" ] && [ -x "$1" ] || fail "missing or not executable: ${1#"$tmp"/root}"; }

DESTDIR="$tmp/root" "$cmake" --install "$build" --prefix /usr >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; echo "FAIL: cmake --install"; exit 1; }
usr="$tmp/root/usr"

# The programs.
need_exec "$usr/bin/servoprog-cli"
if "$usr/bin/servoprog-cli" --help >"$tmp/help.txt" 2>&1; then
  grep -q "backups" "$tmp/help.txt" || fail "the installed servoprog-cli does not list 'backups'"
else
  fail "the installed servoprog-cli --help does not run: $(head -3 "$tmp/help.txt")"
fi

# The udev rule: both identities of the card, uaccess, lower-case hex.
rule="$usr/lib/udev/rules.d/60-servoprog.rules"
need_file "$rule"
if [ -f "$rule" ]; then
  for vendor in 0471 0472; do
    grep -Eq "^SUBSYSTEM==\"hidraw\", ATTRS\{idVendor\}==\"$vendor\", ATTRS\{idProduct\}==\"13aa\", TAG\+=\"uaccess\"$" "$rule" ||
      fail "the udev rule has no uaccess line for vendor $vendor"
  done
fi

# The docs: every docs/*.md and the overview for users.
docdir="$usr/share/doc/servoprog"
for doc in "$source"/docs/*.md; do need_file "$docdir/$(basename "$doc")"; done
need_file "$docdir/overview.md"
need_file "$docdir/copyright"
# The overview speaks to someone who installed the package: the installed commands, no
# scripts of the source tree, and every link leads to a file installed beside it.
if [ -f "$docdir/overview.md" ]; then
  grep -q 'scripts/' "$docdir/overview.md" && fail "overview.md speaks of the source tree's scripts/"
  for command in servoprog servoprog-cli; do
    grep -q "\`$command\`" "$docdir/overview.md" || fail "overview.md does not name $command"
  done
  for link in $(grep -o '](\([^)#]*\)' "$docdir/overview.md" | sed 's/^](//'); do
    case "$link" in http*) continue ;; esac
    [ -e "$docdir/$link" ] || fail "overview.md links to $link, which is not installed"
  done
fi
need_file "$docdir/usb-access.md"
need_file "$docdir/backups.md"

if [ "$gui" = 1 ]; then
  need_exec "$usr/bin/servoprog"
  desktop="$usr/share/applications/$app.desktop"
  need_file "$desktop"
  if [ -f "$desktop" ]; then
    if command -v desktop-file-validate >/dev/null; then
      desktop-file-validate "$desktop" >"$tmp/validate.txt" 2>&1 || fail "desktop-file-validate: $(cat "$tmp/validate.txt")"
    fi
    grep -qx "Exec=servoprog" "$desktop" || fail "the desktop entry does not run servoprog"
    grep -qx "Icon=$app" "$desktop" || fail "the desktop entry's icon is not $app"
    grep -qx "Name=Servo Programmer" "$desktop" || fail "the desktop entry's name is not Servo Programmer"
  fi
  svg="$usr/share/icons/hicolor/scalable/apps/$app.svg"
  png="$usr/share/icons/hicolor/48x48/apps/$app.png"
  need_file "$svg"
  need_file "$png"
  [ -f "$svg" ] && ! grep -q "<svg" "$svg" && fail "the scalable icon is not an SVG"
  if [ -f "$png" ]; then
    # PNG signature, then the IHDR chunk: width and height as 32-bit big-endian numbers.
    header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
    [ "${header:0:16}" = "89504e470d0a1a0a" ] || fail "the 48x48 icon is not a PNG"
    [ "${header:32:16}" = "0000003000000030" ] || fail "the 48x48 icon is not 48 x 48 (IHDR ${header:32:16})"
  fi
fi

# The package, with the build's CPack settings, from the tree just installed: CPack's own
# install step would first bring every target of the build up to date.
if command -v dpkg-deb >/dev/null && [ -f "$build/CPackConfig.cmake" ]; then
  cat >"$tmp/cpack-config.cmake" <<CONFIG
include("$build/CPackConfig.cmake")
set(CPACK_INSTALL_CMAKE_PROJECTS "")
set(CPACK_INSTALLED_DIRECTORIES "$tmp/root;.")
CONFIG
  if "$cpack" --config "$tmp/cpack-config.cmake" -G DEB -B "$tmp/deb" >"$tmp/cpack.log" 2>&1; then
    deb=$(ls "$tmp"/deb/servoprog_*.deb 2>/dev/null | head -1 || true)
    if [ -z "$deb" ]; then
      fail "cpack made no servoprog_*.deb"
    else
      dpkg-deb -c "$deb" >"$tmp/contents.txt"
      for path in ./usr/bin/servoprog-cli ./usr/lib/udev/rules.d/60-servoprog.rules \
                  ./usr/share/doc/servoprog/usb-access.md; do
        grep -q " $path\$" "$tmp/contents.txt" || fail "the package lacks $path"
      done
      if [ "$gui" = 1 ]; then
        for path in ./usr/bin/servoprog ./usr/share/applications/$app.desktop \
                    ./usr/share/icons/hicolor/48x48/apps/$app.png; do
          grep -q " $path\$" "$tmp/contents.txt" || fail "the package lacks $path"
        done
      fi
      [ "$(dpkg-deb -f "$deb" Package)" = servoprog ] || fail "the package is not called servoprog"
      [ "$(dpkg-deb -f "$deb" Section)" = electronics ] || fail "the package's section is not electronics"
      depends=$(dpkg-deb -f "$deb" Depends)
      echo "$depends" | grep -q "libc6" || fail "the package's Depends lack the shared libraries: '$depends'"
      # The maintainer script must do nothing where no udev runs (a container, a chroot).
      dpkg-deb -e "$deb" "$tmp/control"
      [ -x "$tmp/control/postinst" ] || fail "the package has no executable postinst"
      mkdir -p "$tmp/fakebin"
      printf '#!/bin/sh\necho "$@" >>"%s"\n' "$tmp/udevadm-calls" >"$tmp/fakebin/udevadm"
      chmod +x "$tmp/fakebin/udevadm"
      PATH="$tmp/fakebin:$PATH" sh "$tmp/control/postinst" configure || fail "postinst configure failed"
      if [ ! -S /run/udev/control ] && [ -s "$tmp/udevadm-calls" ]; then
        fail "postinst called udevadm without a running udev: $(cat "$tmp/udevadm-calls")"
      fi
    fi
  else
    cat "$tmp/cpack.log"
    fail "cpack -G DEB"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install tree and package checked"
