# Makes the patched copies of the framework's modules that the build compiles in place of the system's.
#
# cmake -DMODULES_DIR=<the system's modules folder> -DPATCHES=<patch files> -DOUTPUT=<folder>
#       -P ApplyJuceModulePatches.cmake
#
# A patch file is named <module>-<topic>.patch and is applied with -p1 from the folder that holds the module,
# so that its paths read a/<module>/... and b/<module>/... . OUTPUT/<set>/modules/<module> is then a copy of
# MODULES_DIR/<module> with that module's patches applied in the order of their names, where <set> names the
# patched modules, joined by '+'. OUTPUT holds nothing else.
#
# OUTPUT/<set>/modules goes first on every include path. Its name changes with the set of patched modules, and
# with it every compiler command: when a module becomes patched, its copy shadows the system's headers, which
# neither the build tool nor a compiler cache would notice in a unit that read them before under an unchanged
# command. A copy left over from an earlier set would shadow the system's module, so it goes.
#
# A patch must apply exactly: no fuzz, no offset, no file outside its module. Anything else stops with the
# output of patch and the content of the rejected hunks, whose .rej files stay in OUTPUT/staging until the
# next run.
#
# A copy is made again only when its key changes: the names and contents of every file of the system's module,
# the patches and this script. A framework update that keeps its version number but changes a source thus
# gives a new copy, and every file of a new copy is dated now, so that the build recompiles what reads it.

cmake_minimum_required(VERSION 3.22)

foreach(argument MODULES_DIR OUTPUT)
    if(NOT DEFINED ${argument})
        message(FATAL_ERROR "ApplyJuceModulePatches: ${argument} is not set")
    endif()
endforeach()

set(modules)
foreach(patch_file IN LISTS PATCHES)
    get_filename_component(patch_name "${patch_file}" NAME)
    if(NOT patch_name MATCHES "^([A-Za-z0-9_]+)-[^/]+\\.patch$")
        message(FATAL_ERROR "${patch_file}: a framework patch is named <module>-<topic>.patch")
    endif()
    set(module "${CMAKE_MATCH_1}")
    if(NOT EXISTS "${MODULES_DIR}/${module}/${module}.h")
        message(FATAL_ERROR "${patch_file}: ${MODULES_DIR} holds no module ${module}")
    endif()
    list(APPEND modules "${module}")
    list(APPEND patches_of_${module} "${patch_file}")
endforeach()
list(REMOVE_DUPLICATES modules)
list(SORT modules)

string(JOIN "+" set_name ${modules})
set(set_folder "${OUTPUT}/${set_name}")
set(copies "${set_folder}/modules")
set(staging "${OUTPUT}/staging")

# Removes every entry of the folder but the ones named.
function(keep_only folder)
    file(GLOB entries LIST_DIRECTORIES true RELATIVE "${folder}" "${folder}/*")
    foreach(entry IN LISTS entries)
        if(NOT entry IN_LIST ARGN)
            file(REMOVE_RECURSE "${folder}/${entry}")
        endif()
    endforeach()
endfunction()

# Whatever does not belong to this patch set goes: other sets, copies of modules no longer patched, their
# keys, a staging folder left by a patch that did not apply.
file(MAKE_DIRECTORY "${OUTPUT}")
keep_only("${OUTPUT}" ${set_name})
if(modules)
    file(MAKE_DIRECTORY "${copies}")
    keep_only("${copies}" ${modules})
    set(key_names ${modules})
    list(TRANSFORM key_names APPEND ".key")
    keep_only("${set_folder}" modules ${key_names})
endif()

file(SHA256 "${CMAKE_CURRENT_LIST_FILE}" script_hash)

foreach(module IN LISTS modules)
    list(SORT patches_of_${module})

    file(GLOB_RECURSE module_files LIST_DIRECTORIES false RELATIVE "${MODULES_DIR}" "${MODULES_DIR}/${module}/*")
    list(SORT module_files)
    set(key_text "script ${script_hash}")
    foreach(module_file IN LISTS module_files)
        file(SHA256 "${MODULES_DIR}/${module_file}" file_hash)
        string(APPEND key_text "\nfile ${module_file} ${file_hash}")
    endforeach()
    foreach(patch_file IN LISTS patches_of_${module})
        get_filename_component(patch_name "${patch_file}" NAME)
        file(SHA256 "${patch_file}" file_hash)
        string(APPEND key_text "\npatch ${patch_name} ${file_hash}")
    endforeach()
    string(SHA256 key "${key_text}")

    set(key_file "${set_folder}/${module}.key")
    if(EXISTS "${key_file}" AND IS_DIRECTORY "${copies}/${module}")
        file(READ "${key_file}" old_key)
        if(old_key STREQUAL key)
            continue()
        endif()
    endif()

    find_program(ZAN_PATCH_PROGRAM patch)
    if(NOT ZAN_PATCH_PROGRAM)
        message(FATAL_ERROR "the framework's modules are patched with GNU patch, which was not found")
    endif()

    file(REMOVE_RECURSE "${copies}/${module}" "${key_file}" "${staging}")
    file(COPY "${MODULES_DIR}/${module}" DESTINATION "${staging}")
    # A copy keeps the system's dates, which can be older than objects built from an earlier copy.
    file(GLOB_RECURSE copied_files LIST_DIRECTORIES false "${staging}/*")
    file(TOUCH_NOCREATE ${copied_files})

    foreach(patch_file IN LISTS patches_of_${module})
        execute_process(
            COMMAND "${ZAN_PATCH_PROGRAM}" -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch
                --quoting-style=literal -i "${patch_file}"
            WORKING_DIRECTORY "${staging}"
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)

        # Applied exactly, patch names each file it patched and says nothing else.
        string(REGEX REPLACE "(^|\n)patching file ${module}/[^\n]+" "" unexpected_output "${patch_output}")
        string(STRIP "${unexpected_output}" unexpected_output)
        if(NOT patch_result EQUAL 0 OR NOT unexpected_output STREQUAL "" OR patch_output STREQUAL "")
            set(rejects_text "")
            file(GLOB_RECURSE rejects LIST_DIRECTORIES false "${staging}/*.rej")
            foreach(reject IN LISTS rejects)
                file(READ "${reject}" reject_content)
                string(APPEND rejects_text "\n${reject}:\n${reject_content}")
            endforeach()
            # Indented lines are shown as they are, not wrapped as prose.
            string(REPLACE "\n" "\n    " shown_text "\n${patch_output}${rejects_text}")
            message(FATAL_ERROR
                "${patch_file} does not apply exactly to ${MODULES_DIR}/${module} "
                "(no fuzz, no offset, only files of ${module}):${shown_text}")
        endif()
    endforeach()

    file(RENAME "${staging}/${module}" "${copies}/${module}")
    file(REMOVE_RECURSE "${staging}")
    file(WRITE "${key_file}" "${key}")
    message(STATUS "Framework module ${module}: patched copy made in ${copies}")
endforeach()
