# plugin_test.exe: gen_quil.dll through its import library, under Wine. Included from
# tests/e2e/CMakeLists.txt. Run: wine build/win32/bin/plugin_test.exe (non-zero exit = failure),
# or the target run_plugin_test, which uses a prefix of its own in the build tree.
add_executable(plugin_test ${CMAKE_CURRENT_LIST_DIR}/plugin_test.cpp)
target_link_libraries(plugin_test PRIVATE gen_quil advapi32)

find_program(QUIL_WINE wine)
if(QUIL_WINE)
  add_custom_target(run_plugin_test
    COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-plugin WINEDEBUG=-all
            timeout 300 ${QUIL_WINE} $<TARGET_FILE:plugin_test>
    DEPENDS plugin_test gen_quil
    USES_TERMINAL)
endif()
