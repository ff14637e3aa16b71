# The browser build (Emscripten): what differs from the native one, in one place.
#
# Included by the top-level CMakeLists.txt when the toolchain is Emscripten (the `web`
# preset). The web build makes only the game: no tests, no benchmarks, no SDL. Debian's
# header-only libraries are reached through folders made here that hold nothing but a
# link to the one library, so that /usr/include itself (the host's C library) never
# lands on Emscripten's include path.

set(GC_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(GC_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# A folder holding only <name> -> /usr/include/<name>.
function(gc_host_header_folder target name)
  set(folder ${PROJECT_BINARY_DIR}/host-headers/${name})
  if(NOT EXISTS /usr/include/${name})
    message(FATAL_ERROR "/usr/include/${name} is missing: run script/bootstrap")
  endif()
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK /usr/include/${name} ${folder}/${name} SYMBOLIC)
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${folder})
endfunction()

gc_host_header_folder(gc_nlohmann_json nlohmann)
add_library(nlohmann_json::nlohmann_json ALIAS gc_nlohmann_json)
gc_host_header_folder(gc_stb_headers stb)
# Some sources name stb's headers bare (<stb_vorbis.h>); that folder holds nothing else.
target_include_directories(gc_stb_headers SYSTEM INTERFACE /usr/include/stb)

# The smallest code: -Oz, and link-time optimisation across the whole program (the
# site's code is what a phone downloads and compiles before the first frame).
set(CMAKE_C_FLAGS_MINSIZEREL "-Oz -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG" CACHE STRING "" FORCE)
add_compile_options(-flto)
add_link_options(-flto -Oz)

# Exceptions carry the scene loader's and the scenario reader's messages, so they stay on:
# WebAssembly's own exceptions (every current browser has them; Emscripten's libraries
# come prebuilt for them), smaller and quicker than unwinding through JavaScript. They
# run the destructors of main's stack frames when the page's frame loop takes over
# (Emscripten leaves main by throwing), which is why a play's objects live on the heap
# (app/run.cpp).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# std::function without its type queries (target_type, target): the game never asks a
# function what it holds, and each held lambda's type name and type record was about a
# twentieth of the program. The game's own dynamic_cast and typeid keep working. The
# switch is the standard library's own; set here for every source of the build, so that
# all of them see one std::function.
add_compile_definitions(_LIBCPP_NO_RTTI)

# Link settings of every web program: WebGL 1 only, OpenAL over Web Audio, the html5
# events, a heap that starts at 16 MB (the menu fits; both paths peak near 23 MB) and
# grows, the small allocator; no Node or worker support code, no
# setjmp, no WebGL extensions turned on unasked (the renderer needs none); the optimiser's
# whole pipeline run twice (its second run still finds about a kilobyte).
set(GC_WEB_LINK_OPTIONS
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16777216
    -sMALLOC=emmalloc
    -sBINARYEN_EXTRA_PASSES=-Oz
    -sTEXTDECODER=2
    -sFORCE_FILESYSTEM=1
    -sSUPPORT_LONGJMP=0
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0
    -sEXPORTED_RUNTIME_METHODS=[UTF8ToString,stringToUTF8,lengthBytesUTF8]
    -lopenal -lGL -lhtml5)

# The played program's JavaScript goes through the closure compiler (a third smaller
# again after terser): the npm package of the version this Emscripten was made with, in
# web/node_modules (script/bootstrap installs it; its own native build, no Java), found by
# the link through the environment (EM_CLOSURE_COMPILER, set by the link's launcher). The
# program's own JavaScript names the page's properties in quotes (Module['gcPack']),
# which the compiler keeps. The test build stays without it: the browser tests reach
# into Emscripten's runtime by its names (the heap's memory, the sound contexts).
set(GC_CLOSURE_COMPILER ${PROJECT_SOURCE_DIR}/web/node_modules/.bin/google-closure-compiler)
if(NOT EXISTS ${GC_CLOSURE_COMPILER})
  message(FATAL_ERROR "${GC_CLOSURE_COMPILER} is missing: run script/bootstrap")
endif()
function(gc_web_closure target)
  target_link_options(${target} PRIVATE --closure 1)
  set_target_properties(${target} PROPERTIES
                        CXX_LINKER_LAUNCHER "env;EM_CLOSURE_COMPILER=${GC_CLOSURE_COMPILER}")
endfunction()
