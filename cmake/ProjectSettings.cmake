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

# tav_add_engine(NAME): the static engine library of a subsystem, made of every .cpp file
# of the calling folder (not of its ui/ or tests/ sub-folders).
function(tav_add_engine name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC tav_settings Qt6::Core)
endfunction()

# tav_add_ui(NAME ENGINE): the windows of a subsystem, every .cpp file of the calling folder.
function(tav_add_ui name engine)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${engine} Qt6::Widgets)
endfunction()

# tav_add_gtest(NAME LIBS lib...): a GoogleTest executable made of every *_test.cpp file of
# the calling folder, registered with ctest.
function(tav_add_gtest name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  if(NOT TAVIRENE_BUILD_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tav_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tav_add_ui_gtest(NAME LIBS lib... [SOURCES file...] [ENVIRONMENT var=value...]): a GoogleTest
# program of windows, made of every *_test.cpp file of the calling folder and the shared
# window-test main() (a QApplication), run by ctest on the offscreen platform.
function(tav_add_ui_gtest name)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES;ENVIRONMENT" ${ARGN})
  if(NOT TAVIRENE_BUILD_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/app/ui/tests/uitestmain.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} tav_testsupport GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(environment "QT_QPA_PLATFORM=offscreen" ${T_ENVIRONMENT})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${environment}")
endfunction()
