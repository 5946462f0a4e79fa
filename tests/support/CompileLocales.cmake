# Compiles the locales the tests run their children under into OUT, once per
# build rather than in every test process (cmake -DOUT=FOLDER -P this file).
# A locale localedef cannot build is left out; the tests that need it say so
# and skip. Also writes the leak checker's suppressions for what glibc keeps
# of LOCPATH.

# name:source:charmap
set(wanted
  "C.UTF-8:C:UTF-8"
  "zh_TW.UTF-8:zh_TW:UTF-8"
  "zh_TW.BIG5:zh_TW:BIG5"
  "de_DE.UTF-8:de_DE:UTF-8"
)

file(MAKE_DIRECTORY "${OUT}")
foreach(entry IN LISTS wanted)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 source)
  list(GET parts 2 charmap)
  file(REMOVE_RECURSE "${OUT}/${name}")
  execute_process(COMMAND localedef -i ${source} -f ${charmap} "${OUT}/${name}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  # localedef reports warnings with exit code 1 and still writes the locale;
  # a status that is no number says it could not be run at all.
  if(NOT status MATCHES "^[01]$")
    file(REMOVE_RECURSE "${OUT}/${name}")
  endif()
endforeach()

# The pattern matches the symbol as glibc names it in any of its builds
# (argz_add_sep or __argz_add_sep).
file(WRITE "${OUT}/leak-suppressions" "leak:argz_add_sep\n")
file(TOUCH "${OUT}/compiled")
