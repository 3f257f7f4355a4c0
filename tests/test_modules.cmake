# The callback modules the tests and the fuzz targets load beside the shipped one: variants
# that lack some callbacks, and a second full one. Included from the top folder when tests
# or fuzz targets are built.
queldora_callback_module(qvcb_alt)
queldora_callback_module(qvcb_none DEFINES QVCB_GETDATA=0 QVCB_SETDATA=0 QVCB_GETVER=0)
queldora_callback_module(qvcb_no_getdata DEFINES QVCB_GETDATA=0)
queldora_callback_module(qvcb_no_setdata DEFINES QVCB_SETDATA=0)
queldora_callback_module(qvcb_no_getver DEFINES QVCB_GETVER=0)
set(QUELDORA_TEST_MODULES qvcallbacks qvcb_alt qvcb_none qvcb_no_getdata qvcb_no_setdata
    qvcb_no_getver)

# Gives target each module's file name as NAME_FILE (QVCB_NONE_FILE, QUELDORA_PLUGIN_FILE)
# and builds them first.
function(queldora_use_test_modules target)
    target_compile_definitions(${target} PRIVATE QUELDORA_PLUGIN_FILE="$<TARGET_FILE_NAME:queldora>")
    foreach(module IN LISTS QUELDORA_TEST_MODULES)
        string(TOUPPER ${module} upper)
        target_compile_definitions(${target} PRIVATE ${upper}_FILE="$<TARGET_FILE_NAME:${module}>")
    endforeach()
    add_dependencies(${target} queldora ${QUELDORA_TEST_MODULES})
endfunction()
