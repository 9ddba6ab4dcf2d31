# One way to add a test program and a benchmark program, used by every folder of tests/ and bench/.
include(GoogleTest)

# kv_add_test(NAME SOURCES <files...> LIBS <targets...> [LABEL <label>] [DEFINES <defs...>]
#             [DEPENDS <targets...>])
# A GoogleTest program whose tests ctest finds one by one; Qt windows open offscreen.
function(kv_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS;DEFINES;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  if(T_DEFINES)
    target_compile_definitions(${name} PRIVATE ${T_DEFINES})
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(T_LABEL)
    list(APPEND props LABELS ${T_LABEL})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# kv_add_bench(NAME SOURCES <files...> LIBS <targets...>)
# A plain program named bench-NAME that `make bench` runs.
function(kv_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench-${name} ${B_SOURCES})
  target_link_libraries(bench-${name} PRIVATE ${B_LIBS})
endfunction()
