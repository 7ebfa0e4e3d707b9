# Runs the step that makes the framework's patched modules, as configure runs it, on a small module of its own:
# a patch applies exactly or is refused with patch's reasons, and a copy is made again exactly when its inputs
# change.
#
# cmake -DSCRIPT=<cmake/ApplyJuceModulePatches.cmake> -DWORK=<scratch folder> -P ApplyJuceModulePatchesTest.cmake

set(system "${WORK}/system")
set(output "${WORK}/output")
set(patches "${WORK}/patches")
set(copy "${output}/juce_tiny/modules/juce_tiny")
set(lines_file "juce_tiny/text/lines.txt")
string(TIMESTAMP test_start "%s" UTC)

function(check condition_text)
    if(NOT (${ARGN}))
        message(FATAL_ERROR "${condition_text}")
    endif()
endfunction()

# The system's module: a header and twenty numbered lines, EXTRA_LINES lines put in before them and line 8
# replaced by LINE_8 when given. Its files are dated 2001, as a package's files keep old dates.
function(make_system_module)
    cmake_parse_arguments(ARG "" "EXTRA_LINES;LINE_8;HEADER" "" ${ARGN})
    file(REMOVE_RECURSE "${system}")
    file(WRITE "${system}/juce_tiny/juce_tiny.h" "${ARG_HEADER}\n")
    set(text "")
    if(ARG_EXTRA_LINES)
        foreach(line RANGE 1 ${ARG_EXTRA_LINES})
            string(APPEND text "extra ${line}\n")
        endforeach()
    endif()
    foreach(line RANGE 1 20)
        if(line EQUAL 8 AND ARG_LINE_8)
            string(APPEND text "${ARG_LINE_8}\n")
        else()
            string(APPEND text "line ${line}\n")
        endif()
    endforeach()
    file(WRITE "${system}/${lines_file}" "${text}")
    execute_process(COMMAND touch -d @1000000000 "${system}/juce_tiny/juce_tiny.h" "${system}/${lines_file}"
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Runs the step with the given patches; sets result and log in the caller.
macro(apply_patches)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" "-DMODULES_DIR=${system}" "-DPATCHES=${ARGN}" "-DOUTPUT=${output}" -P "${SCRIPT}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE log
        ERROR_VARIABLE log)
endmacro()

# The reason is looked for in the log with its line breaks and indents read as single spaces, since CMake wraps
# a message's prose.
function(expect_refusal reason_pattern)
    apply_patches(${ARGN})
    string(REGEX REPLACE "[ \n]+" " " flat_log "${log}")
    check("${ARGN} was not refused:\n${log}" NOT result EQUAL 0)
    check("the refusal of ${ARGN} does not say \"${reason_pattern}\":\n${log}" flat_log MATCHES "${reason_pattern}")
    check("a refused patch left a copy on the include path" NOT EXISTS "${copy}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(WRITE "${patches}/juce_tiny-ten.patch" [[
A topic line, as the project's patches begin with a description.

--- a/juce_tiny/text/lines.txt
+++ b/juce_tiny/text/lines.txt
@@ -7,7 +7,7 @@
 line 7
 line 8
 line 9
-line 10
+line ten
 line 11
 line 12
 line 13
]])
set(ten_patch "${patches}/juce_tiny-ten.patch")

# Applied exactly: the copy holds the change, and every file of it is dated now, so that objects built from an
# earlier copy are rebuilt.
make_system_module(HEADER "first")
apply_patches("${ten_patch}")
check("an exact patch was refused:\n${log}" result EQUAL 0)
file(READ "${copy}/text/lines.txt" lines)
check("the copy does not hold the patch's change" lines MATCHES "\nline 9\nline ten\nline 11\n")
file(TIMESTAMP "${copy}/juce_tiny.h" header_date "%s" UTC)
check("the copy keeps the system's old dates" header_date GREATER_EQUAL test_start)

# The same inputs keep the copy; a changed file of the system's module, under the same names, makes a new one.
file(WRITE "${copy}/marker" "")
apply_patches("${ten_patch}")
check("the copy was made again from the same inputs" result EQUAL 0 AND EXISTS "${copy}/marker")
make_system_module(HEADER "second")
apply_patches("${ten_patch}")
file(READ "${copy}/juce_tiny.h" header)
check("a changed source left the old copy" result EQUAL 0 AND NOT EXISTS "${copy}/marker" AND header STREQUAL
    "second\n")

# Refused, and the copy made before goes: a hunk that would apply at an offset or with fuzz, and patches that
# are not a module's own.
make_system_module(EXTRA_LINES 3)
expect_refusal("offset 3 lines" "${ten_patch}")

make_system_module(LINE_8 "line eight")
expect_refusal("Hunk #1 FAILED.*lines\\.txt\\.rej: .* \\+line ten " "${ten_patch}")
check("the rejected hunk's file was not kept" EXISTS "${output}/staging/${lines_file}.rej")

make_system_module()
file(WRITE "${patches}/juce_tiny-elsewhere.patch" [[
--- /dev/null
+++ b/juce_other/added.h
@@ -0,0 +1 @@
+added
]])
expect_refusal("patching file juce_other/added\\.h" "${patches}/juce_tiny-elsewhere.patch")

file(COPY_FILE "${ten_patch}" "${patches}/tiny.patch")
expect_refusal("named <module>-<topic>\\.patch" "${patches}/tiny.patch")
file(COPY_FILE "${ten_patch}" "${patches}/juce_absent-ten.patch")
expect_refusal("holds no module juce_absent" "${patches}/juce_absent-ten.patch")

# A module no longer patched loses its copy, which would otherwise still come first on the include path.
apply_patches("${ten_patch}")
check("the exact patch was refused after the refusals:\n${log}" result EQUAL 0 AND EXISTS "${copy}")
apply_patches()
check("an unpatched module kept its copy" result EQUAL 0 AND NOT EXISTS "${copy}")
