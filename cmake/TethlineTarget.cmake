# One place for the settings every Tethline target shares: the language standard, warnings as
# errors and, in the sanitizer build, address and undefined-behaviour checks.
option(TETHLINE_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)

if(TETHLINE_SANITIZE)
  # Applied to everything (GoogleTest included) so the runtime sees one instrumented program.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(tethline_setup_target target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12 at -O2 and above reports impossible overlaps inside std::string concatenation
  # (GCC bug 105329, fixed in 13); the warning says nothing about our code there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# A static library for one source folder: tethline_library(NAME SOURCES... DEPENDS libs...)
function(tethline_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  tethline_setup_target(${name})
endfunction()

# One GoogleTest executable per library, registered with CTest test by test.
function(tethline_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  tethline_setup_target(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# One game subsystem: the library tethline_<name> from src/<name>/*.cpp, and its test program
# <name>_tests from tests/<name>/*.cpp when there are tests. A folder without sources yet makes
# nothing.
function(tethline_subsystem name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  tethline_library(tethline_${name} SOURCES ${sources} DEPENDS tethline_platform)
  set_property(GLOBAL APPEND PROPERTY TETHLINE_BUILT_SUBSYSTEMS tethline_${name})
endfunction()

# The subsystems call one another (every manager reaches the others through the hub, GameManager::Instance), so
# they are linked as one group the linker rescans until nothing is left unresolved:
# tethline_subsystems stands for all of them.
function(tethline_link_subsystems)
  get_property(built GLOBAL PROPERTY TETHLINE_BUILT_SUBSYSTEMS)
  list(JOIN built "," members)
  add_library(tethline_subsystems INTERFACE)
  target_link_libraries(tethline_subsystems INTERFACE "$<LINK_GROUP:RESCAN,${members}>" tethline_platform)
endfunction()

# The scenes (templates, data assets, wiring) above the subsystems, and one test program per
# subsystem and for the scenes. Tests may use the real scenes, so they link everything.
function(tethline_scenes_and_tests)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/scenes/*.cpp)
  tethline_library(tethline_scenes SOURCES ${sources} DEPENDS tethline_subsystems)
  target_compile_definitions(tethline_scenes PRIVATE TETHLINE_ASSET_DIR="${TETHLINE_ASSET_DIR}")
  get_property(built GLOBAL PROPERTY TETHLINE_BUILT_SUBSYSTEMS)
  foreach(lib IN LISTS built ITEMS tethline_scenes)
    string(REPLACE "tethline_" "" name ${lib})
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
    if(tests)
      tethline_test(${name}_tests SOURCES ${tests} DEPENDS tethline_scenes)
      target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    endif()
  endforeach()
endfunction()
