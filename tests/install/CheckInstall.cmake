# Installs BUILD into WORK/installed, moves that to WORK/moved, and checks that the moved host
# loads the module, speaks German from the moved catalogues, fills a demo folder from the moved
# content, and shows the dialog; and that the moved mdb tool finds its query helper.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/installed
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
file(RENAME ${WORK}/installed ${WORK}/moved)
set(bin ${WORK}/moved/${BINDIR})
set(data ${WORK}/user)

# run(PATTERN COMMAND ...): runs the command, which must succeed and print what PATTERN matches.
function(run pattern)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
    endif()
    if(NOT output MATCHES "${pattern}")
        message(FATAL_ERROR "${ARGN} did not print ${pattern}:\n${output}")
    endif()
endfunction()

run("name: FIXTURE MANAGER\ngroup: [0-9]+\nicon: yes" ${bin}/quintel-host --data ${data} --identify)
run("Die Sprache: en oder de." ${bin}/quintel-host --lang de --help)
foreach(file "scripts/FIXTURE calibrate.qsp" help/EN/quinmeas.chm help/DE/quinmeas.chm users.ini machine.mdb.xml)
    if(NOT EXISTS "${data}/${file}")
        message(FATAL_ERROR "the demo folder lacks ${file}")
    endif()
endforeach()
run("wrote" ${bin}/quintel-host --data ${data} --screenshot ${WORK}/dialog.png)
if(NOT EXISTS ${WORK}/dialog.png)
    message(FATAL_ERROR "the screenshot was not written")
endif()
run("\t[^\n]+\n" ${bin}/mdb query ${data}/machine.mdb.xml "$qdoc//mdb:Element[mdb:type='fixture']")
file(REMOVE_RECURSE ${WORK})
