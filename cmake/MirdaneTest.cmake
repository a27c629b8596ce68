# mirdane_add_test(NAME name SOURCES ... LIBS ... [GUI])
# GUI tests get a QApplication main and run on the offscreen platform, so every
# window, message box and dialog can be driven by the test without a display.
function(mirdane_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  mirdane_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} mirdane_test_support GTest::gtest GTest::gmock)
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE mirdane_qt_test_main Qt6::Widgets Qt6::Test)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    # One value per property: the discovered tests lose the second item of a list value.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "MIRDANE_BIN_DIR=set:${CMAKE_BINARY_DIR}/bin"
               TIMEOUT 600)
endfunction()
