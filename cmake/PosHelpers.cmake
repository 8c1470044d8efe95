# Shared compile settings of every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_library(pos_options INTERFACE)
target_compile_options(pos_options INTERFACE -Wall -Wextra)
target_compile_definitions(pos_options INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                           QT_NO_URL_CAST_FROM_STRING ZX_USE_UTF8)
if(POS_FUZZ)
    # Coverage for libFuzzer in every library; the fuzz targets add the fuzzer main themselves.
    # clang 14 cannot emit the function-type checks inside coroutine frames, hence its exclusion.
    target_compile_options(pos_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                           -fno-sanitize=function -fno-sanitize-recover=undefined
                           -fno-omit-frame-pointer)
    target_link_options(pos_options INTERFACE -fsanitize=address,undefined)
elseif(POS_SANITIZE)
    target_compile_options(pos_options INTERFACE -fsanitize=address,undefined
                           -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(pos_options INTERFACE -fsanitize=address,undefined)
endif()

# Compiles a target's files in batches of `batch` (POS_UNITY_BUILD): files of one target share
# heavy headers (Qt, QCoro, the JSON value type), which a batch parses and instantiates once.
# Helpers local to a file must therefore have names of their own within the target.
function(pos_unity_build target batch)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${POS_UNITY_BUILD}
                                               UNITY_BUILD_BATCH_SIZE ${batch})
    # In a batch every file is an included file, so GCC would warn about each class that holds a
    # type from a file's anonymous namespace; that is where such types belong.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# A shared library of ours calls its own functions directly instead of through the symbol
# tables: fewer relocations for the dynamic loader at start-up and no calls through the PLT.
# Nothing replaces our functions from outside (programs are position independent, so taking a
# function's address in them yields the library's own).
function(pos_bind_locally target)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -fno-semantic-interposition)
        target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
    endif()
endfunction()

# gold writes its output through a mapping of the file, which leaves the file in the page cache
# page by page, and a program starting from it then takes a fault for nearly every page it
# touches. Written plainly, as an installer copies files, the file lies in the page cache in
# larger blocks that the kernel maps several pages at a time: the program's empty start takes
# about 75 fewer page faults. For the program, its libraries and its modules, as a shop has them.
function(pos_write_output_plainly target)
    if(POS_HAVE_GOLD)
        target_link_options(${target} PRIVATE -Wl,--no-mmap-output-file)
    endif()
endfunction()
