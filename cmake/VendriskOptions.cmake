# Compiler settings shared by every target of the project.

set(VENDRISK_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(VENDRISK_WERROR)
    list(APPEND VENDRISK_WARNINGS -Werror)
endif()

if(VENDRISK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# vendrisk_target(<name>): applies the project's warnings to a target of ours.
function(vendrisk_target name)
    target_compile_options(${name} PRIVATE ${VENDRISK_WARNINGS})
endfunction()

# The fuzz build instruments everything for libFuzzer's coverage; only the fuzz targets link the
# fuzzer's own main (see fuzz/CMakeLists.txt).
if(VENDRISK_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
