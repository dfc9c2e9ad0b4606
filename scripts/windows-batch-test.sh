#!/usr/bin/env bash
# Runs the batch file that Quillet32.exe writes in read mode through cmd.exe
# (under Wine) with "call", and checks that the variable receives exactly
# the INI value, also when the value holds characters that are special to
# cmd.exe, and that nothing else is executed or created.
# Usage: scripts/windows-batch-test.sh WIN_BUILD_DIR
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 WIN_BUILD_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
quillet=$(cd "$1" && pwd)/Quillet32.exe
. "$here/wine-env.sh"
trap wine_env_stop EXIT

# Each value as it stands in the INI file; the variable must equal it.
values=(
  'hello world'
  'x & echo RAN>ran.txt'
  'a|b<c>d'
  'up^caret ^^ two'
  '100% of %PATH% and %%'
  '(x86) Program (Files)'
  'say "hi & bye" & "(a|b)" > out.txt'
  '"<quoted>"^ tail'
  'open "quote & (never|closed) runs to the end'
  'a "" b & c'
)

failures=0
for value in "${values[@]}"; do
  work=$(mktemp -d)
  printf '[Values]\r\nValue = %s\r\n' "$value" > "$work/test.ini"
  printf '@echo off\r\ncall QuilletSet.bat\r\nset QVAL> result.txt\r\n' > "$work/run.bat"
  (cd "$work" && "$WINE" "$quillet" test.ini /S:Values /I:Value /E:QVAL \
     > quillet.out 2>&1) || { echo "FAIL Quillet32 exit $? for: $value"; failures=$((failures + 1)); continue; }
  (cd "$work" && "$WINE" cmd /c run.bat > cmd.out 2>&1) || true
  expected=$(printf 'QVAL=%s\r\n_' "$value")
  actual=$(cat "$work/result.txt" 2>/dev/null; printf _)
  files=$(cd "$work" && ls -A | tr '\n' ' ')
  if [ "$actual" != "$expected" ]; then
    echo "FAIL value: $value"
    echo "     got:   $(printf '%s' "${actual%_}" | tr -d '\r')"
    failures=$((failures + 1))
  elif [ "$files" != "QuilletSet.bat cmd.out quillet.out result.txt run.bat test.ini " ]; then
    echo "FAIL value: $value"
    echo "     unexpected files: $files"
    failures=$((failures + 1))
  elif [ -s "$work/cmd.out" ]; then
    echo "FAIL value: $value"
    echo "     cmd.exe printed: $(tr -d '\r' < "$work/cmd.out")"
    failures=$((failures + 1))
  else
    echo "ok   $value"
  fi
  rm -rf "$work"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures batch file case(s) failed"
  exit 1
fi
echo "all ${#values[@]} batch file cases passed"
