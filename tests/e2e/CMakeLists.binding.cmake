# binding_test.exe: the toolkit's Win32 binding on a form of its own, under Wine. Included
# from tests/e2e/CMakeLists.txt; run by scripts/run-e2e.sh.
add_executable(binding_test ${CMAKE_CURRENT_LIST_DIR}/binding_test.cpp)
target_link_libraries(binding_test PRIVATE quil_ui_win32)
