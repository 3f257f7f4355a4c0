# The callback modules the tests and the fuzz targets load instead of the shipped one: each
# from its sources with the control only tests use (callbacks_test_control.cpp), a full one, a
# second full one, and variants that lack some callbacks. Included from the top folder when
# tests or fuzz targets are built.
set(test_control ${CMAKE_CURRENT_LIST_DIR}/callbacks_test_control.cpp)
queldora_callback_module(qvcb_test SOURCES ${test_control})
queldora_callback_module(qvcb_alt SOURCES ${test_control})
queldora_callback_module(qvcb_none SOURCES ${test_control}
    DEFINES QVCB_GETDATA=0 QVCB_SETDATA=0 QVCB_GETVER=0)
queldora_callback_module(qvcb_no_getdata SOURCES ${test_control} DEFINES QVCB_GETDATA=0)
queldora_callback_module(qvcb_no_setdata SOURCES ${test_control} DEFINES QVCB_SETDATA=0)
queldora_callback_module(qvcb_no_getver SOURCES ${test_control} DEFINES QVCB_GETVER=0)
set(QUELDORA_TEST_MODULES qvcb_test qvcb_alt qvcb_none qvcb_no_getdata qvcb_no_setdata
    qvcb_no_getver)

# Gives target each module's file name as NAME_FILE (QVCB_NONE_FILE, QUELDORA_PLUGIN_FILE, and
# the shipped QVCALLBACKS_FILE) and builds them first.
function(queldora_use_test_modules target)
    target_compile_definitions(${target} PRIVATE QUELDORA_PLUGIN_FILE="$<TARGET_FILE_NAME:queldora>"
        QVCALLBACKS_FILE="$<TARGET_FILE_NAME:qvcallbacks>")
    foreach(module IN LISTS QUELDORA_TEST_MODULES)
        string(TOUPPER ${module} upper)
        target_compile_definitions(${target} PRIVATE ${upper}_FILE="$<TARGET_FILE_NAME:${module}>")
    endforeach()
    add_dependencies(${target} queldora qvcallbacks ${QUELDORA_TEST_MODULES})
endfunction()
