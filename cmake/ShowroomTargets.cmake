# One library per folder: every .cpp below the folder that calls showroom_library() belongs to it.
# Folders add sources by adding files; nobody has to edit a list.
function(showroom_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The test programs' own code is compiled without optimisation: optimising the expanded assertion
# macros took about half of a test file's compiler time, for code that runs for moments. The code
# under test keeps the build type's flags.
function(showroom_test_code_options target)
  target_compile_options(${target} PRIVATE -O0)
  target_compile_definitions(${target} PRIVATE SHOWROOM_RUN_DIR="${SHOWROOM_RUN_DIR}"
                                                SHOWROOM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# Every test file parses these; one precompiled copy for all the test programs saves about two
# seconds of compiler time per file and a few seconds per program. It is made by an empty test
# program of its own, so that it sees the options of a test program (-fPIE, not a library's -fPIC).
function(showroom_test_header_cache)
  if(TARGET showroom_test_headers)
    return()
  endif()
  set(anchor ${PROJECT_BINARY_DIR}/showroom_test_headers.cpp)
  if(NOT EXISTS ${anchor})
    file(WRITE ${anchor} "")
  endif()
  add_executable(showroom_test_headers ${anchor})
  target_link_libraries(showroom_test_headers PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  showroom_test_code_options(showroom_test_headers)
  target_precompile_headers(showroom_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# One GoogleTest program per test folder; CTest runs every test in a process of its own,
# so process-wide state (settings cache, per-user folder) starts fresh in each test.
function(showroom_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  showroom_test_header_cache()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  showroom_test_code_options(${name})
  target_precompile_headers(${name} REUSE_FROM showroom_test_headers)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "SHOWROOM_NO_DIALOGS=1;SHOWROOM_RUN_DIR=${SHOWROOM_RUN_DIR}")
endfunction()
