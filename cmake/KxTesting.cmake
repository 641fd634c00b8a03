# Test helpers shared by every test folder.
include(GoogleTest)

# A server name of this build tree's own, so two build trees (or a user's own JACK
# server) never share or stop each other's server.
string(MD5 kx_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${kx_build_hash}" 0 8 kx_build_hash)
set(KX_JACK_SERVER kxtest-${kx_build_hash})
set(KX_JACK_PIDFILE ${CMAKE_BINARY_DIR}/jack-${KX_JACK_SERVER}.pid)
# The name a program that needs no JACK server is given: no server answers to it, so its
# engine never joins the shared server, shows up in another test's listing, or fails when
# that server stops under it.
set(KX_JACK_NO_SERVER kxabsent-${kx_build_hash})

# One JACK dummy server for every test that needs real-time audio or JACK MIDI.
if(NOT TEST kx_jack_start)
  add_test(NAME kx_jack_start
    COMMAND ${CMAKE_SOURCE_DIR}/tools/jack-server.sh start ${KX_JACK_SERVER} ${KX_JACK_PIDFILE})
  add_test(NAME kx_jack_stop
    COMMAND ${CMAKE_SOURCE_DIR}/tools/jack-server.sh stop ${KX_JACK_SERVER} ${KX_JACK_PIDFILE})
  set_tests_properties(kx_jack_start PROPERTIES FIXTURES_SETUP kx_jack)
  set_tests_properties(kx_jack_stop PROPERTIES FIXTURES_CLEANUP kx_jack)
endif()

# Per-test home so that registry, log and application-data folders never touch the user's.
set(KX_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)

# kx_add_gtest(NAME SOURCES a.cpp b.cpp LIBS x y [JACK] [XVFB] [TIMEOUT s] [ENV K=V ...])
# Builds one GoogleTest program and registers it as one CTest test (the program's own
# cases are listed in its output). JACK: needs the dummy JACK server; without it the
# program sees no JACK server at all (ENV may name a server of its own). XVFB: runs under
# xvfb-run with a real X server. Without XVFB, DISPLAY is cleared so the headless
# presenter is chosen explicitly.
function(kx_add_gtest name)
  cmake_parse_arguments(T "JACK;XVFB;SERIAL" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  # The helpers every test folder shares (the engine's log lines, LogLines.h).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  set(home ${KX_TEST_HOME}/${name})
  set(env
    "HOME=${home}"
    "XDG_CONFIG_HOME=${home}/config"
    "XDG_DATA_HOME=${home}/data"
    "KX_TEST_HOME=${home}"
    "KX_BIN_DIR=${KX_BIN_DIR}"
    "KX_DATA_DIR=${KX_DATA_DIR}"
    "KX_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "JACK_NO_START_SERVER=1")
  if(T_JACK)
    list(APPEND env "JACK_DEFAULT_SERVER=${KX_JACK_SERVER}")
  else()
    list(APPEND env "JACK_DEFAULT_SERVER=${KX_JACK_NO_SERVER}")
  endif()
  list(APPEND env ${T_ENV})
  if(T_XVFB)
    add_test(NAME ${name}
      COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
  else()
    list(APPEND env "DISPLAY=")
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
  if(T_JACK)
    # One server for all: a client of one test shows up as a device or port in
    # another's listing, so the tests that use it take turns.
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED kx_jack RESOURCE_LOCK kx_jack_server)
  endif()
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  file(MAKE_DIRECTORY ${home})
endfunction()

# kx_test_beside_sndfile(TARGET FOLDER): the test program lives in FOLDER, beside a link to
# the audio-file library, so that the engine linked into it finds the library in its
# program's folder as the program finds it in bin/.
function(kx_test_beside_sndfile target folder)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
  kx_sndfile_link_in(${target} ${folder})
endfunction()

# kx_sndfile_link_in(TARGET FOLDER): TARGET depends on the link to the audio-file library
# in FOLDER, made by one target per folder: several programs of a folder each making it
# after their own build would race in a parallel build ("File exists").
function(kx_sndfile_link_in target folder)
  if(NOT TARGET kx_libsndfile_link)
    return()
  endif()
  file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${folder})
  string(MAKE_C_IDENTIFIER "kx_sndfile_link_${relative}" link_target)
  if(NOT TARGET ${link_target})
    add_custom_command(OUTPUT ${folder}/libsndfile_x86.so
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${KX_BIN_DIR}/libsndfile_x86.so ${folder}/libsndfile_x86.so
      DEPENDS kx_libsndfile_link
      VERBATIM)
    add_custom_target(${link_target} DEPENDS ${folder}/libsndfile_x86.so)
  endif()
  add_dependencies(${target} ${link_target})
endfunction()
