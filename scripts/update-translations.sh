#!/usr/bin/env bash
# Refreshes translations/quillon_en.ts from the texts marked with tr() in app/ (needs lupdate,
# package qt6-l10n-tools). New texts arrive unfinished: translate them (Qt Linguist or any editor);
# the app tests fail while one is left.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
"$lupdate" -no-obsolete -locations none -source-language zh_CN -target-language en app \
    -ts translations/quillon_en.ts
