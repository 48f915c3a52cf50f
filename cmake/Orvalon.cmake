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

# The release build, which the Debian package is made from, is hardened as Debian builds its
# own packages: fortified libc calls, stack protector, format checks and read-only relocations,
# with the flags dpkg-buildflags gives (fixed to Debian 12's where it is not installed). The
# build type keeps its own optimisation and debug level, and the sources keep their real paths.
# The sanitizer and fuzz builds keep their own instrumentation.
set(ORVALON_HARDENED OFF)
if(NOT ORVALON_SANITIZE AND NOT ORVALON_TSAN AND NOT ORVALON_FUZZ AND
   CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    set(ORVALON_HARDENED ON)
    set(ORVALON_HARDENING_CPPFLAGS -Wdate-time -D_FORTIFY_SOURCE=2)
    set(ORVALON_HARDENING_CFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
    set(ORVALON_HARDENING_CXXFLAGS ${ORVALON_HARDENING_CFLAGS})
    set(ORVALON_HARDENING_LDFLAGS -Wl,-z,relro)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(DPKG_BUILDFLAGS)
        foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
            execute_process(COMMAND "${DPKG_BUILDFLAGS}" --get ${kind}
                            OUTPUT_VARIABLE flags RESULT_VARIABLE rc
                            OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(NOT rc EQUAL 0)
                message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
            endif()
            separate_arguments(flags UNIX_COMMAND "${flags}")
            list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-f(file|debug|macro)-prefix-map=.*)$")
            set(ORVALON_HARDENING_${kind} ${flags})
        endforeach()
    endif()
    add_compile_options(${ORVALON_HARDENING_CPPFLAGS}
                        "$<$<COMPILE_LANGUAGE:C>:${ORVALON_HARDENING_CFLAGS}>"
                        "$<$<COMPILE_LANGUAGE:CXX>:${ORVALON_HARDENING_CXXFLAGS}>")
    add_link_options(${ORVALON_HARDENING_LDFLAGS})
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
