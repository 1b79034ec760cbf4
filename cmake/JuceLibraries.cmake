# The JUCE modules are compiled once, into one static library per group, and
# linked by the program, the tests and the benchmarks. Debian's JUCE comes
# without its bundled zlib and codecs, so the system libraries are linked.

function(sarnik_add_juce_library name)
  cmake_parse_arguments(ARG "" "" "MODULES;DEPENDS" ${ARGN})
  add_library(${name} STATIC)
  target_link_libraries(${name} PRIVATE ${ARG_MODULES})
  target_compile_definitions(${name}
    PUBLIC
      JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
      JUCE_STANDALONE_APPLICATION=1
      JUCE_DISPLAY_SPLASH_SCREEN=0
      JUCE_USE_CURL=0
      JUCE_WEB_BROWSER=0
      JUCE_INCLUDE_ZLIB_CODE=0
      JUCE_STRICT_REFCOUNTEDPOINTER=1
      JUCE_LOAD_CURL_SYMBOLS_LAZILY=0)
  # The module targets are interface libraries: their sources compile into
  # this library, their include paths and definitions are handed on here.
  target_include_directories(${name} SYSTEM INTERFACE
    $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} INTERFACE
    $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} Threads::Threads ${CMAKE_DL_LIBS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # JUCE's own sources are not ours to keep free of warnings.
  target_compile_options(${name} PRIVATE -w)
endfunction()

sarnik_add_juce_library(sarnik_juce_core
  MODULES juce::juce_core juce::juce_events
  DEPENDS PkgConfig::SARNIK_ZLIB)

# The audio file readers. Debian strips the bundled FLAC and Ogg Vorbis code:
# the system libraries stand behind them. MP3 is decoded by JUCE's own reader here
# (Windows would use Windows Media). The module sources are added directly: the
# module targets would bring juce_core's sources in a second time.
pkg_check_modules(SARNIK_AUDIO_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg)
add_library(sarnik_juce_audio STATIC
  ${JUCE_MODULES_DIR}/juce_audio_basics/juce_audio_basics.cpp
  ${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp)
target_link_libraries(sarnik_juce_audio PUBLIC sarnik_juce_core PkgConfig::SARNIK_AUDIO_CODECS)
target_compile_definitions(sarnik_juce_audio PUBLIC
  JUCE_MODULE_AVAILABLE_juce_audio_basics=1
  JUCE_MODULE_AVAILABLE_juce_audio_formats=1
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_USE_MP3AUDIOFORMAT=1
  JUCE_INCLUDE_FLAC_CODE=0
  JUCE_INCLUDE_OGGVORBIS_CODE=0
  JUCE_USE_WINDOWS_MEDIA_FORMAT=$<IF:$<PLATFORM_ID:Windows>,1,0>)
set_target_properties(sarnik_juce_audio PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(sarnik_juce_audio PRIVATE -w)
sarnik_fuzz_coverage(sarnik_juce_core)
sarnik_fuzz_coverage(sarnik_juce_audio)

# The window: data structures, graphics and the GUI basics, in a library of their
# own so that the core and its tests build and run without them. Debian strips the
# bundled PNG and JPEG code: the system libraries stand behind them. X11 itself is
# loaded by JUCE at run time; its headers are needed to compile.
find_package(X11 REQUIRED)
pkg_check_modules(SARNIK_GUI_LIBS REQUIRED IMPORTED_TARGET freetype2 fontconfig libpng libjpeg)
add_library(sarnik_juce_gui STATIC
  ${JUCE_MODULES_DIR}/juce_data_structures/juce_data_structures.cpp
  ${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
  ${JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp)
target_link_libraries(sarnik_juce_gui PUBLIC sarnik_juce_core PkgConfig::SARNIK_GUI_LIBS)
target_include_directories(sarnik_juce_gui SYSTEM PUBLIC ${X11_INCLUDE_DIR})
target_compile_definitions(sarnik_juce_gui PUBLIC
  JUCE_MODULE_AVAILABLE_juce_data_structures=1
  JUCE_MODULE_AVAILABLE_juce_graphics=1
  JUCE_MODULE_AVAILABLE_juce_gui_basics=1
  JUCE_INCLUDE_PNGLIB_CODE=0
  JUCE_INCLUDE_JPEGLIB_CODE=0
  JUCE_USE_XRENDER=0
  JUCE_USE_XSHM=1)
set_target_properties(sarnik_juce_gui PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(sarnik_juce_gui PRIVATE -w)

# The audio devices and MIDI ports of the playback engine: ALSA and JACK on
# Linux (JUCE loads libjack at run time; only its headers are needed here).
# No GUI module: the engine's settings pages bring their own.
pkg_check_modules(SARNIK_ALSA REQUIRED IMPORTED_TARGET alsa)
add_library(sarnik_juce_audio_devices STATIC
  ${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp)
target_link_libraries(sarnik_juce_audio_devices PUBLIC sarnik_juce_audio PkgConfig::SARNIK_ALSA)
target_compile_definitions(sarnik_juce_audio_devices PUBLIC
  JUCE_MODULE_AVAILABLE_juce_audio_devices=1
  JUCE_ALSA=1
  JUCE_JACK=1
  JUCE_USE_CDREADER=0
  JUCE_USE_CDBURNER=0)
set_target_properties(sarnik_juce_audio_devices PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(sarnik_juce_audio_devices PRIVATE -w)

# Under ThreadSanitizer the JUCE libraries the playback engine runs on are
# instrumented with it: their threads and atomics hand work to the engine's.
if(SARNIK_SANITIZE STREQUAL "thread")
  foreach(library sarnik_juce_core sarnik_juce_audio sarnik_juce_audio_devices)
    target_compile_options(${library} PRIVATE -fsanitize=thread)
  endforeach()
endif()

# Plugin hosting for the plugin jobs and the picture program: the processors
# with the VST3 host (its SDK interfaces come with the module) and the
# extra GUI module the processors need. No VST2, LV2, LADSPA or AU host.
add_library(sarnik_juce_processors STATIC
  ${JUCE_MODULES_DIR}/juce_gui_extra/juce_gui_extra.cpp
  ${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.cpp)
target_link_libraries(sarnik_juce_processors PUBLIC sarnik_juce_gui sarnik_juce_audio)
target_include_directories(sarnik_juce_processors SYSTEM PUBLIC
  ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)
target_compile_definitions(sarnik_juce_processors PUBLIC
  JUCE_MODULE_AVAILABLE_juce_gui_extra=1
  JUCE_MODULE_AVAILABLE_juce_audio_processors=1
  JUCE_PLUGINHOST_VST3=1
  JUCE_PLUGINHOST_VST=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_AU=0
  JUCE_PLUGINHOST_ARA=0)
set_target_properties(sarnik_juce_processors PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(sarnik_juce_processors PRIVATE -w)
