# The framework's modules with the project's fixes: every modules/patches/<module>-<topic>.patch makes the build
# use a patched copy of that module (cmake/ApplyJuceModulePatches.cmake makes it) in place of the system's. The
# module's sources are compiled from the copy: the module library's, the plug-in format wrappers' and the LV2
# description generator's. The folder of copies comes first on every include path, so that no translation unit
# sees the system's headers of a patched module (their inline functions differ from the patched ones). Modules
# without patches stay the system's. Included from the top-level list after find_package (JUCE) and before any
# target is made.

set(ZAN_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")
set(zan_apply_patches "${CMAKE_CURRENT_LIST_DIR}/ApplyJuceModulePatches.cmake")

file(GLOB zan_juce_patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/modules/patches/*.patch")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zan_juce_patches} "${zan_apply_patches}")

execute_process(
    COMMAND "${CMAKE_COMMAND}"
        "-DMODULES_DIR=${JUCE_MODULES_DIR}"
        "-DPATCHES=${zan_juce_patches}"
        "-DOUTPUT=${ZAN_PATCHED_JUCE_DIR}"
        -P "${zan_apply_patches}"
    RESULT_VARIABLE zan_apply_result)
if(NOT zan_apply_result EQUAL 0)
    message(FATAL_ERROR "the framework's patched modules were not made; the reason is above")
endif()

# One folder of copies, named after the set of patched modules, which it holds exactly; none without patches.
file(GLOB ZAN_PATCHED_JUCE_MODULES_DIR LIST_DIRECTORIES true "${ZAN_PATCHED_JUCE_DIR}/*/modules")
set(ZAN_PATCHED_JUCE_MODULES)
if(ZAN_PATCHED_JUCE_MODULES_DIR)
    file(GLOB ZAN_PATCHED_JUCE_MODULES LIST_DIRECTORIES true RELATIVE "${ZAN_PATCHED_JUCE_MODULES_DIR}"
        "${ZAN_PATCHED_JUCE_MODULES_DIR}/*")
    include_directories(BEFORE "${ZAN_PATCHED_JUCE_MODULES_DIR}")
endif()

# find_package (JUCE) made the framework's targets in this folder: the modules, the plug-in format wrappers
# (juce_audio_plugin_client_<format>, which juce_add_plugin compiles into each format target), the wrappers'
# shared utilities and the SDK header sets. Every file and folder of a patched module that they name is moved
# to the copy. The module's own path moves too: juce_add_plugin builds the LV2 description generator from the
# source under it.
get_directory_property(zan_juce_targets BUILDSYSTEM_TARGETS)
foreach(module IN LISTS ZAN_PATCHED_JUCE_MODULES)
    foreach(target IN LISTS zan_juce_targets)
        foreach(property INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_DIRECTORIES
                         INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS)
            get_target_property(value ${target} ${property})
            if(value)
                string(REPLACE "${JUCE_MODULES_DIR}/${module}/" "${ZAN_PATCHED_JUCE_MODULES_DIR}/${module}/"
                    value "${value}")
                set_target_properties(${target} PROPERTIES ${property} "${value}")
            endif()
        endforeach()
    endforeach()
    set_target_properties(${module} PROPERTIES INTERFACE_JUCE_MODULE_PATH "${ZAN_PATCHED_JUCE_MODULES_DIR}")
endforeach()
