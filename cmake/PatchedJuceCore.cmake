# The framework's juce_core with the project's fixes (modules/patches/juce_core-*.patch) applied, used by every
# target in place of the system's copy: the module's source is compiled from the patched copy, and the patched
# copy comes first on every include path, so that no translation unit sees the system's headers (their inline
# functions differ from the patched ones). Included from the top-level list after find_package (JUCE) and
# before any target is made.

set(zan_patched_modules "${CMAKE_BINARY_DIR}/juce-patched")
file(GLOB zan_juce_core_patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/modules/patches/juce_core-*.patch")
list(SORT zan_juce_core_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zan_juce_core_patches})

# A new copy whenever a patch or the system's framework changes.
set(zan_patch_key "${JUCE_VERSION}")
foreach(patch_file IN LISTS zan_juce_core_patches)
    file(SHA256 "${patch_file}" patch_hash)
    string(APPEND zan_patch_key " ${patch_hash}")
endforeach()
string(SHA256 zan_patch_key "${zan_patch_key}")
set(zan_patch_stamp "${zan_patched_modules}/patched-${zan_patch_key}")

if(NOT EXISTS "${zan_patch_stamp}")
    find_program(ZAN_PATCH_PROGRAM patch REQUIRED)
    file(REMOVE_RECURSE "${zan_patched_modules}")
    file(COPY "${JUCE_MODULES_DIR}/juce_core" DESTINATION "${zan_patched_modules}")

    foreach(patch_file IN LISTS zan_juce_core_patches)
        execute_process(
            COMMAND "${ZAN_PATCH_PROGRAM}" -p1 --batch --forward --silent -i "${patch_file}"
            WORKING_DIRECTORY "${zan_patched_modules}"
            RESULT_VARIABLE patch_result
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)

        if(NOT patch_result EQUAL 0)
            file(REMOVE_RECURSE "${zan_patched_modules}")
            message(FATAL_ERROR "${patch_file} does not apply to ${JUCE_MODULES_DIR}/juce_core:\n${patch_output}")
        endif()
    endforeach()

    file(TOUCH "${zan_patch_stamp}")
endif()

include_directories(BEFORE "${zan_patched_modules}")

get_target_property(zan_juce_core_sources juce_core INTERFACE_SOURCES)
list(TRANSFORM zan_juce_core_sources REPLACE "^${JUCE_MODULES_DIR}/juce_core/" "${zan_patched_modules}/juce_core/")
set_target_properties(juce_core PROPERTIES INTERFACE_SOURCES "${zan_juce_core_sources}")
