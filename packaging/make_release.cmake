# Makes the release in BUILD_DIR, the same bytes from any clean build of one commit:
# NAME.zip, a copy of queldora.dll beside it, and SHA256SUMS for both.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DCONFIG=... -DNAME=... -P make_release.cmake
#
# The zip's files are installed afresh, given fixed permissions and one date, and packed in
# sorted order by Info-ZIP's zip without the extra fields that would hold the builder's user,
# group and access times. The date is SOURCE_DATE_EPOCH when set, else the last commit's time.

# The earliest date a zip can hold: 1980-01-01 00:00:00 UTC.
set(zip_epoch 315532800)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
    set(epoch_from "SOURCE_DATE_EPOCH")
else()
    # Only a commit of this very tree counts, not one of a repository it happens to sit in.
    find_program(git NAMES git)
    set(top "")
    if(git)
        execute_process(COMMAND ${git} -C ${SOURCE_DIR} rev-parse --show-toplevel
            OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    file(REAL_PATH "${SOURCE_DIR}" source_real)
    if(top)
        file(REAL_PATH "${top}" top)
    endif()
    if(top STREQUAL source_real)
        execute_process(COMMAND ${git} -C ${SOURCE_DIR} log -1 --format=%ct
            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(epoch_from "the last commit")
    else()
        set(epoch ${zip_epoch})
        set(epoch_from "1980, as ${SOURCE_DIR} is no git clone; SOURCE_DATE_EPOCH sets another")
    endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$" OR epoch LESS zip_epoch)
    message(FATAL_ERROR "the release date '${epoch}' from ${epoch_from} is not a count of seconds since 1980")
endif()

find_program(zip NAMES zip)
if(NOT zip)
    message(FATAL_ERROR "the release zip needs Info-ZIP's zip (Debian: apt-get install zip)")
endif()

set(stage ${BUILD_DIR}/package-stage)
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage}
    --config ${CONFIG} --component plugin
    OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "installing into ${stage} failed: ${status}")
endif()

# Sorted byte by byte, whatever the locale or the order the file system lists them in.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT files)
foreach(file IN LISTS files)
    if(file MATCHES "\\.(dll|exe)$")
        file(CHMOD ${stage}/${file} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
            GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
        file(CHMOD ${stage}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
endforeach()
execute_process(COMMAND touch -d @${epoch} ${files} WORKING_DIRECTORY ${stage} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "setting the files' dates failed: ${status}")
endif()

# zip writes local times (TZ=UTC makes them UTC) and would add to an existing archive;
# -X leaves out the user, group and extra times, -D the folder entries. ZIPOPT would add
# the caller's own options.
set(archive ${BUILD_DIR}/${NAME}.zip)
file(REMOVE ${archive})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ZIPOPT --unset=ZIP TZ=UTC
    ${zip} -q -X -D ${archive} ${files}
    WORKING_DIRECTORY ${stage} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "zip failed: ${status}")
endif()

# SHA256SUMS names the files as they sit beside it, for sha256sum -c.
configure_file(${stage}/queldora.dll ${BUILD_DIR}/queldora.dll COPYONLY)
set(sums "")
foreach(file ${NAME}.zip queldora.dll)
    file(SHA256 ${BUILD_DIR}/${file} hash)
    string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE ${BUILD_DIR}/SHA256SUMS "${sums}")
message(STATUS "${NAME}.zip, queldora.dll and SHA256SUMS in ${BUILD_DIR}; files dated ${epoch} (${epoch_from})")
