# Reads product.json, the one description of the effect, and turns it into
# what the build needs: CMake variables (TAVELMORINE_*), the header
# effect_info.h that the effects, the hosts and the tests include, and the
# export lists. Every other file that names the product gets it from here.
#
# tavelmorine_read_product(VERSION major.minor.patch OUTPUT_DIR dir [DESCRIPTION file])
#   The version is the project's own; nothing in product.json repeats it.
#   Stops the configuration when the description cannot be built as it is.
#   DESCRIPTION reads another file in place of product.json (the tests).

set(TAVELMORINE_PRODUCT_DIR ${CMAKE_CURRENT_LIST_DIR})

function(_tavelmorine_fail what)
    message(FATAL_ERROR "${_tavelmorine_description_name}: ${what}")
endfunction()

# A JSON value or the configuration stops with its path.
function(_tavelmorine_json out json)
    string(JSON value ERROR_VARIABLE error GET "${json}" ${ARGN})
    if(error)
        string(REPLACE ";" "." path "${ARGN}")
        _tavelmorine_fail("${path}: ${error}")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A four-character code as a 32-bit big-endian integer literal; hosts show
# these codes as text, so each character is printable ASCII.
function(_tavelmorine_four_char_code out text what)
    string(LENGTH "${text}" length)
    if(NOT length EQUAL 4 OR NOT text MATCHES "^[ -~]+$")
        _tavelmorine_fail("${what} '${text}' must be four printable ASCII characters")
    endif()
    string(HEX "${text}" hex)
    string(TOUPPER "${hex}" hex)
    set(${out} "0x${hex}" PARENT_SCOPE)
endfunction()

# A C++ float literal from a JSON number.
function(_tavelmorine_float_literal out number what)
    if(NOT number MATCHES "^-?[0-9]+(\\.[0-9]+)?$")
        _tavelmorine_fail("${what} '${number}' must be a plain decimal number")
    endif()
    if(NOT number MATCHES "\\.")
        string(APPEND number ".0")
    endif()
    set(${out} "${number}f" PARENT_SCOPE)
endfunction()

# A C++ string literal; the texts go to hosts as they are, so quotes and
# backslashes are refused rather than escaped.
function(_tavelmorine_text out text what)
    if(text MATCHES "[\"\\\\]" OR NOT text MATCHES "^[ -~]*$")
        _tavelmorine_fail("${what} '${text}' must be printable ASCII without quotes or backslashes")
    endif()
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(_tavelmorine_string_list out json what)
    _tavelmorine_json(list "${json}" ${ARGN})
    string(JSON count LENGTH "${list}")
    if(count EQUAL 0)
        _tavelmorine_fail("${what}: at least one")
    endif()
    set(items "")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON item GET "${list}" ${i})
        _tavelmorine_text(literal "${item}" "${what}")
        list(APPEND items "${item}")
        string(APPEND ${out}_CPP "${literal}, ")
    endforeach()
    set(${out} "${items}" PARENT_SCOPE)
    string(REGEX REPLACE ", $" "" cpp "${${out}_CPP}")
    set(${out}_CPP "${cpp}" PARENT_SCOPE)
endfunction()

# Sets TAVELMORINE_<name> here, for the generated files, and for the caller.
macro(_tavelmorine_publish name value)
    set(TAVELMORINE_${name} "${value}")
    set(TAVELMORINE_${name} "${value}" PARENT_SCOPE)
endmacro()

# Pairs of NAME and the variable holding its value.
macro(_tavelmorine_publish_all)
    set(_tavelmorine_pairs ${ARGN})
    while(_tavelmorine_pairs)
        list(POP_FRONT _tavelmorine_pairs _tavelmorine_name _tavelmorine_variable)
        _tavelmorine_publish(${_tavelmorine_name} "${${_tavelmorine_variable}}")
    endwhile()
endmacro()

