# The real PGP engine (GnuPG 1.4 for Win32, built by tools/build-engine.sh) and its tests. Each
# engine test skips, saying why, when the engine could not be built on this machine.
set(CORVANE_ENGINE_DIR ${CMAKE_SOURCE_DIR}/build/engine CACHE PATH "Folder of the built gpg.exe")

file(GLOB ENGINE_SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/engine/*_test.sh)
foreach(t ${ENGINE_SCRIPT_TESTS})
    get_filename_component(n ${t} NAME_WE)
    add_test(NAME engine.${n} COMMAND /bin/bash ${t})
    set_tests_properties(engine.${n} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
        ENVIRONMENT "CORVANE_ENGINE_DIR=${CORVANE_ENGINE_DIR};CORVANE_FIXTURES=${CORVANE_FIXTURES_DIR};CORVANE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;CORVANE_PGP_DEMO=${CMAKE_BINARY_DIR}/pgp-demo")
endforeach()

# The PGP 2.6 command adapter, pgp.exe, in a PGP folder of its own beside the engine.
file(GLOB ADAPTER_CORE CONFIGURE_DEPENDS ${SRC}/adapter/*.cpp)
file(GLOB ADAPTER_WIN32 CONFIGURE_DEPENDS ${SRC}/adapter/win32/*.cpp)
add_library(pgp_adapter_core STATIC ${ADAPTER_CORE})
target_include_directories(pgp_adapter_core PUBLIC ${SRC})
# The core's packet header and radix-64 readers; zlib for ZIP compression as PGP 2.6 writes it.
target_link_libraries(pgp_adapter_core PUBLIC corvane_core z)
# Today's OpenPGP keys: RNP, linked statically when tools/build-rnp.sh could build it; else a side
# that says the engine is missing.
set(CORVANE_RNP_DIR ${CORVANE_ENGINE_DIR}/rnp CACHE PATH "Folder of the static RNP libraries")
option(CORVANE_WITH_RNP "Link RNP into the adapter when its libraries are there" ON)
# librnp.a carries the adapter's own calls into RNP's key classes (src/adapter/rnp/in_rnp): a library
# built before they changed is built again (the script keeps one that is up to date at once).
set(RNP_BUILD_SCRIPT ${CMAKE_SOURCE_DIR}/tools/build-rnp.sh)
file(GLOB RNP_INSIDE CONFIGURE_DEPENDS ${SRC}/adapter/rnp/in_rnp/*)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RNP_BUILD_SCRIPT} ${RNP_INSIDE})
if(CORVANE_WITH_RNP AND EXISTS ${CORVANE_RNP_DIR}/lib/librnp.a AND CORVANE_RNP_DIR STREQUAL "${CORVANE_ENGINE_DIR}/rnp"
   AND CORVANE_ENGINE_DIR STREQUAL "${CMAKE_SOURCE_DIR}/build/engine")
    execute_process(COMMAND /bin/bash ${RNP_BUILD_SCRIPT})
endif()
if(CORVANE_WITH_RNP AND EXISTS ${CORVANE_RNP_DIR}/lib/librnp.a AND EXISTS ${CORVANE_RNP_DIR}/include/rnp/rnp.h)
    set(CORVANE_HAVE_RNP ON)
    file(GLOB ADAPTER_MODERN CONFIGURE_DEPENDS ${SRC}/adapter/rnp/win32/*.cpp)
else()
    set(CORVANE_HAVE_RNP OFF)
    file(GLOB ADAPTER_MODERN CONFIGURE_DEPENDS ${SRC}/adapter/rnp/absent/*.cpp)
endif()
message(STATUS "RNP for today's OpenPGP keys: ${CORVANE_HAVE_RNP}")
add_executable(pgp_adapter ${ADAPTER_WIN32} ${ADAPTER_MODERN})
target_link_libraries(pgp_adapter PRIVATE pgp_adapter_core corvane_core)
if(CORVANE_HAVE_RNP)
    target_include_directories(pgp_adapter SYSTEM PRIVATE ${CORVANE_RNP_DIR}/include)
    target_link_libraries(pgp_adapter PRIVATE ${CORVANE_RNP_DIR}/lib/librnp.a ${CORVANE_RNP_DIR}/lib/libbotan-2.a
        ${CORVANE_RNP_DIR}/lib/libjson-c.a ${CORVANE_RNP_DIR}/lib/libbz2.a z advapi32 ws2_32 user32)
endif()
set_target_properties(pgp_adapter PROPERTIES OUTPUT_NAME pgp RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pgp)
if(EXISTS ${CORVANE_ENGINE_DIR}/gpg.exe)
    add_custom_command(TARGET pgp_adapter POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CORVANE_ENGINE_DIR}/gpg.exe ${CMAKE_BINARY_DIR}/pgp/gpg.exe)
endif()

# A ready PGP folder (adapter, engine, config.txt, demo key pairs) that tests copy.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/pgp-demo/.ready
    COMMAND /bin/bash ${CMAKE_SOURCE_DIR}/tools/make-pgp-folder.sh ${CMAKE_BINARY_DIR}/pgp ${CMAKE_BINARY_DIR}/pgp-demo
    DEPENDS pgp_adapter ${CMAKE_SOURCE_DIR}/tools/make-pgp-folder.sh ${CMAKE_SOURCE_DIR}/tools/pgp-keytool.py
    COMMENT "Making the demo PGP folder")
add_custom_target(pgp_demo_folder ALL DEPENDS ${CMAKE_BINARY_DIR}/pgp-demo/.ready)
if(TARGET e2e_tests)
    add_dependencies(e2e_tests pgp_demo_folder)
endif()
