# Sanitized builds: TAVIRENE_SANITIZE builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (any undefined behaviour stops the program, so a test fails on it);
# TAVIRENE_FUZZ adds the coverage libFuzzer needs and the fuzz targets of fuzz/ (clang only).
option(TAVIRENE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TAVIRENE_FUZZ "Build the libFuzzer targets of fuzz/ (clang; implies TAVIRENE_SANITIZE)" OFF)

if(TAVIRENE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAVIRENE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(TAVIRENE_SANITIZE ON CACHE BOOL "" FORCE)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(TAVIRENE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
