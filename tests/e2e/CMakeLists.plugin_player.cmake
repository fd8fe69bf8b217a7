# The plugin in a player of the tests' own: plugin_player.exe and the recording inpout32.dll
# (in a folder of its own, so no program of the build finds it on its search path; never
# installed). Included from tests/e2e/CMakeLists.txt; quil_e2e's Plugin tests run them.
add_library(test_inpout32 SHARED ${CMAKE_CURRENT_LIST_DIR}/inpout32/inpout32_record.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/inpout32/inpout32_record.def)
set_target_properties(test_inpout32 PROPERTIES PREFIX "" OUTPUT_NAME inpout32
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/testlib
                      ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/testlib)
add_executable(plugin_player ${CMAKE_CURRENT_LIST_DIR}/plugin_player.cpp ${CMAKE_CURRENT_LIST_DIR}/driver/test_player.cpp)
target_link_libraries(plugin_player PRIVATE psapi user32 advapi32 kernel32)
add_dependencies(plugin_player gen_quil test_inpout32)