function(tavelmorine_read_product)
    cmake_parse_arguments(ARG "" "VERSION;OUTPUT_DIR;DESCRIPTION" "" ${ARGN})
    set(json_path ${TAVELMORINE_PRODUCT_DIR}/product.json)
    if(ARG_DESCRIPTION)
        set(json_path ${ARG_DESCRIPTION})
    endif()
    get_filename_component(_tavelmorine_description_name ${json_path} NAME)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json_path})
    file(READ ${json_path} json)

    # Who the effect is. The longer names are made from these two, so a
    # rename touches one line.
    _tavelmorine_json(name "${json}" name)
    _tavelmorine_json(vendor "${json}" vendor)
    if(NOT name MATCHES "^[A-Za-z][A-Za-z0-9]*$")
        _tavelmorine_fail("name '${name}' must be a word: it names the plug-in files")
    endif()
    if(NOT vendor MATCHES "^[a-z][a-z0-9]*$")
        _tavelmorine_fail("vendor '${vendor}' must be a lower-case word: it names the bundle identifier")
    endif()
    set(product "${vendor} ${name}")
    string(TOLOWER "${name}" name_lower)

    # What the plug-in descriptions say about it besides its name.
    _tavelmorine_json(description "${json}" description)
    _tavelmorine_json(licence "${json}" licence)
    _tavelmorine_json(maintainer "${json}" maintainer)
    _tavelmorine_text(description_literal "${description}" "description")
    _tavelmorine_text(maintainer_literal "${maintainer}" "maintainer")
    if(NOT licence MATCHES "^[A-Za-z0-9][A-Za-z0-9.+-]*$")
        _tavelmorine_fail("licence '${licence}' must be an SPDX licence identifier such as MIT")
    endif()
    if(maintainer STREQUAL "")
        _tavelmorine_fail("maintainer: a name is needed")
    endif()

    # Version: VST hosts see major * 1000 + minor * 100 + patch, Audio Unit
    # hosts major << 16 | minor << 8 | patch; both must decode to the same.
    if(NOT ARG_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
        _tavelmorine_fail("the project version '${ARG_VERSION}' must be major.minor.patch")
    endif()
    set(major ${CMAKE_MATCH_1})
    set(minor ${CMAKE_MATCH_2})
    set(patch ${CMAKE_MATCH_3})
    if(minor GREATER 9 OR patch GREATER 99 OR major GREATER 255)
        _tavelmorine_fail("version ${ARG_VERSION} does not fit both hosts' version numbers")
    endif()
    math(EXPR vst_version "${major} * 1000 + ${minor} * 100 + ${patch}")
    math(EXPR au_version "(${major} << 16) | (${minor} << 8) | ${patch}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR au_version_decimal "${au_version}")

    # The parameter table, in index order (VST index = Audio Unit ID).
    _tavelmorine_json(parameters "${json}" parameters)
    string(JSON parameter_count LENGTH "${parameters}")
    if(parameter_count LESS 1)
        _tavelmorine_fail("parameters: at least one")
    endif()
    set(parameter_rows "")
    set(parameter_indices "")
    set(parameter_literals "")
    math(EXPR last "${parameter_count} - 1")
    foreach(i RANGE ${last})
        string(JSON parameter GET "${parameters}" ${i})
        _tavelmorine_json(symbol "${parameter}" symbol)
        _tavelmorine_json(pname "${parameter}" name)
        _tavelmorine_json(label "${parameter}" label)
        _tavelmorine_json(min "${parameter}" min)
        _tavelmorine_json(max "${parameter}" max)
        _tavelmorine_json(default "${parameter}" default)
        if(NOT symbol MATCHES "^[a-z][a-z0-9_]*$")
            _tavelmorine_fail("parameter ${i}: symbol '${symbol}' must be a lower-case identifier")
        endif()
        if(NOT (min LESS_EQUAL default AND default LESS_EQUAL max AND min LESS max))
            _tavelmorine_fail("parameter '${symbol}': needs min <= default <= max and min < max")
        endif()
        _tavelmorine_text(name_literal "${pname}" "parameter name")
        _tavelmorine_text(label_literal "${label}" "parameter label")
        _tavelmorine_float_literal(min_literal "${min}" "parameter min")
        _tavelmorine_float_literal(max_literal "${max}" "parameter max")
        _tavelmorine_float_literal(default_literal "${default}" "parameter default")
        string(SUBSTRING "${symbol}" 0 1 head)
        string(SUBSTRING "${symbol}" 1 -1 tail)
        string(TOUPPER "${head}" head)
        string(TOUPPER "${symbol}" macro)
        string(APPEND parameter_rows
            "    {\"${symbol}\", ${name_literal}, ${label_literal}, ${min_literal}, ${max_literal}, ${default_literal}},\n")
        string(APPEND parameter_indices "inline constexpr int kParameter${head}${tail} = ${i};\n")
        string(APPEND parameter_literals "#define TAVELMORINE_PARAMETER_${macro}_NAME ${name_literal}\n")
        list(APPEND parameter_symbols ${symbol})
        list(APPEND parameter_names "${pname}")
        list(APPEND parameter_defaults ${default})
        list(APPEND parameter_minima ${min})
        list(APPEND parameter_maxima ${max})
    endforeach()
    string(STRIP "${parameter_indices}" parameter_indices)
    string(STRIP "${parameter_literals}" parameter_literals)
    math(EXPR chunk_size "${parameter_count} * 4")

    # VST 2.4.
    _tavelmorine_json(vst "${json}" vst)
    _tavelmorine_json(unique_id_text "${vst}" uniqueId)
    _tavelmorine_four_char_code(unique_id "${unique_id_text}" "vst.uniqueId")
    _tavelmorine_json(program_name "${vst}" programName)
    _tavelmorine_text(program_name_literal "${program_name}" "vst.programName")
    _tavelmorine_string_list(can_do "${vst}" "vst.canDo" canDo)
    _tavelmorine_string_list(vst_entries "${vst}" "vst.entryPoints" entryPoints)
    _tavelmorine_json(vst_inputs "${vst}" inputs)
    _tavelmorine_json(vst_outputs "${vst}" outputs)

    # Audio Unit.
    _tavelmorine_json(au "${json}" audioUnit)
    _tavelmorine_json(au_type_text "${au}" type)
    _tavelmorine_json(au_subtype_text "${au}" subtype)
    _tavelmorine_json(au_manufacturer_text "${au}" manufacturer)
    _tavelmorine_json(au_entry "${au}" entryPoint)
    _tavelmorine_json(au_bundle "${au}" bundleName)
    _tavelmorine_four_char_code(au_type "${au_type_text}" "audioUnit.type")
    _tavelmorine_four_char_code(au_subtype "${au_subtype_text}" "audioUnit.subtype")
    _tavelmorine_four_char_code(au_manufacturer "${au_manufacturer_text}" "audioUnit.manufacturer")
    if(NOT au_entry MATCHES "^[A-Za-z_][A-Za-z0-9_]*$" OR NOT au_bundle MATCHES "^[A-Za-z][A-Za-z0-9]*$")
        _tavelmorine_fail("audioUnit: the entry point and bundle name must be identifiers")
    endif()
    # LV2: the plug-in's class must be one that lv2core defines, or hosts
    # file it under no category at all.
    _tavelmorine_json(lv2 "${json}" lv2)
    _tavelmorine_json(lv2_class "${lv2}" class)
    set(lv2_classes
        AllpassPlugin AmplifierPlugin AnalyserPlugin BandpassPlugin ChorusPlugin CombPlugin CompressorPlugin
        ConstantPlugin ConverterPlugin DelayPlugin DistortionPlugin DynamicsPlugin EQPlugin EnvelopePlugin
        ExpanderPlugin FilterPlugin FlangerPlugin FunctionPlugin GatePlugin GeneratorPlugin HighpassPlugin
        InstrumentPlugin LimiterPlugin LowpassPlugin MIDIPlugin MixerPlugin ModulatorPlugin MultiEQPlugin
        OscillatorPlugin ParaEQPlugin PhaserPlugin PitchPlugin ReverbPlugin SimulatorPlugin SpatialPlugin
        SpectralPlugin UtilityPlugin WaveshaperPlugin)
    list(FIND lv2_classes "${lv2_class}" lv2_class_index)
    if(lv2_class_index LESS 0)
        _tavelmorine_fail("lv2.class '${lv2_class}' is not a plug-in class of lv2core")
    endif()
    set(lv2_uri "urn:${vendor}:${name_lower}")
    # LV2 has no major version, and an odd or zero minor number or an odd
    # micro number marks a development build that hosts hide. Releases map
    # to even numbers that keep the order of the versions: minor =
    # 2 * (10 * major + minor), micro = 2 * patch (1.0.0 is 20.0).
    math(EXPR lv2_minor_version "2 * (10 * ${major} + ${minor})")
    math(EXPR lv2_micro_version "2 * ${patch}")

    # CLAP: the features list starts with the plug-in's main category.
    _tavelmorine_json(clap "${json}" clap)
    _tavelmorine_string_list(clap_features "${clap}" "clap.features" features)
    foreach(feature IN LISTS clap_features)
        if(NOT feature MATCHES "^[a-z0-9]+([-:][a-z0-9]+)*$")
            _tavelmorine_fail("clap.features: '${feature}' must be lower-case words joined by - or :")
        endif()
    endforeach()
    list(GET clap_features 0 clap_category)
    if(NOT clap_category MATCHES "^(instrument|audio-effect|note-effect|note-detector|analyzer)$")
        _tavelmorine_fail("clap.features must start with the main category, not '${clap_category}'")
    endif()
    set(clap_id "com.${vendor}.${name_lower}")

    # The registration resource keeps the description as a Pascal string.
    string(LENGTH "${description}" description_length)
    if(description_length GREATER 255)
        _tavelmorine_fail("description: at most 255 characters")
    endif()

    # Hosts list Audio Units as "Manufacturer: Name".
    set(au_name "${vendor}: ${name}")
    set(bundle_identifier "com.${vendor}.audiounit.${name}")

    set(licence_uri "https://spdx.org/licenses/${licence}")
    set(clap_bundle_identifier "com.${vendor}.clap.${name}")

    # Every fact the build uses, published as TAVELMORINE_<NAME> from the
    # variable computed above.
    _tavelmorine_publish_all(
        # the product
        NAME name VENDOR vendor PRODUCT product DESCRIPTION description
        DESCRIPTION_LITERAL description_literal LICENCE licence LICENCE_URI licence_uri
        MAINTAINER maintainer MAINTAINER_LITERAL maintainer_literal
        # the version
        VERSION ARG_VERSION VERSION_MAJOR major VERSION_MINOR minor VERSION_PATCH patch
        # the parameters and the chunk
        PARAMETER_COUNT parameter_count PARAMETER_ROWS parameter_rows
        PARAMETER_INDICES parameter_indices PARAMETER_LITERALS parameter_literals
        PARAMETER_SYMBOLS parameter_symbols PARAMETER_NAMES parameter_names
        PARAMETER_MINIMA parameter_minima PARAMETER_MAXIMA parameter_maxima
        PARAMETER_DEFAULTS parameter_defaults CHUNK_SIZE chunk_size
        # VST 2.4
        VST_UNIQUE_ID unique_id VST_UNIQUE_ID_TEXT unique_id_text VST_VERSION vst_version
        VST_PROGRAM_NAME program_name_literal VST_CAN_DO can_do_CPP VST_ENTRY_POINTS vst_entries
        VST_ENTRY_POINTS_CPP vst_entries_CPP VST_INPUTS vst_inputs VST_OUTPUTS vst_outputs
        # Audio Unit
        AU_TYPE au_type_text AU_SUBTYPE au_subtype_text AU_MANUFACTURER au_manufacturer_text
        AU_TYPE_CODE au_type AU_SUBTYPE_CODE au_subtype AU_MANUFACTURER_CODE au_manufacturer
        AU_NAME au_name AU_VERSION au_version AU_VERSION_DECIMAL au_version_decimal
        AU_ENTRY au_entry AU_BUNDLE au_bundle BUNDLE_IDENTIFIER bundle_identifier
        # LV2 and CLAP
        LV2_URI lv2_uri LV2_CLASS lv2_class LV2_MINOR_VERSION lv2_minor_version
        LV2_MICRO_VERSION lv2_micro_version CLAP_ID clap_id CLAP_BUNDLE_IDENTIFIER clap_bundle_identifier
        CLAP_FEATURES clap_features CLAP_FEATURES_CPP clap_features_CPP
    )

    set(out ${ARG_OUTPUT_DIR})
    configure_file(${TAVELMORINE_PRODUCT_DIR}/effect_info.h.in ${out}/effect_info.h @ONLY)

    # Export lists: the entry points and nothing else. The linkers refuse a
    # listed name that the code does not define, so a renamed function and
    # its list cannot drift apart.
    list(JOIN vst_entries ";\n        " vst_globals)
    file(CONFIGURE OUTPUT ${out}/vst_exports.map CONTENT
         "{\n    global:\n        ${vst_globals};\n    local:\n        *;\n};\n")
    list(GET vst_entries 0 vst_main_entry)
    set(def_lines "EXPORTS\n    ${vst_main_entry}\n")
    foreach(alias IN LISTS vst_entries)
        if(NOT alias STREQUAL vst_main_entry)
            string(APPEND def_lines "    ${alias} = ${vst_main_entry}\n")
        endif()
    endforeach()
    file(CONFIGURE OUTPUT ${out}/vst_exports.def CONTENT "${def_lines}")
    file(CONFIGURE OUTPUT ${out}/au_exports.map CONTENT "{\n    global: ${au_entry};\n    local: *;\n};\n")
    file(CONFIGURE OUTPUT ${out}/au_exports.exp CONTENT "_${au_entry}\n")
    _tavelmorine_publish(VST_EXPORT_MAP ${out}/vst_exports.map)
    _tavelmorine_publish(VST_EXPORT_DEF ${out}/vst_exports.def)
    _tavelmorine_publish(AU_EXPORT_MAP ${out}/au_exports.map)
    _tavelmorine_publish(AU_EXPORT_EXP ${out}/au_exports.exp)
    _tavelmorine_publish(GENERATED_DIR ${out})

endfunction()
