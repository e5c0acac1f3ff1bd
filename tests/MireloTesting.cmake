# Qt prints a warning without a private runtime folder of mode 0700.
set(MIRELO_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${MIRELO_TEST_RUNTIME_DIR})
file(CHMOD ${MIRELO_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# Tests that need no keyring must not wait for one: point the session bus at nothing.
set(MIRELO_TEST_ENVIRONMENT
    QT_QPA_PLATFORM=offscreen
    XDG_RUNTIME_DIR=${MIRELO_TEST_RUNTIME_DIR}
    DBUS_SESSION_BUS_ADDRESS=unix:path=${MIRELO_TEST_RUNTIME_DIR}/no-bus
    MIRELO_BIN_DIR=${CMAKE_BINARY_DIR}/bin
    MIRELO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data
)

# mirelo_add_qtest(NAME SOURCES ... [LIBS ...] [ENVIRONMENT ...] [COMMAND_PREFIX ...])
function(mirelo_add_qtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENVIRONMENT;COMMAND_PREFIX" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE mirelo_core Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    add_test(NAME ${name} COMMAND ${T_COMMAND_PREFIX} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${MIRELO_TEST_ENVIRONMENT};${T_ENVIRONMENT}")
endfunction()

# mirelo_xvfb(OUT SIZE): the command prefix that runs a test in an X server of its own, SIZE "1280x720".
# xvfb-run -a takes the first free display number from 99 on, and two tests starting at the same moment can
# both take it (the second server then fails to start): each test begins its search at a number of its own.
function(mirelo_xvfb out size)
    get_property(count GLOBAL PROPERTY MIRELO_XVFB_TESTS)
    if(NOT count)
        set(count 0)
    endif()
    math(EXPR count "${count} + 1")
    set_property(GLOBAL PROPERTY MIRELO_XVFB_TESTS ${count})
    math(EXPR first_display "100 + ${count} * 10")
    set(${out} xvfb-run -a -n ${first_display} -s "-screen 0 ${size}x24 -nolisten tcp" PARENT_SCOPE)
endfunction()

# mirelo_add_window_test(NAME SOURCES ... [LIBS ...] [DEPENDS ...] [TIMEOUT SECONDS] [LABELS ...]): a test of
# the program's real window with real GL, in an X server of its own, against the provider simulator and the
# demo media (DEPENDS adds other programs it starts, such as mirelo-portal).
function(mirelo_add_window_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;DEPENDS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 400)
    endif()
    mirelo_xvfb(xvfb 1280x720)
    mirelo_add_qtest(${name}
        SOURCES ${T_SOURCES}
        LIBS mirelo_ui mirelo_uiplugin mirelo_player_qmlplugin Qt6::Quick ${T_LIBS}
        ENVIRONMENT MIRELO_MEDIA_DIR=${MIRELO_MEDIA_DIR} QT_QPA_PLATFORM=xcb
        COMMAND_PREFIX ${xvfb})
    add_dependencies(${name} mirelo-demo-provider demo-media ${T_DEPENDS})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()
