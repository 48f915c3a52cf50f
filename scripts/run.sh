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

station=0
pass=()
for arg in "$@"; do
    if [ "$arg" = "--station" ]; then
        station=1
    else
        pass+=("$arg")
    fi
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
