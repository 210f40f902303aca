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

# A static library: tethline_library(NAME [DIR folder] [SOURCES...] DEPENDS libs...). DIR takes
# every .cpp under src/<folder>; DEPENDS are the libraries its code calls.
function(tethline_library name)
  cmake_parse_arguments(ARG "" "DIR" "SOURCES;DEPENDS" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(ARG_DIR)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${ARG_DIR}/*.cpp)
    list(APPEND sources ${found})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  tethline_setup_target(${name})
endfunction()

# A GoogleTest program from every .cpp under tests/<folder>, registered with CTest test by test:
# tethline_test(NAME DIR folder DEPENDS libs...). Its tests include the shared helpers of
# tests/support as "support/...".
function(tethline_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  tethline_setup_target(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
