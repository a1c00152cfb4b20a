# tavelmorine_check_licence(FILE path LICENCE spdx-id VENDOR name)
# The licence text shipped in every archive must be the one the plug-in
# descriptions declare (product.json's "licence"), held by the vendor that
# the plug-ins name. Stops the configure step otherwise.
function(tavelmorine_check_licence)
    cmake_parse_arguments(ARG "" "FILE;LICENCE;VENDOR" "" ${ARGN})
    file(STRINGS ${ARG_FILE} _lines LIMIT_COUNT 1)
    if(NOT _lines STREQUAL "${ARG_LICENCE} License")
        message(FATAL_ERROR "${ARG_FILE}: the first line '${_lines}' must be '${ARG_LICENCE} License', "
                            "the licence the plug-ins declare")
    endif()
    file(STRINGS ${ARG_FILE} _copyright REGEX "^Copyright ")
    if(NOT _copyright MATCHES "^Copyright \\(c\\) [0-9][0-9][0-9][0-9] ${ARG_VENDOR}$")
        message(FATAL_ERROR "${ARG_FILE}: the copyright line '${_copyright}' must name the vendor, ${ARG_VENDOR}")
    endif()
endfunction()
