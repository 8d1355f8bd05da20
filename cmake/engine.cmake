# The real PGP engine (GnuPG 1.4 for Win32, built by tools/build-engine.sh) and its tests. Each
# engine test skips, saying why, when the engine could not be built on this machine.
set(CORVANE_ENGINE_DIR ${CMAKE_SOURCE_DIR}/build/engine CACHE PATH "Folder of the built gpg.exe")

file(GLOB ENGINE_SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/engine/*_test.sh)
foreach(t ${ENGINE_SCRIPT_TESTS})
    get_filename_component(n ${t} NAME_WE)
    add_test(NAME engine.${n} COMMAND /bin/bash ${t})
    set_tests_properties(engine.${n} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
        ENVIRONMENT "CORVANE_ENGINE_DIR=${CORVANE_ENGINE_DIR};CORVANE_FIXTURES=${CMAKE_SOURCE_DIR}/../shared/fixtures;CORVANE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endforeach()
