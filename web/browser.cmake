# The browser build: the game as WebAssembly in a page, and the simulator
# for node, configured with Debian's emscripten (emcmake cmake; the whole
# set-up is scripts/build-web.sh, `make web`). Included by the top
# CMakeLists.txt in place of the native build.
#
# The libraries come from YS_WEB_DEPS (scripts/web-deps.sh: SDL2, SDL2_mixer
# and zlib from Debian's source packages) and are linked by path: naming
# them with -l would make emcc fetch its own ports. The art and the sounds
# come from a native build's data folder (YS_NATIVE_DATA), as the generator
# is a native program.
#
# Outputs, in ${CMAKE_BINARY_DIR}/play (what the score server serves at
# /play/): index.html with its script and style, yolkshaper.js,
# yolkshaper.wasm and yolkshaper.data, each beside a gzip copy, and lang/
# with the other languages' pictures (art-LL.vxp, fetched when needed); the same in
# ${CMAKE_BINARY_DIR}/probe with the browser tests' probe linked in; and
# ${CMAKE_BINARY_DIR}/yolkshaper-sim.js with its .wasm, run by node.
set(YS_WEB_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH "SDL2, SDL2_mixer and zlib built for the browser")
set(YS_NATIVE_DATA "" CACHE PATH "The data folder of a native build (build/data)")
option(YS_WEB_SIMD "Compile with WebAssembly SIMD (the pixel loops' SSE2 code runs as wasm SIMD)" ON)
if(NOT EXISTS ${YS_WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "No libraries in ${YS_WEB_DEPS}: run scripts/web-deps.sh first")
endif()
if(NOT EXISTS ${YS_NATIVE_DATA}/graphics.vxp)
  message(FATAL_ERROR "No game data in '${YS_NATIVE_DATA}': build the native game first (make build)")
endif()

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${YS_WEB_DEPS}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${YS_WEB_DEPS}/lib/libSDL2.a)
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_MIXER INTERFACE ${YS_WEB_DEPS}/lib/libSDL2_mixer.a PkgConfig::SDL2)
add_library(ZLIB::ZLIB INTERFACE IMPORTED)
target_include_directories(ZLIB::ZLIB INTERFACE ${YS_WEB_DEPS}/include)
target_link_libraries(ZLIB::ZLIB INTERFACE ${YS_WEB_DEPS}/lib/libz.a)
# One thread: the page runs on the browser's main thread.
add_library(Threads::Threads INTERFACE IMPORTED)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The browser's back end with SDL's (window, display, pads, sound output);
# SDL's emscripten drivers draw into the page's canvas.
set(VANTOR_BACK_ENDS web sdl)
set(VANTOR_BACK_END_LIBRARIES_web "")
set(VANTOR_BACK_END_SHARED_SOURCES_web platform/posix/files_posix.cpp)
if(YS_WEB_SIMD)
  # SSE2 intrinsics are emscripten's wasm SIMD; the pictures stay the same
  # (tests/web: the native and the browser pictures of the same screens).
  add_compile_options(-msimd128 -msse2)
endif()

add_subdirectory(engine)
add_subdirectory(protocol)
add_subdirectory(game)
add_subdirectory(tools/common)
add_subdirectory(tools/sim)

