#!/usr/bin/env bash
# Builds the wizard and starts it.
#
#   bash scripts/run.sh [OPTIONS...]    the simulated setup (orvalon-wizard-sim): a simulated
#                                       station and a local cloud, no hardware or account
#                                       needed; OPTIONS go to it (--help lists them)
#   bash scripts/run.sh --station       the application (orvalon-wizard) for a real station
#                                       on USB
#
# Installs the Debian packages it needs first (apt-get, as root or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

# Printed before anything is installed or built.
usage() {
    cat <<'EOF'
Usage: bash scripts/run.sh [OPTIONS...]
       bash scripts/run.sh --station

Installs the Debian packages it needs, builds, and starts the setup wizard.

Without --station: the simulated setup (orvalon-wizard-sim), the real wizard against a
simulated station and a local cloud on 127.0.0.1; no station, network or account needed.
The scenario options (each changes one thing; they combine):
  --firmware-update   the cloud offers a newer firmware; the station is updated first
  --stored-wifi       the station holds a working Wi-Fi configuration
  --hidden-network    one network hides its name (the list printed at the start names it)
  --static-address    the station gets no address by DHCP; the static entry gives it one
  --new-station       the cloud has never seen the station: the final page asks for its
                      name, and the account dialog opens (sign in with the account printed
                      at the start; a wrong password is refused)
  --unplug-at STEP    unplug the station at STEP (welcome, connection, scan, join, static,
                      final, dialog); it comes back 3 s later; "dialog" implies --new-station
  --mfg               manufacturing-test mode
  --language CODE     run in this language (de, fr_FR, ja, zh_TW, ...)
The simulated station joins a network only with the key printed for it at the start.

--station: the application (orvalon-wizard) for a real station on USB; it needs the udev
rule and the deployment settings (see README.md).
EOF
}

station=0
pass=()
for arg in "$@"; do
    case "$arg" in
    -h | --help | "-?")
        usage
        exit 0
        ;;
    --station) station=1 ;;
    *) pass+=("$arg") ;;
    esac
done

scripts/install-deps.sh
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: start this from a desktop session (or set QT_QPA_PLATFORM)." >&2
    exit 1
fi

if [ "$station" -eq 1 ]; then
    cmake --build build --target orvalon-wizard
    rule=70-orvalon-station.rules
    if [ ! -e "/etc/udev/rules.d/$rule" ] && [ ! -e "/usr/lib/udev/rules.d/$rule" ] &&
        [ ! -e "/lib/udev/rules.d/$rule" ]; then
        echo "note: without the udev rule only root can open the station. Install it with:" >&2
        echo "  sudo cp packaging/udev/$rule /etc/udev/rules.d/ &&" \
            "sudo udevadm control --reload-rules && sudo udevadm trigger" >&2
    fi
    if [ -z "${ORVALON_API_MGT_KEY:-}" ] || [ -z "${ORVALON_API_CLIENT_SECRET:-}" ]; then
        echo "note: the cloud needs the deployment settings ORVALON_API_MGT_KEY and" \
            "ORVALON_API_CLIENT_SECRET (see README.md) unless they were built in." >&2
    fi
    exec build/app/orvalon-wizard "${pass[@]}"
fi

cmake --build build --target orvalon-wizard-sim
exec build/tests/support/wizardsim/orvalon-wizard-sim "${pass[@]}"
