# tilvesen_add_gtest(<target> LABELS <area> <kind> SOURCES ... LIBS ... [TIMEOUT s] [SERIAL]
#                   [ENVIRONMENT NAME=VALUE ...])
# kind is one of: unit (no display), gui (Xvfb), e2e (own namespace). SERIAL: runs with no other
# test at the same time (for tests that type on the shared display). ENVIRONMENT: set for its tests.
function(tilvesen_add_gtest target)
  cmake_parse_arguments(T "SERIAL" "TIMEOUT" "LABELS;SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  set(environment)
  if(T_ENVIRONMENT)
    set(environment ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${target}
    PROPERTIES TIMEOUT ${T_TIMEOUT} RUN_SERIAL ${serial} ${environment}
    DISCOVERY_TIMEOUT 60)
  # gtest_discover_tests flattens a list of labels into separate properties, so the labels are set
  # by a script of our own that runs after the discovered tests are defined.
  set(TESTS_FILE "${CMAKE_CURRENT_BINARY_DIR}/${target}[1]_tests.cmake")
  set(LABELS "${T_LABELS}")
  set(label_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/gtest_labels.cmake.in ${label_script} @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
endfunction()
