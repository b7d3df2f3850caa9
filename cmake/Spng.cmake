# libspng, found once for the whole project as the target marvolen::spng.
#
# Normally the system's library. The fuzz build may name the library's source folder instead
# (MARVOLEN_SPNG_SOURCE, as tools/spng-source unpacks it): the decoder is then compiled with the same
# coverage and sanitizer flags as our own code, so the fuzzer sees inside it.
set(MARVOLEN_SPNG_SOURCE "" CACHE PATH "libspng's source folder, to build the decoder with this build's flags")

if(MARVOLEN_SPNG_SOURCE)
  find_package(ZLIB REQUIRED)
  add_library(marvolen_spng STATIC ${MARVOLEN_SPNG_SOURCE}/spng/spng.c)
  target_include_directories(marvolen_spng SYSTEM PUBLIC ${MARVOLEN_SPNG_SOURCE}/spng)
  target_compile_definitions(marvolen_spng PUBLIC SPNG_STATIC)
  target_link_libraries(marvolen_spng PUBLIC ZLIB::ZLIB m)
else()
  pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
  add_library(marvolen_spng INTERFACE)
  target_link_libraries(marvolen_spng INTERFACE PkgConfig::SPNG)
endif()
add_library(marvolen::spng ALIAS marvolen_spng)
