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

#   orim_add_plugin(<target> CLASS <PluginClass> SOURCES <files...> [DEPENDS <targets...>])
#     A compiled-in plugin: a module built with QT_STATICPLUGIN whose class is
#     registered with Qt before main, at its place in app/CMakeLists.txt's
#     ORIM_STATIC_PLUGIN_ORDER. Add its folder before add_subdirectory(app).

function(orim_add_plugin target)
  cmake_parse_arguments(ARG "" "CLASS" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_CLASS)
    message(FATAL_ERROR "orim_add_plugin(${target}) needs CLASS <PluginClass>.")
  endif()
  orim_add_module(${target} SOURCES ${ARG_SOURCES} DEPENDS ${ARG_DEPENDS})
  target_compile_definitions(${target} PRIVATE QT_STATICPLUGIN)
  set_property(GLOBAL APPEND PROPERTY ORIM_PLUGIN_CLASSES ${ARG_CLASS})
endfunction()
