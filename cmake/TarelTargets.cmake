# One library per source folder: every .cpp/.h directly in the folder belongs to it
# (a subfolder is a library of its own), so adding a file needs no edit here.
function(tarel_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  # RECURSE: one library whose files are grouped in subfolders (a subfolder per screen).
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    file(${glob} headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS})
  endif()
  add_library(Tarel::${name} ALIAS ${name})
endfunction()

# A data file of the library compiled in: the script turns <data> into initialiser rows in <rows>
# (in the build folder, which the library then includes), so the file stays the one place they
# are written.
function(tarel_compiled_rows target data script rows comment)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${rows})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/${data} -DOUT=${out}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/${script}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${data} ${CMAKE_CURRENT_SOURCE_DIR}/${script}
    COMMENT "${comment}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# One test program per test folder, every .cpp directly in it (or below it with RECURSE); each GoogleTest case is a CTest test.
# TOGETHER <gtest filter>: those cases share a costly server and run as one CTest test <name>.together instead, so
# the program starts the server once; its time-out leaves room for the server's start on a loaded machine.
function(tarel_tests name)
  cmake_parse_arguments(ARG "RECURSE" "TOGETHER;TIMEOUT" "DEPS;ENVIRONMENT" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  # tarel_test_main gives each test process a home of its own.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tarel_qt_test tarel_test_paths tarel_test_main GTest::gtest
                                        GTest::gmock)
  # One way of printing Qt values in failure messages for every test program.
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinting.h)
  set(env QT_QPA_PLATFORM=offscreen ${ARG_ENVIRONMENT})
  # TIMEOUT: seconds each case may take where its work is heavy (screens drawn in every look);
  # without it the run's own default holds.
  set(timeout)
  if(ARG_TIMEOUT)
    set(timeout TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_TOGETHER)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_TOGETHER}" PROPERTIES ENVIRONMENT "${env}"
                         ${timeout})
    add_test(NAME ${name}.together COMMAND ${name} --gtest_filter=${ARG_TOGETHER})
    set_tests_properties(${name}.together PROPERTIES ENVIRONMENT "${env}" TIMEOUT 900)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${env}" ${timeout})
  endif()
endfunction()

# The command that runs a test on an X server of its own (empty without Xvfb). Xvfb picks the
# display itself, so entries started side by side never take one number twice, as xvfb-run -a can.
find_program(XVFB_PROGRAM Xvfb)
if(XVFB_PROGRAM)
  set(TAREL_XVFB_SESSION ${PROJECT_SOURCE_DIR}/tests/support/xvfb-session)
else()
  set(TAREL_XVFB_SESSION "")
endif()

# A test run on its own X server, with the xcb platform; nothing is added without Xvfb.
# WINDOW_MANAGER puts openbox on the server first: the windows get the frames a desktop gives them.
# Usage: tarel_xvfb_test(<ctest name> <target> [WINDOW_MANAGER] [ARGS ...] [ENVIRONMENT ...] [TIMEOUT s]
#                        [SCREEN WxH])
function(tarel_xvfb_test name target)
  cmake_parse_arguments(ARG "WINDOW_MANAGER" "TIMEOUT;SCREEN" "ARGS;ENVIRONMENT" ${ARGN})
  if(NOT TAREL_XVFB_SESSION)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 180)
  endif()
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1400x900)
  endif()
  set(manager)
  if(ARG_WINDOW_MANAGER)
    set(manager -w)
  endif()
  add_test(NAME ${name} COMMAND ${TAREL_XVFB_SESSION} ${manager} -s "-screen 0 ${ARG_SCREEN}x24" $<TARGET_FILE:${target}>
                                ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb;${ARG_ENVIRONMENT}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# Qt's test library without the folders it defines for every object (QT_TESTCASE_BUILDDIR and
# QT_TESTCASE_SOURCEDIR are absolute paths: each clone would miss the compiler cache on every test
# object). No test looks data up through QFINDTESTDATA.
function(tarel_test_support)
  add_library(tarel_qt_test INTERFACE)
  target_include_directories(tarel_qt_test INTERFACE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(tarel_qt_test INTERFACE $<TARGET_FILE:Qt6::Test> Qt6::Core)
  add_library(tarel_test_paths STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestPaths.cpp)
  target_include_directories(tarel_test_paths PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(tarel_test_paths PUBLIC Qt6::Core)
  target_compile_definitions(tarel_test_paths PRIVATE TAREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                                                      TAREL_ARTEFACTS="${CMAKE_BINARY_DIR}/artefacts")
  add_library(tarel_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(tarel_test_main PUBLIC GTest::gtest GTest::gmock)
endfunction()

# A definition that holds a path of this build, given only to the target's sources that name it.
function(tarel_path_define target name value)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    file(READ ${source} text)
    string(FIND "${text}" "${name}" at)
    if(NOT at EQUAL -1)
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS "${name}=\"${value}\"")
    endif()
  endforeach()
endfunction()
