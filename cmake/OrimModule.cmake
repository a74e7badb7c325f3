# Helpers shared by every module folder.
#
#   orim_add_module(<target> SOURCES <files...> [DEPENDS <targets...>])
#     One static library per module folder. Every module is recorded in the
#     global ORIM_MODULES property so that the orim executable links them all.
#
#   orim_add_test(<target> SOURCES <files...> [DEPENDS <targets...>])
#     A GoogleTest executable whose cases CTest runs one by one in parallel.

function(orim_add_module target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} OpenMP::OpenMP_CXX)
  set_property(GLOBAL APPEND PROPERTY ORIM_MODULES ${target})
endfunction()

function(orim_add_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE ORIM_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
