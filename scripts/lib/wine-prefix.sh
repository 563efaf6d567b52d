# A Wine prefix of its own for one run of a script: sourced by scripts/test-windows and
# scripts/screenshot. Defines functions only; nothing runs on sourcing.

# Makes a new work folder ($work) with a prefix path in it, exports the settings every wine
# command of the run needs, and removes the prefix and its processes when the script exits.
# A new prefix each run means nothing left from an earlier run (settings, fonts, registry)
# decides a result; Wine wants it owned by the user who runs it.
wine_prefix_begin() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/pelorin-$1.XXXXXX")
  export WINEPREFIX="$work/prefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts at boot
  unset DISPLAY
  trap wine_prefix_end EXIT
}

wine_prefix_end() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}

# Boots the prefix (12 to 30 s). Its output goes to $work/boot.log, never to a pipe: wine's
# background processes keep inherited pipes open. On failure the log is shown.
wine_prefix_boot() {
  if ! (
    wineboot --init
    wineserver -w
    # Without a window manager every window close stalls; an unmanaged X11 driver does not.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
    wineserver -w
  ) >"$work/boot.log" 2>&1 </dev/null; then
    cat "$work/boot.log" >&2
    echo "wine-prefix: the Wine prefix could not be made" >&2
    return 1
  fi
}

# Under the virtual display, before the first window: a server started detached from every
# pipe and bound to this display.
wine_server_start() {
  wineserver -p >/dev/null 2>&1 </dev/null
  wine cmd /c exit >/dev/null 2>&1 </dev/null
}
