# Writes cdstool's man page from its own --help texts, so the page follows
# the tool's options as they change. help2man turns the top-level help into
# the page; every subcommand's help becomes a part of its COMMANDS section.
#
# The sections --help has no words for (field types, examples, exit status,
# environment, files) come from EXTRA, an include file of help2man's form.
#
#   cmake -DTOOL=path/to/cdstool -DHELP2MAN=path -DVERSION=x.y -DOUT=cdstool.1
#         -DEXTRA=cdstool.h2m -P MakeToolManPage.cmake

foreach(var TOOL HELP2MAN VERSION OUT EXTRA)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MakeToolManPage.cmake needs -D${var}=...")
  endif()
endforeach()

function(run_help out_var)
  execute_process(COMMAND ${TOOL} ${ARGN} --help
                  OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${ARGN} --help failed (${status}): ${err}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Text as roff reads it: a backslash is printed as one, a line never starts a
# request, and a hyphen is a hyphen rather than a break point.
function(roff_escape out_var text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The names listed under "Subcommands:" in the top-level help.
run_help(top_help)
string(REPLACE ";" "\\;" top_help "${top_help}")
string(REPLACE "\n" ";" top_lines "${top_help}")
set(commands)
set(in_list FALSE)
foreach(line IN LISTS top_lines)
  if(line MATCHES "^Subcommands:")
    set(in_list TRUE)
  elseif(in_list AND line MATCHES "^  ([a-z][a-z0-9-]*)( |$)")
    list(APPEND commands ${CMAKE_MATCH_1})
  elseif(in_list AND line MATCHES "^[^ ]")
    set(in_list FALSE)
  endif()
endforeach()
if(NOT commands)
  message(FATAL_ERROR "${TOOL} --help lists no subcommands")
endif()

# One part per subcommand: its summary, its usage line, then each positional
# and option as a tagged paragraph (a description may run on to further
# indented lines).
set(include "[COMMANDS]\n")
foreach(command IN LISTS commands)
  run_help(help ${command})
  string(REPLACE ";" "\\;" help "${help}")
  string(REPLACE "\n" ";" lines "${help}")
  string(APPEND include ".SS \"cdstool ${command}\"\n")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    elseif(line MATCHES "^Usage: (.*)$")
      roff_escape(usage "${CMAKE_MATCH_1}")
      string(APPEND include ".PP\n\\fB${usage}\\fR\n")
    elseif(line MATCHES "^([A-Z][A-Za-z ]*):$")
      string(APPEND include ".PP\n\\fI${CMAKE_MATCH_1}:\\fR\n")
    elseif(line MATCHES "^  ([^ ].*[^ ]|[^ ])   *([^ ].*)$")
      roff_escape(tag "${CMAKE_MATCH_1}")
      roff_escape(text "${CMAKE_MATCH_2}")
      string(APPEND include ".TP\n\\fB${tag}\\fR\n${text}\n")
    elseif(line MATCHES "^  ([^ ].*)$")
      roff_escape(tag "${CMAKE_MATCH_1}")
      string(APPEND include ".TP\n\\fB${tag}\\fR\n")
    elseif(line MATCHES "^   +([^ ].*)$")
      roff_escape(text "${CMAKE_MATCH_1}")
      string(APPEND include "${text}\n")
    else()
      roff_escape(text "${line}")
      string(APPEND include ".PP\n${text}\n")
    endif()
  endforeach()
endforeach()
file(READ "${EXTRA}" extra)
string(APPEND include "${extra}")
string(APPEND include "[SEE ALSO]\n.BR cdstimer (1)\n")

get_filename_component(out_dir "${OUT}" DIRECTORY)
set(include_file "${out_dir}/cdstool.h2m")
file(WRITE "${include_file}" "${include}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1 --locale=C.UTF-8
          "--version-string=${VERSION}"
          "--name=makes, inspects, converts and times dataset files"
          "--include=${include_file}" "--output=${OUT}" ${TOOL}
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed (${status}): ${err}")
endif()
