# What the tests of the application windows share (this folder's and tests/app/player's):
# the support library and kx_app_windows_test, which registers a test program beside the
# audio-file library link with the instrument, its data and the machine registry built.
include_guard(GLOBAL)

pkg_check_modules(KX_APP_WINDOWS_TEST_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(KX_APP_WINDOWS_TEST_CAIRO REQUIRED IMPORTED_TARGET cairo)

add_library(kx_app_windows_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EngineRecorder.cpp ${CMAKE_CURRENT_LIST_DIR}/RenderDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowTestSupport.cpp
  ${CMAKE_SOURCE_DIR}/tests/window/PngImage.cpp ${CMAKE_SOURCE_DIR}/tests/window/ReferencePicture.cpp)
target_include_directories(kx_app_windows_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_SOURCE_DIR}/tests/midifile ${CMAKE_SOURCE_DIR}/tests/window ${CMAKE_SOURCE_DIR}/tests/common)
target_link_libraries(kx_app_windows_test_support PUBLIC KorvexEngineCore KorvexGui kx_filedialog_driver
  PkgConfig::KX_APP_WINDOWS_TEST_SNDFILE PkgConfig::KX_APP_WINDOWS_TEST_CAIRO GTest::gtest)

# The engine linked into a test program finds the audio-file library in the program's own
# folder, and the instrument and its data through the machine registry.
function(kx_app_windows_test name)
  kx_add_gtest(${name} ${ARGN})
  kx_test_beside_sndfile(${name} ${CMAKE_BINARY_DIR}/tests/app-windows)
  foreach(target Zuna zuna_data kx_data_gui kx_registry_machine)
    if(TARGET ${target})
      add_dependencies(${name} ${target})
    endif()
  endforeach()
endfunction()

