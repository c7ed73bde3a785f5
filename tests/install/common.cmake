# Shared by the install and package checks.

# The files an installation holds, below its prefix.
set(INSTALLED_FILES
    bin/quorva bin/quorva-admin bin/quorva-sample share/quorva/ProExpert_Plate.xlsx share/quorva/ExpertMsg_Plate.xlsx
    share/applications/quorva.desktop share/icons/hicolor/scalable/apps/quorva.svg)

function(expect_contains text what)
    string(FIND "${text}" "${what}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "expected \"${what}\" in:\n${text}")
    endif()
endfunction()
