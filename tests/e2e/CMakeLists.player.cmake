# player_query_test.exe: the preview's player queries against a test player of its own,
# under Wine. Included from tests/e2e/CMakeLists.txt; run by scripts/run-e2e.sh.
add_executable(player_query_test ${CMAKE_CURRENT_LIST_DIR}/player_query_test.cpp ${CMAKE_CURRENT_LIST_DIR}/driver/test_player.cpp)
target_link_libraries(player_query_test PRIVATE quil_player quil_display user32 kernel32)
