# Builds a fuzz target with clang and runs it: -DSOURCE=fuzz dir,
# -DBINARY=build dir, -DVERSION=the project version, -DARGS=extra libFuzzer options ('|'-separated),
# -DFUZZER=target (vst_effect_fuzzer), -DCORPUS=kept corpus folder in SOURCE (corpus).
string(REPLACE "|" ";" ARGS "${ARGS}")
if(NOT FUZZER)
    set(FUZZER vst_effect_fuzzer)
endif()
if(NOT CORPUS)
    set(CORPUS corpus)
endif()
find_program(CLANGXX NAMES clang++-14 clang++ REQUIRED)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G Ninja -DCMAKE_CXX_COMPILER=${CLANGXX}
                        -DTAVELMORINE_VERSION=${VERSION}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring the fuzz target failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} -j2 --target ${FUZZER} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "building the fuzz target failed")
endif()
# New inputs go to a scratch corpus; the kept corpus in the tree is read only.
file(MAKE_DIRECTORY ${BINARY}/corpus)
execute_process(COMMAND ${BINARY}/${FUZZER} ${BINARY}/corpus ${SOURCE}/${CORPUS} ${ARGS}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the fuzzer found a fault (status ${status}); the reproducer is in the working directory")
endif()
