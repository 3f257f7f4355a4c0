# Makes the release with the "package" target and checks the zip's contents and SHA256SUMS.
# cmake -DBUILD_DIR=... -DZIP_NAME=... -DEMULATOR=... -P check_package.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target package
    RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "building the package target failed: ${status}")
endif()

set(zip ${BUILD_DIR}/${ZIP_NAME})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
string(REPLACE "\n" ";" entries "${listing}")
list(REMOVE_ITEM entries "" "tools/")
list(SORT entries)
set(expected LICENSE.txt README.txt queldora.dll tools/qvcallbacks.dll tools/qvhost.exe)
if(NOT entries STREQUAL expected)
    message(FATAL_ERROR "${ZIP_NAME} holds '${entries}', not '${expected}'")
endif()

# Unpacked into a folder whose name has characters that the ANSI code page (1252 under Wine
# in the C.UTF-8 locale, in which Wine reads the Unix names as UTF-8) lacks: "āΩ-zip".
set(unpacked "${BUILD_DIR}/package-check/āΩ-zip")
file(REMOVE_RECURSE ${BUILD_DIR}/package-check)
file(MAKE_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${unpacked} RESULT_VARIABLE status)
foreach(file queldora.dll qvhost.exe qvcallbacks.dll)
    set(packed ${unpacked}/${file})
    if(NOT file STREQUAL "queldora.dll")
        set(packed ${unpacked}/tools/${file})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${packed} ${BUILD_DIR}/bin/${file}
        RESULT_VARIABLE different)
    if(different)
        message(FATAL_ERROR "${file} in the zip is not the one built")
    endif()
endforeach()

# The stand-in host works as unpacked, there: it finds the plugin one folder up and its
# callback module beside it, and the plugin gets that module by the name qvhost hands it.
function(run_unpacked_qvhost)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${EMULATOR}
        ${unpacked}/tools/qvhost.exe ${ARGN} WORKING_DIRECTORY ${unpacked}/tools
        RESULT_VARIABLE status OUTPUT_VARIABLE lines ERROR_VARIABLE errors)
    set(status "${status}" PARENT_SCOPE)
    set(lines "${lines}" PARENT_SCOPE)
    set(errors "${errors}" PARENT_SCOPE)
endfunction()
run_unpacked_qvhost(help)
if(NOT status EQUAL 0 OR NOT lines MATCHES "qv_function=un20")
    message(FATAL_ERROR "tools/qvhost.exe help from the unpacked zip failed (${status}): ${errors}")
endif()
run_unpacked_qvhost(un20 "My%20Song.mp3")
if(NOT status EQUAL 0 OR NOT lines STREQUAL "result=My Song.mp3\n")
    message(FATAL_ERROR "tools/qvhost.exe un20 My%20Song.mp3 from the unpacked zip gave "
        "'${lines}' (${status}), not 'result=My Song.mp3': ${errors}")
endif()
# A name the code page lacks is refused with the reason, not sent as its look-alike "a%41".
run_unpacked_qvhost(un20 "ā%41")
if(NOT status EQUAL 1 OR NOT lines STREQUAL ""
        OR NOT errors MATCHES "not passed to un20: .*ANSI code page \\(1252\\) lacks")
    message(FATAL_ERROR "tools/qvhost.exe un20 ā%41 from the unpacked zip gave '${lines}' "
        "(${status}), not a refusal with the reason: ${errors}")
endif()

file(READ ${unpacked}/README.txt readme)
foreach(needed "Installing" "queldora.dll" "un20" "tools\\qvhost.exe" "Troubleshooting"
        "DebugView" "QUELDORA_DECODE_PATH" "is not a valid integer value")
    string(FIND "${readme}" "${needed}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "README.txt lacks '${needed}'")
    endif()
endforeach()
# Windows line ends (file(READ) drops CRs as text, so look at the bytes).
file(READ ${unpacked}/README.txt readme_bytes HEX)
string(FIND "${readme_bytes}" "6c617465720d0a3d3d" at)  # "later\r\n=="
if(at EQUAL -1)
    message(FATAL_ERROR "README.txt lacks Windows line ends")
endif()
file(READ ${unpacked}/LICENSE.txt licence_bytes HEX)
string(FIND "${licence_bytes}" "4d4954204c6963656e73650d0a" at)  # "MIT License\r\n"
if(NOT at EQUAL 0)
    message(FATAL_ERROR "LICENSE.txt is not the MIT licence with Windows line ends")
endif()

# SHA256SUMS: one line per release file as sha256sum writes it, hashes of the zip and of
# the queldora.dll that was built.
file(STRINGS ${BUILD_DIR}/SHA256SUMS sums)
file(SHA256 ${zip} zip_hash)
file(SHA256 ${BUILD_DIR}/bin/queldora.dll dll_hash)
set(expected_sums "${zip_hash}  ${ZIP_NAME}" "${dll_hash}  queldora.dll")
if(NOT sums STREQUAL expected_sums)
    message(FATAL_ERROR "SHA256SUMS reads '${sums}', not '${expected_sums}'")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILD_DIR}/queldora.dll ${BUILD_DIR}/bin/queldora.dll
    RESULT_VARIABLE different)
if(different)
    message(FATAL_ERROR "the queldora.dll beside SHA256SUMS is not the one built")
endif()
message(STATUS "ok: ${ZIP_NAME} holds ${entries}; SHA256SUMS covers it and queldora.dll")
