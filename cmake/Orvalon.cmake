# Shared build settings: warnings, sanitizers, Qt definitions and test registration.

set(ORVALON_C_WARNINGS -Wall -Wextra -Wpedantic -Wshadow)
set(ORVALON_CXX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Woverloaded-virtual -Wsuggest-override)

if(ORVALON_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(ORVALON_FUZZ)
    # Instrument everything for coverage; the fuzz targets themselves add -fsanitize=fuzzer.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(ORVALON_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# orvalon_setup_target(<target>): warnings and Qt definitions for one of our own targets.
function(orvalon_setup_target target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:C>:${ORVALON_C_WARNINGS}>
        $<$<COMPILE_LANGUAGE:CXX>:${ORVALON_CXX_WARNINGS}>)
    if(ORVALON_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_FOREACH
        QT_DISABLE_DEPRECATED_BEFORE=0x060400 _GNU_SOURCE)
endfunction()

# orvalon_add_library(<name>): a static library of every .c and .cpp file in this folder. A
# folder without one is a configure error: a required piece is never quietly left out.
function(orvalon_add_library name)
    file(GLOB sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.c" "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        message(FATAL_ERROR "${name}: no .c or .cpp file in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    list(APPEND sources ${headers})
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    orvalon_setup_target(${name})
endfunction()


# orvalon_add_test(<name> SOURCES ... [LIBS ...] [TIMEOUT s] [LABELS ...])
# One Qt Test executable, run by CTest with the offscreen platform and a C UTF-8 locale. LIBS
# names what the test uses, the support libraries of tests/support included.
function(orvalon_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    orvalon_setup_target(${name})
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Core)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;QT_FATAL_WARNINGS=0"
        LABELS "${T_LABELS}")
endfunction()

# orvalon_add_tests(LIBS ... [TIMEOUT s] [LABELS ...]): one test per tst_*.cpp in this folder.
function(orvalon_add_tests)
    cmake_parse_arguments(T "" "TIMEOUT" "LIBS;LABELS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    foreach(src ${tests})
        get_filename_component(name ${src} NAME_WE)
        set(extra)
        if(T_TIMEOUT)
            set(extra TIMEOUT ${T_TIMEOUT})
        endif()
        orvalon_add_test(${name} SOURCES ${src} LIBS ${T_LIBS} ${extra} LABELS ${T_LABELS})
    endforeach()
endfunction()

# orvalon_add_support_library(<name> [LIBS ...]): a test support library of every source in
# this folder; the tests that use it name it in their LIBS.
function(orvalon_add_support_library name)
    cmake_parse_arguments(S "" "" "LIBS" ${ARGN})
    orvalon_add_library(${name})
    target_link_libraries(${name} PUBLIC ${S_LIBS})
endfunction()
