#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG (needs rsvg-convert, package librsvg2-bin).
# The PNGs are kept in the repository so that building never needs the renderer; run this after
# changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" org.quillon.Quillon.svg -o "org.quillon.Quillon-$size.png"
done
