# Build settings shared by every target of the project: link tav_settings.
add_library(tav_settings INTERFACE)
target_compile_features(tav_settings INTERFACE cxx_std_20)
target_compile_options(tav_settings INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(tav_settings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_NO_FOREACH)
target_include_directories(tav_settings INTERFACE ${PROJECT_SOURCE_DIR})

# tav_add_engine(NAME SOURCES...): one static engine library of a subsystem.
function(tav_add_engine name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC tav_settings Qt6::Core)
endfunction()

# tav_add_gtest(NAME SOURCES... LIBS lib...): a GoogleTest executable registered with ctest.
function(tav_add_gtest name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  if(NOT TAVIRENE_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tav_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
