# Shared build settings and helpers for every target of the project.

add_library(marvolen_options INTERFACE)
target_compile_options(marvolen_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
# GCC 12's optimiser reports std::variant moves inside coroutine frames as maybe-uninitialized and
# std::string assignments as overlapping copies (-Wrestrict); both are known false positives of that
# compiler and say nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(marvolen_options INTERFACE -Wno-maybe-uninitialized -Wno-restrict)
endif()
# clang checks the locking rules written with the marks of platform/foundation/ThreadSafety.h.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(marvolen_options INTERFACE -Wthread-safety)
endif()
if(MARVOLEN_WERROR)
  target_compile_options(marvolen_options INTERFACE -Werror)
endif()
target_include_directories(marvolen_options INTERFACE ${PROJECT_SOURCE_DIR})
if(MARVOLEN_ASSERTIONS)
  # Build types with optimisation define NDEBUG; the test builds undo that so every assert runs.
  add_compile_options(-UNDEBUG)
endif()

if(MARVOLEN_SANITIZE STREQUAL "address")
  # The vptr check is off: JavaScriptCore is built without RTTI, and its calls into the standard
  # library's inline shared_ptr code (which the linker may merge with ours) would be reported falsely.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
elseif(MARVOLEN_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(MARVOLEN_SANITIZE STREQUAL "fuzzer")
  # Coverage for libFuzzer in every library, with ASan and UBSan to turn faults into crashes. clang 14
  # cannot emit UBSan's function check next to coverage sections in coroutines, so that check is off.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Code that relaxes a check only so that mutated inputs get further tests for this definition.
  add_compile_definitions(MARVOLEN_FUZZING)
elseif(NOT MARVOLEN_SANITIZE STREQUAL "")
  message(FATAL_ERROR "MARVOLEN_SANITIZE must be empty, address, thread or fuzzer")
endif()

# marvolen_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [OBJECT])
# Headers are included by their path from the project root, e.g. "platform/foundation/Error.h".
function(marvolen_library name)
  cmake_parse_arguments(ARG "OBJECT" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_OBJECT)
    add_library(${name} OBJECT ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC marvolen_options ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# marvolen_test(NAME SOURCES ... LIBS ...): one GoogleTest executable, its tests registered with CTest.
function(marvolen_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE marvolen_options ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  # A test that hangs fails after five minutes instead of holding CI for its whole budget. An empty
  # LABELS value would swallow the words after it, so it is passed only when there are labels.
  set(properties TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
