# A game's texture archive and texture settings are made at build time from
# the content in the repository by tools/texarchive, never committed as
# binaries. What differs between games is only the arguments.
#
# kestovar_texture_archive(<target> OUTPUT <file> FOLDER <dir> PREFIX <member prefix>)
# Adds a target, built by default, that zips every file under FOLDER as
# PREFIX + its path whenever one of them (or the tool) changes.
function(kestovar_texture_archive target)
  cmake_parse_arguments(ARG "" "OUTPUT;FOLDER;PREFIX" "" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARG_FOLDER}/*)
  get_filename_component(dir ${ARG_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND texarchive archive --out ${ARG_OUTPUT} --prefix ${ARG_PREFIX} ${ARG_FOLDER}
    DEPENDS texarchive ${files}
    COMMENT "Building texture archive ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()

# kestovar_texture_settings(<target> OUTPUT <file.xml> FROM <settings.xml> PREFIX <name prefix>)
# Adds a target, built by default, that writes the entries of FROM whose
# texture names start with PREFIX.
function(kestovar_texture_settings target)
  cmake_parse_arguments(ARG "" "OUTPUT;FROM;PREFIX" "" ${ARGN})
  get_filename_component(dir ${ARG_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND texarchive settings --out ${ARG_OUTPUT} --from ${ARG_FROM} --prefix ${ARG_PREFIX}
    DEPENDS texarchive ${ARG_FROM}
    COMMENT "Building texture settings ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
