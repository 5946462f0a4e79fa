# Project-wide compiler settings: warnings everywhere, optional sanitizers.
add_compile_options(-Wall -Wextra -Wpedantic)
if(CDS_WERROR)
  add_compile_options(-Werror)
endif()

if(CDS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# cds_add_test(NAME [GUI] SOURCES ... LIBS ...): one test binary registered
# with CTest. Every test runs on Qt's offscreen platform so none needs a
# display; GUI tests skip leak checking, since the platform plugin keeps
# caches alive until process exit.
function(cds_add_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen")
  if(T_GUI)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
