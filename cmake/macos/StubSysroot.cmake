# The root the macOS link searches (-syslibroot): Zig's libSystem stub, and a
# text stub for each framework in sdk/macos_frameworks/imported_symbols.txt
# with the framework's install name and exactly the listed symbols, for both
# processors of the universal bundle.
#
# tavelmorine_macos_stub_sysroot(LIST file ROOT dir LIBSYSTEM tbd)

function(tavelmorine_macos_stub_sysroot)
    cmake_parse_arguments(ARG "" "LIST;ROOT;LIBSYSTEM" "" ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_LIST})
    configure_file(${ARG_LIBSYSTEM} ${ARG_ROOT}/usr/lib/libSystem.tbd COPYONLY)

    file(STRINGS ${ARG_LIST} lines)
    set(library "")
    set(libraries "")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        elseif(line MATCHES "^library (/[^ ]+)$")
            set(library ${CMAKE_MATCH_1})
            list(APPEND libraries ${library})
            string(MAKE_C_IDENTIFIER "${library}" key)
            set(symbols_${key} "")
        elseif(line MATCHES "^[_A-Za-z][_A-Za-z0-9$]*$" AND library)
            list(APPEND symbols_${key} "${line}")
        else()
            message(FATAL_ERROR "${ARG_LIST}: cannot read '${line}'")
        endif()
    endforeach()

    foreach(library IN LISTS libraries)
        if(NOT library MATCHES "^/System/Library/Frameworks/([A-Za-z]+)\\.framework/Versions/A/([A-Za-z]+)$")
            continue()  # libSystem: Zig's stub
        endif()
        set(name ${CMAKE_MATCH_1})
        string(MAKE_C_IDENTIFIER "${library}" key)
        list(JOIN symbols_${key} ", " exported)
        # Version 1.0.0 is below every real framework's, so dyld accepts the
        # real library wherever the bundle is loaded.
        file(CONFIGURE OUTPUT ${ARG_ROOT}/System/Library/Frameworks/${name}.framework/${name}.tbd CONTENT
"--- !tapi-tbd
tbd-version: 4
targets: [ x86_64-macos, arm64-macos ]
install-name: '${library}'
current-version: 1.0.0
compatibility-version: 1.0.0
exports:
  - targets: [ x86_64-macos, arm64-macos ]
    symbols: [ ${exported} ]
...
")
    endforeach()
endfunction()
