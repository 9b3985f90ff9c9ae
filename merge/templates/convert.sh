#!/usr/bin/env bash
# The example templates are edited as LibreOffice documents (.fodt, open them in Writer) and
# shipped as the RTF that LibreOffice saves from them: run this after editing one.
set -euo pipefail
cd "$(dirname "$0")"
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
soffice "-env:UserInstallation=file://$profile" --headless --convert-to rtf --outdir . ./*.fodt
