# cmake -DZIG=... -DOBJCOPY=... -DTARGET=... -DKEEP_COMPACT_UNWIND=ON|OFF -DWORK_DIR=... -DOUTPUT_DIR=...
#       -P build_cxx_runtime.cmake
# Has Zig build its libc++ and libc++abi for TARGET in a cache of our own,
# then copies the two archives to OUTPUT_DIR, without compact unwind unless
# KEEP_COMPACT_UNWIND.
set(cache ${WORK_DIR}/zig-cache)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${cache})
file(WRITE ${WORK_DIR}/probe.cpp "int probe() { return 0; }\n")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ZIG_GLOBAL_CACHE_DIR=${cache} ZIG_LOCAL_CACHE_DIR=${cache}
            ${ZIG} c++ -target ${TARGET} -O2 -shared ${WORK_DIR}/probe.cpp -o ${WORK_DIR}/probe.dylib
    WORKING_DIRECTORY ${WORK_DIR}
    COMMAND_ERROR_IS_FATAL ANY)
foreach(library libc++ libc++abi)
    file(GLOB_RECURSE found ${cache}/${library}.a)
    list(LENGTH found count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "expected one ${library}.a in ${cache}, found ${count}")
    endif()
    if(KEEP_COMPACT_UNWIND)
        file(COPY_FILE ${found} ${OUTPUT_DIR}/${library}.a)
    else()
        execute_process(COMMAND ${OBJCOPY} --remove-section=__LD,__compact_unwind ${found} ${OUTPUT_DIR}/${library}.a
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