# --- the page's game --------------------------------------------------------
# ys_web_page(TARGET FOLDER EXPORTS SOURCES...): the game as FOLDER/yolkshaper.js
# with its .wasm and .data, the page's own files beside them, and a gzip
# copy of each (the server picks NAME.gz when the browser accepts gzip).
set(YS_WEB_RUNTIME ${CMAKE_SOURCE_DIR}/engine/platform/web/web_runtime.js)
file(GLOB YS_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/page/*)
# The data package: the native data folder but the pairing file (a link
# into the user folder, web_runtime.js) and the other languages' pictures,
# which come from FOLDER/lang when needed.
file(GLOB YS_NATIVE_DATA_FILES CONFIGURE_DEPENDS ${YS_NATIVE_DATA}/*)
set(preloads)
foreach(data_file ${YS_NATIVE_DATA_FILES})
  get_filename_component(name ${data_file} NAME)
  if(NOT name STREQUAL "icons.vxp" AND NOT name MATCHES "^art-.*[.]vxp$")
    list(APPEND preloads "SHELL:--preload-file ${data_file}@/game/data/${name}")
  endif()
endforeach()
function(ys_web_page target folder exports)
  file(MAKE_DIRECTORY ${folder})
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE yolkshaper_libs)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder} OUTPUT_NAME yolkshaper SUFFIX .js)
  target_link_options(${target} PRIVATE
    # The main loop, its sleeps and the nested waits of sharing stay as they
    # are: every sleep unwinds to the browser and comes back (asyncify).
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sEXIT_RUNTIME=1
    -sFORCE_FILESYSTEM=1 -lidbfs.js -sDYNAMIC_EXECUTION=0
    # What the page calls in the game (play.js: PlayHandHeld).
    -sEXPORTED_FUNCTIONS=${exports}
    # SDL's audio resumes the page's audio on the first tap, click or key;
    # the page sets SDL's environment (ENV) before the program starts.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/engine/platform/web/library_functions.json
    --pre-js ${YS_WEB_RUNTIME}
    ${preloads})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${YS_WEB_RUNTIME})
  set(outputs)
  foreach(page_file ${YS_PAGE_FILES})
    get_filename_component(name ${page_file} NAME)
    add_custom_command(OUTPUT ${folder}/${name} ${folder}/${name}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${page_file} ${folder}/${name}
                       COMMAND gzip -9 -n -k -f ${folder}/${name}
                       DEPENDS ${page_file} VERBATIM)
    list(APPEND outputs ${folder}/${name} ${folder}/${name}.gz)
  endforeach()
  file(GLOB language_art ${YS_NATIVE_DATA}/art-*.vxp)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND gzip -9 -n -k -f yolkshaper.js yolkshaper.wasm yolkshaper.data
                     COMMAND ${CMAKE_COMMAND} -E make_directory lang
                     COMMAND ${CMAKE_COMMAND} -E copy ${language_art} lang/
                     WORKING_DIRECTORY ${folder} VERBATIM)
  add_custom_target(${target}_page ALL DEPENDS ${outputs})
endfunction()

# The page that is shipped (what the score server serves at /play/).
ys_web_page(yolkshaper ${CMAKE_BINARY_DIR}/play _main,_PlayHandHeld game/yolkshaper_main.cpp)
# The same game with the browser tests' probe and clock (tests/web/probe),
# which the tests serve from a server of their own and the package never
# ships.
ys_web_page(yolkshaper-probe ${CMAKE_BINARY_DIR}/probe _main,_PlayHandHeld,_ProbeState,_ProbePlayer,_ProbeRun,_ProbeClock,_ProbeFrames
            tests/web/probe/probe_main.cpp tests/web/probe/play_probe.cpp)
target_link_options(yolkshaper-probe PRIVATE -sEXPORTED_RUNTIME_METHODS=UTF8ToString)

# --- the simulator under node: the rules in WebAssembly play the same games
# and replays as the native build (tests/web/sim_node.sh) ---
target_link_options(yolkshaper-sim PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
                    -sEXIT_RUNTIME=1)
set_target_properties(yolkshaper-sim PROPERTIES SUFFIX .js)
# The simulator's command, as the native one is run by the tests
# (tests/e2e/replay_fixtures.sh): node without its own fetch, which
# emscripten's loader would try on a file path.
file(WRITE ${CMAKE_BINARY_DIR}/yolkshaper-sim
     "#!/bin/sh\nexec node --no-experimental-fetch \"$(dirname \"$0\")/yolkshaper-sim.js\" \"$@\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/yolkshaper-sim PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
