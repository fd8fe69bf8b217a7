# Random records through the layout conversions, under the host build's sanitizers.
# Included from tests/unit/CMakeLists.txt.
add_executable(fuzz_layout ${CMAKE_CURRENT_LIST_DIR}/fuzz_layout.cpp)
target_link_libraries(fuzz_layout PRIVATE quil_layout)
add_test(NAME fuzz_layout COMMAND fuzz_layout --seconds 20 --iterations 20000000)
set_tests_properties(fuzz_layout PROPERTIES TIMEOUT 120)

# Random stored values and user actions through the configuration window, its save and the
# store's parser.
add_executable(fuzz_window ${CMAKE_CURRENT_LIST_DIR}/fuzz_window.cpp)
# The fakes report a stray free through GoogleTest.
target_link_libraries(fuzz_window PRIVATE quil_forms quil_layout quil_ui GTest::gtest)
add_test(NAME fuzz_window COMMAND fuzz_window --seconds 20 --cases 2000000)
set_tests_properties(fuzz_window PROPERTIES TIMEOUT 120)
