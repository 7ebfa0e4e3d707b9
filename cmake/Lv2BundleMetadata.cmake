# Completes the LV2 bundle that the framework's generator wrote: run after the generator, on every link.
#   - writes metadata.ttl (plug-in class and what else the generator leaves out) and names it in
#     manifest.ttl, which the format allows;
#   - marks every port of the side-chain bus lv2:isSideChain in dsp.ttl. Ports are blank nodes there, so no
#     other file can describe them: the generated description itself is edited.
# The generator rewrites its files on every link, but the step is safe to run twice on the same files.
#
# cmake -DBUNDLE=dir -DURI=uri -DTEMPLATE=metadata.ttl.in -DSIDECHAIN_BUS=name -P Lv2BundleMetadata.cmake

foreach(argument BUNDLE URI TEMPLATE SIDECHAIN_BUS)
    if(NOT DEFINED ${argument})
        message(FATAL_ERROR "Lv2BundleMetadata: ${argument} is not set")
    endif()
endforeach()

set(manifest "${BUNDLE}/manifest.ttl")
set(dsp "${BUNDLE}/dsp.ttl")
foreach(file "${manifest}" "${dsp}")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "Lv2BundleMetadata: ${file} is missing; the framework's generator did not run")
    endif()
endforeach()

configure_file("${TEMPLATE}" "${BUNDLE}/metadata.ttl" @ONLY)

# Full IRIs: the statement must not depend on the prefixes the generator declares.
set(see_also "\n<${URI}>\n\t<http://www.w3.org/2000/01/rdf-schema#seeAlso> <metadata.ttl> .\n")
file(READ "${manifest}" text)
string(FIND "${text}" "${see_also}" found)
if(found EQUAL -1)
    file(APPEND "${manifest}" "${see_also}")
endif()

file(READ "${dsp}" text)
string(REGEX MATCH "plug:([A-Za-z0-9_]+)\n\ta pg:InputGroup ;\n\tlv2:name \"${SIDECHAIN_BUS}\" ;" group "${text}")
if(NOT group)
    message(FATAL_ERROR "Lv2BundleMetadata: ${dsp} has no input group named \"${SIDECHAIN_BUS}\"")
endif()
set(group "${CMAKE_MATCH_1}")

set(member "\t\tpg:group plug:${group} ;\n")
set(marked "${member}\t\tlv2:portProperty lv2:isSideChain ;\n")
string(REPLACE "${marked}" "${member}" text "${text}")
string(REGEX MATCHALL "\t\tpg:group plug:${group} ;\n" ports "${text}")
list(LENGTH ports count)
if(count EQUAL 0)
    message(FATAL_ERROR "Lv2BundleMetadata: ${dsp} has no port in the group ${group}")
endif()
string(REPLACE "${member}" "${marked}" text "${text}")
file(WRITE "${dsp}" "${text}")
