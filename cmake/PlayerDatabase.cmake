# Player databases are made at build time from SQL kept in the repository
# (db/), never committed as binaries.
#
# kestovar_player_database(<target> OUTPUT <file.db> SCRIPTS <a.sql> ...)
# Adds a target, built by default, that runs tools/playerdb on the scripts in
# the order given whenever one of them (or the tool) changes.
function(kestovar_player_database target)
  cmake_parse_arguments(ARG "" "OUTPUT" "SCRIPTS" ${ARGN})
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND playerdb --out ${ARG_OUTPUT} ${ARG_SCRIPTS}
    DEPENDS playerdb ${ARG_SCRIPTS}
    COMMENT "Building player database ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()

# The SQL of one database folder of db/: its schema first, then every file of
# rows/ in name order.
function(kestovar_player_database_scripts out folder)
  file(GLOB rows CONFIGURE_DEPENDS ${folder}/rows/*.sql)
  list(SORT rows)
  set(${out} ${folder}/schema.sql ${rows} PARENT_SCOPE)
endfunction()
