# Every outside library the project calls, as an imported target named Deps::x.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(kestovar_pkg name module)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET ${module})
  add_library(Deps::${name} ALIAS PkgConfig::${name})
endfunction()

kestovar_pkg(xml2 libxml-2.0)
kestovar_pkg(sqlite3 sqlite3)
kestovar_pkg(zlib zlib)
kestovar_pkg(minizip minizip)
kestovar_pkg(egl egl)
kestovar_pkg(gles1 glesv1_cm)
kestovar_pkg(sdl2 sdl2)
kestovar_pkg(vorbisfile vorbisfile)
# Tests encode their own Ogg Vorbis fixtures.
kestovar_pkg(vorbisenc "vorbisenc;vorbis;ogg")
kestovar_pkg(curl libcurl)
kestovar_pkg(openssl openssl)
# Binary and XML property lists: the response cache's entries, the asset catalog.
kestovar_pkg(plist libplist-2.0)
# Tests start local https servers with cpp-httplib.
kestovar_pkg(httplib cpp-httplib)
# Only the content tools use FreeType.
kestovar_pkg(freetype freetype2)

# PNG layouts SOIL's older decoder refuses are read through libpng.
kestovar_pkg(png libpng)
# JPEG files are read through libjpeg, which stops cleanly at damaged data.
kestovar_pkg(jpeg libjpeg)

# SOIL ships no pkg-config file.
find_library(SOIL_LIBRARY NAMES SOIL soil REQUIRED)
find_path(SOIL_INCLUDE_DIR SOIL/SOIL.h REQUIRED)
add_library(Deps::soil INTERFACE IMPORTED)
target_link_libraries(Deps::soil INTERFACE ${SOIL_LIBRARY})
target_include_directories(Deps::soil INTERFACE ${SOIL_INCLUDE_DIR})

find_package(nlohmann_json 3 REQUIRED)
add_library(Deps::json ALIAS nlohmann_json::nlohmann_json)

# Test support (shared with the benchmarks) is built on GoogleTest.
if(KESTOVAR_TESTS OR KESTOVAR_BENCHMARKS)
  find_package(GTest REQUIRED)
endif()
if(KESTOVAR_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
