# vendrisk_embed_form(<target> <text-file> <symbol>)
#
# Compiles the text form <text-file> (relative to the calling folder) into the binary component
# stream at build time and adds to <target> a source defining
#     extern const std::string_view vendrisk::<symbol>;
# over the stream's bytes. Declare it by including "forms/<symbol>.h".
function(vendrisk_embed_form target text_file symbol)
    get_filename_component(source "${text_file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/forms")
    file(MAKE_DIRECTORY "${dir}")
    add_custom_command(
        OUTPUT "${dir}/${symbol}.cpp" "${dir}/${symbol}.h"
        COMMAND form_compiler --cpp ${symbol} "${source}" "${dir}/${symbol}.cpp" "${dir}/${symbol}.h"
        DEPENDS form_compiler "${source}"
        COMMENT "Compiling form ${text_file}"
        VERBATIM)
    target_sources(${target} PRIVATE "${dir}/${symbol}.cpp" "${dir}/${symbol}.h")
    target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
