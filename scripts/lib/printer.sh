# The label printer of scripts/run, sourced by it (and by its test).
#
#   choose_printer CORVANE [ARGS...]
#
# Prints "printer ADDRESS" when the settings name a label printer (CORVANE_PRINTER, or "printer"
# in the settings file, read by CORVANE itself with the arguments the window gets), otherwise
# "simulator": the printer simulator is started only when nothing names a printer. What the
# settings file says of itself (a refused file or value) is left to the window, which starts
# next and says it once.
choose_printer() {
  local corvane=$1
  shift
  local named
  named=$("$corvane" --printer-setting "$@" 2>/dev/null) || return 1
  if [ -n "$named" ]; then
    echo "printer $named"
  else
    echo "simulator"
  fi
}
