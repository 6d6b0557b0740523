# Runs the built program with --version, --help and mistaken command lines the way a terminal
# without a display would: each must be answered before the window toolkit starts, so a
# program that built its QApplication first fails here instead of hanging or aborting.

# check(exit-code stdout-pattern stderr-pattern arguments...); exit code "failed" takes any
# failure, a crash or abort among them.
function(check expected_rc out_pattern err_pattern)
  execute_process(
    COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${PROGRAM}" ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(expected_rc STREQUAL "failed" AND NOT rc STREQUAL "0")
    set(rc failed)
  endif()
  if(NOT "${rc}" STREQUAL "${expected_rc}" OR NOT out MATCHES "${out_pattern}"
     OR NOT err MATCHES "${err_pattern}")
    message(FATAL_ERROR "tallowmere ${ARGN}: exit ${rc}, expected ${expected_rc}\n"
                        "stdout:\n${out}\nstderr:\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

check(0 "^tallowmere ${VERSION}\n$" "^$" --version)
check(0 "^tallowmere ${VERSION}\n$" "^$" -v)
# The toolkit's own options and their values are left for QApplication, not refused.
check(0 "^tallowmere ${VERSION}\n$" "^$" -style Fusion --platform offscreen -reverse --version)
# ... and do reach it: the toolkit, not the program, complains of this platform.
check(failed "" "Qt platform plugin \"nowhere\"" -platform nowhere)

check(0 "^Usage: [^\n]*tallowmere \\[options\\]\n.*Call of Duty 2.*-h, --help.*-v, --version" "^$"
      --help)
if(out MATCHES "platform|style")
  message(FATAL_ERROR "--help lists the toolkit's options as the program's own:\n${out}")
endif()

if(NOT out MATCHES "tallowmere rcon \\[--server LABEL\\|HOST:PORT\\]" OR NOT out MATCHES "tallowmere status")
  message(FATAL_ERROR "--help does not show the commands without a window:\n${out}")
endif()

check(0 "\nQt options, passed on to the window toolkit:\n.*-style <value>.*-reverse" "^$" --help-all)

check(2 "^$" "^tallowmere: Unknown option 'bogus'\\.\nTry 'tallowmere --help'" --bogus)
check(2 "^$" "^tallowmere: Missing value after '-style'\\." -style)
check(2 "^$" "^tallowmere: Unexpected argument 'server\\.example'\\." server.example)
# Without a display: one line that says so and how to run it under xvfb-run, exit 1 (not
# the toolkit's abort).
check(1 "^$" "^tallowmere: no display was found;[^\n]*xvfb-run[^\n]*\n$")
message(STATUS "command line ok")
