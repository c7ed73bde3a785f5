# cmake -DBUILD_DIR=<build> -DWORK=<scratch folder> -P check_install.cmake
# Installs the build into a scratch root with DESTDIR, then runs the installed
# program's --check-install with a scratch home: the data must go to the
# user's data folder and the templates must come from the installed share
# folder. The build folder's own program must keep everything beside itself.

include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

function(fail)
    message(FATAL_ERROR ${ARGN})
endfunction()

# run_check(<program> <data home> <expected exit code> <out var>)
function(run_check program datahome expected out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env --unset=QUORVA_TEMPLATE_DIR QT_QPA_PLATFORM=offscreen HOME=${WORK}/home
                XDG_DATA_HOME=${datahome} ${program} --check-install
        RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT rc EQUAL expected)
        fail("${program} --check-install exited ${rc}, expected ${expected}:\n${output}${errors}")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(root ${WORK}/root)
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${root} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                        --component quorva RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    fail("cmake --install failed: ${rc}")
endif()

# The installed files; the template builder is a build tool and stays out.
foreach(f IN LISTS INSTALLED_FILES)
    if(NOT EXISTS ${root}/usr/${f})
        fail("not installed: /usr/${f}")
    endif()
endforeach()
if(EXISTS ${root}/usr/bin/quorva-templates)
    fail("quorva-templates is not needed at run time and must not be installed")
endif()
file(READ ${root}/usr/share/applications/quorva.desktop desktop)
foreach(line "Name=Quorva" "Name[zh_CN]=评标专家库管理系统" "Exec=quorva" "Icon=quorva" "Categories=Office;")
    expect_contains("${desktop}" "${line}\n")
endforeach()

# Installed: the data folder is created in the user's data home, empty; the
# templates are the installed ones.
set(data ${WORK}/home/data/Quorva/Quorva)
run_check(${root}/usr/bin/quorva ${WORK}/home/data 0 output)
expect_contains("${output}" "ok (installed; data ${data}; templates ${root}/usr/share/quorva)")
if(NOT IS_DIRECTORY ${data})
    fail("the data folder ${data} was not created")
endif()
file(GLOB left ${data}/*)
if(left)
    fail("the check left files in the data folder: ${left}")
endif()

# A data home that cannot hold a folder is reported, not ignored.
file(WRITE ${WORK}/home/blocked "")
run_check(${root}/usr/bin/quorva ${WORK}/home/blocked 1 output)
expect_contains("${output}" "FAILED: cannot create the data folder")

# A template missing from the share folder is named.
file(REMOVE ${root}/usr/share/quorva/ExpertMsg_Plate.xlsx)
run_check(${root}/usr/bin/quorva ${WORK}/home/data 1 output)
expect_contains("${output}" "FAILED: missing template ExpertMsg_Plate.xlsx (installed;")

# The build folder's program works beside itself as before.
run_check(${BUILD_DIR}/bin/quorva ${WORK}/home/data 0 output)
expect_contains("${output}" "ok (build folder; data ${BUILD_DIR}/bin; templates ${BUILD_DIR}/bin)")
file(REMOVE_RECURSE ${WORK})
