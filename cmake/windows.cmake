# Windows build (mingw-w64 i686): the programs, the Wine tests and the test helpers.
add_compile_options(-Wall -Wextra -Werror)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run.sh)
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 _WIN32_IE=0x0600 STRICT NOMINMAX)
add_link_options(-static -static-libgcc -static-libstdc++)
set(WIN32_LIBS comctl32 comdlg32 shell32 shlwapi ole32 ws2_32 secur32 crypt32 advapi32 user32 gdi32 kernel32)

add_library(corvane_core STATIC ${CORE_SOURCES})
target_include_directories(corvane_core PUBLIC ${SRC} ${CMAKE_SOURCE_DIR}/resources)

# The thin Win32 layer: src/ui/*.cpp and src/<subsystem>/win32/*.cpp, without program entries.
file(GLOB UI_SOURCES CONFIGURE_DEPENDS ${SRC}/ui/*.cpp)
set(WIN_SOURCES ${UI_SOURCES})
foreach(s ${SUBSYSTEMS})
    file(GLOB part CONFIGURE_DEPENDS ${SRC}/${s}/win32/*.cpp)
    list(APPEND WIN_SOURCES ${part})
endforeach()
list(FILTER WIN_SOURCES EXCLUDE REGEX "winmain\\.cpp$")
add_library(corvane_win32 STATIC ${WIN_SOURCES})
target_include_directories(corvane_win32 PUBLIC ${SRC} ${CMAKE_SOURCE_DIR}/resources)
target_link_libraries(corvane_win32 PUBLIC corvane_core ${WIN32_LIBS})

set(CORVANE_RC ${CMAKE_SOURCE_DIR}/resources/corvane.rc)
# windres dependencies are not scanned: the included .rc files, headers and images rebuild it too.
file(GLOB CORVANE_RC_PARTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.rc ${CMAKE_SOURCE_DIR}/resources/*.h
     ${CMAKE_SOURCE_DIR}/resources/images/*)
list(REMOVE_ITEM CORVANE_RC_PARTS ${CORVANE_RC})
set_source_files_properties(${CORVANE_RC} PROPERTIES OBJECT_DEPENDS "${CORVANE_RC_PARTS}")
add_executable(Corvane WIN32 ${SRC}/app/win32/winmain.cpp ${CORVANE_RC})
target_link_libraries(Corvane PRIVATE corvane_win32)
set_target_properties(Corvane PROPERTIES OUTPUT_NAME Corvane RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Brisolt, the uninstaller, and Setup, which carries it with Corvane, the help files and the
# maker's key. Both share the common pieces of Corvane's library (the linker takes only those).
file(GLOB UNINSTALL_SOURCES CONFIGURE_DEPENDS ${SRC}/uninstall/win32/*.cpp)
file(GLOB SETUP_SOURCES CONFIGURE_DEPENDS ${SRC}/setup/win32/*.cpp)
set(INSTALLER_WIN_SOURCES ${UNINSTALL_SOURCES} ${SETUP_SOURCES})
list(FILTER INSTALLER_WIN_SOURCES EXCLUDE REGEX "winmain\\.cpp$")
add_library(installer_win32 STATIC ${INSTALLER_WIN_SOURCES})
target_link_libraries(installer_win32 PUBLIC corvane_win32)

set(BRISOLT_RC ${CMAKE_SOURCE_DIR}/resources/brisolt.rc)
set_source_files_properties(${BRISOLT_RC} PROPERTIES OBJECT_DEPENDS "${CORVANE_RC_PARTS}")
add_executable(brisolt WIN32 ${SRC}/uninstall/win32/winmain.cpp ${BRISOLT_RC})
target_link_libraries(brisolt PRIVATE installer_win32)
set_target_properties(brisolt PROPERTIES OUTPUT_NAME brisolt RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The WinHelp file and its contents file, from the Halibut source.
set(HELP_DIR ${CMAKE_BINARY_DIR}/help)
find_program(HALIBUT halibut REQUIRED)
# Corvane opens the help file beside itself, so a copy goes into bin as well.
add_custom_command(OUTPUT ${HELP_DIR}/corvane.hlp ${HELP_DIR}/corvane.cnt
                          ${CMAKE_BINARY_DIR}/bin/corvane.hlp ${CMAKE_BINARY_DIR}/bin/corvane.cnt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HELP_DIR}
    COMMAND ${HALIBUT} --winhelp=corvane.hlp ${CMAKE_SOURCE_DIR}/help/corvane.but
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
    COMMAND ${CMAKE_COMMAND} -E copy corvane.hlp corvane.cnt ${CMAKE_BINARY_DIR}/bin
    WORKING_DIRECTORY ${HELP_DIR}
    DEPENDS ${CMAKE_SOURCE_DIR}/help/corvane.but
    COMMENT "Building the help file")
add_custom_target(corvane_help ALL DEPENDS ${HELP_DIR}/corvane.hlp ${HELP_DIR}/corvane.cnt
                                           ${CMAKE_BINARY_DIR}/bin/corvane.hlp ${CMAKE_BINARY_DIR}/bin/corvane.cnt)
add_dependencies(Corvane corvane_help)

set(CORVANE_EXE ${CMAKE_BINARY_DIR}/bin/Corvane.exe)
set(BRISOLT_EXE ${CMAKE_BINARY_DIR}/bin/brisolt.exe)
set(MAKER_KEY ${CMAKE_SOURCE_DIR}/resources/ostrev.asc)
configure_file(${CMAKE_SOURCE_DIR}/resources/setup_files.rc.in ${CMAKE_BINARY_DIR}/setup/setup_files.rc @ONLY)
set(SETUP_RC ${CMAKE_SOURCE_DIR}/resources/setup.rc)
set_source_files_properties(${SETUP_RC} PROPERTIES OBJECT_DEPENDS
    "${CORVANE_RC_PARTS};${CORVANE_EXE};${BRISOLT_EXE};${HELP_DIR}/corvane.hlp;${HELP_DIR}/corvane.cnt;${MAKER_KEY};${CMAKE_BINARY_DIR}/setup/setup_files.rc")
add_executable(Setup WIN32 ${SRC}/setup/win32/winmain.cpp ${SETUP_RC})
target_include_directories(Setup PRIVATE ${CMAKE_BINARY_DIR}/setup)
target_link_libraries(Setup PRIVATE installer_win32)
set_target_properties(Setup PROPERTIES OUTPUT_NAME Setup RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(Setup Corvane brisolt corvane_help)
# The installer ready to hand to a user.
add_custom_command(TARGET Setup POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_SOURCE_DIR}/dist
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Setup> ${CMAKE_SOURCE_DIR}/dist/Setup.exe)

# Benchmarks of the Windows side: bench/win32/*_bench.cpp, built on demand, run under Wine.
file(GLOB WIN_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/win32/*_bench.cpp)
foreach(b ${WIN_BENCHES})
    get_filename_component(n ${b} NAME_WE)
    add_executable(${n} EXCLUDE_FROM_ALL ${b} ${CORVANE_RC})
    target_link_libraries(${n} PRIVATE corvane_win32)
    set_target_properties(${n} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endforeach()

# GoogleTest, cross-built from the Debian sources.
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# Unit tests of the Win32 edge, run under Wine.
file(GLOB WINE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/*_test.cpp)
if(WINE_TESTS)
    add_executable(wine_tests ${WINE_TESTS} ${CORVANE_RC})
    target_include_directories(wine_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/wine ${CMAKE_SOURCE_DIR}/tests/common)
    target_link_libraries(wine_tests PRIVATE installer_win32 corvane_win32 gtest_main)
    set_target_properties(wine_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()

# The PGP stand-in: installed as pgp.exe into test PGP folders.
file(GLOB PGPSTUB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/pgpstub/*.cpp)
if(PGPSTUB_SOURCES)
    add_executable(pgpstub ${PGPSTUB_SOURCES})
    target_link_libraries(pgpstub PRIVATE corvane_core)
    target_include_directories(pgpstub PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    set_target_properties(pgpstub PROPERTIES OUTPUT_NAME pgp RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pgpstub)
endif()

# End-to-end tests: a GUI driver that starts the real Corvane.exe and works its windows.
file(GLOB DRIVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/driver/*.cpp)
file(GLOB E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*_test.cpp)
if(E2E_TESTS)
    add_executable(e2e_tests ${E2E_TESTS} ${DRIVER_SOURCES})
    target_include_directories(e2e_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e ${CMAKE_SOURCE_DIR}/tests/common ${SRC})
    target_link_libraries(e2e_tests PRIVATE corvane_core gtest_main ${WIN32_LIBS})
    set_target_properties(e2e_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    add_dependencies(e2e_tests Corvane Setup brisolt)
    if(TARGET pgpstub)
        add_dependencies(e2e_tests pgpstub)
    endif()
endif()

# Test programs find the build and the fixtures through these (Unix paths; Wine maps them under Z:).
set(TEST_ENV
    "CORVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
    "CORVANE_PGPSTUB=${CMAKE_BINARY_DIR}/pgpstub/pgp.exe"
    "CORVANE_FIXTURES=${CORVANE_FIXTURES_DIR}"
    "CORVANE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
    "CORVANE_PGP_DEMO=${CMAKE_BINARY_DIR}/pgp-demo"
    "CORVANE_ENGINE_DIR=${CMAKE_SOURCE_DIR}/build/engine")
# gtest_discover_tests keeps only the first entry of a list-valued ENVIRONMENT, so the variables
# travel on the emulator's command line instead.
set(TEST_EMULATOR /usr/bin/env ${TEST_ENV} ${CMAKE_SOURCE_DIR}/tools/wine-run.sh)
if(TARGET wine_tests)
    set_target_properties(wine_tests PROPERTIES CROSSCOMPILING_EMULATOR "${TEST_EMULATOR}")
    gtest_discover_tests(wine_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
        PROPERTIES RESOURCE_LOCK wine_session TIMEOUT 120)
endif()
if(TARGET e2e_tests)
    set_target_properties(e2e_tests PROPERTIES CROSSCOMPILING_EMULATOR "${TEST_EMULATOR}")
    gtest_discover_tests(e2e_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX "e2e."
        PROPERTIES RESOURCE_LOCK wine_session TIMEOUT 120)
endif()
include(cmake/engine.cmake)
