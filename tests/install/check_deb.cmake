# cmake -DBUILD_DIR=<build> -DWORK=<scratch folder> -P check_deb.cmake
# Packs the built binaries with cpack -G DEB and reads the package back with
# dpkg-deb: its control fields and the files it installs.

include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND cpack -G DEB -B ${WORK} --config ${BUILD_DIR}/CPackConfig.cmake WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack failed (${rc}):\n${out}${err}")
endif()
file(GLOB debs ${WORK}/quorva_*.deb)
list(LENGTH debs n)
if(NOT n EQUAL 1)
    message(FATAL_ERROR "expected one quorva_*.deb in ${WORK}, found: ${debs}")
endif()

execute_process(COMMAND dpkg-deb --info ${debs} RESULT_VARIABLE rc OUTPUT_VARIABLE info)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --info cannot read ${debs}")
endif()
foreach(field "Package: quorva" "Maintainer: " "Description: " "Depends: ")
    expect_contains("${info}" "${field}")
endforeach()
# Found by dpkg-shlibdeps or listed: the libraries and the run-time data.
foreach(dep libqt6widgets6 libqt6charts6 libsqlcipher0 libpq5 fonts-noto-cjk qt6-translations-l10n)
    expect_contains("${info}" "${dep}")
endforeach()

execute_process(COMMAND dpkg-deb --contents ${debs} RESULT_VARIABLE rc OUTPUT_VARIABLE contents)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --contents cannot read ${debs}")
endif()
foreach(f IN LISTS INSTALLED_FILES)
    expect_contains("${contents}" " ./usr/${f}\n")
endforeach()
file(REMOVE_RECURSE ${WORK})
