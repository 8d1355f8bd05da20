# Native build: portable core + GoogleTest unit tests under ASan/UBSan, fuzz targets.
set(SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_compile_options(-Wall -Wextra -Werror -g ${SANITIZE})
add_link_options(${SANITIZE})

add_library(corvane_core STATIC ${CORE_SOURCES})
target_include_directories(corvane_core PUBLIC ${SRC} ${CMAKE_SOURCE_DIR}/resources)

find_package(GTest QUIET)
if(NOT GTest_FOUND)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    add_library(GTest::gtest_main ALIAS gtest_main)
endif()
include(GoogleTest)

# The portable core of the PGP adapter (a program of its own, not part of Corvane).
file(GLOB ADAPTER_CORE CONFIGURE_DEPENDS ${SRC}/adapter/*.cpp)
add_library(pgp_adapter_core STATIC ${ADAPTER_CORE})
target_include_directories(pgp_adapter_core PUBLIC ${SRC})
# The core's packet header and radix-64 readers; zlib for ZIP compression as PGP 2.6 writes it.
target_link_libraries(pgp_adapter_core PUBLIC corvane_core z)

file(GLOB HOST_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/*_test.cpp)
add_executable(host_tests ${HOST_TESTS})
target_include_directories(host_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/host ${CMAKE_SOURCE_DIR}/tests/common)
target_link_libraries(host_tests PRIVATE corvane_core pgp_adapter_core GTest::gtest_main)
target_compile_definitions(host_tests PRIVATE
    CORVANE_FIXTURES="${CORVANE_FIXTURES_DIR}"
    CORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(host_tests DISCOVERY_TIMEOUT 60)

# The core must stay free of Win32 so it builds here and under the sanitizers.
add_test(NAME core_has_no_win32_includes
    COMMAND ${CMAKE_SOURCE_DIR}/tools/check-core-portable.sh ${SRC})

# Fuzz targets (libFuzzer, clang only): tests/fuzz/<name>_fuzz.cpp.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    file(GLOB FUZZERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
    foreach(f ${FUZZERS})
        get_filename_component(n ${f} NAME_WE)
        add_executable(${n} ${f} ${CORE_SOURCES} ${ADAPTER_CORE})
        target_include_directories(${n} PRIVATE ${SRC} ${CMAKE_SOURCE_DIR}/resources)
        target_compile_options(${n} PRIVATE -fsanitize=fuzzer)
        target_link_options(${n} PRIVATE -fsanitize=fuzzer)
        # The adapter's own code is instrumented like the rest; it compresses with zlib.
        target_link_libraries(${n} PRIVATE z)
    endforeach()
endif()

# Benchmarks: bench/*_bench.cpp, built on demand (not part of "all").
file(GLOB BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
foreach(b ${BENCHES})
    get_filename_component(n ${b} NAME_WE)
    add_executable(${n} EXCLUDE_FROM_ALL ${b})
    target_link_libraries(${n} PRIVATE corvane_core)
    target_compile_options(${n} PRIVATE -O2)
endforeach()
