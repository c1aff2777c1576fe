# The layers a test or benchmark belongs to, and what each links: the layer's
# test support library, which brings the layer's own libraries and every layer
# below it, and nothing above.
#
#   host      KestovarEngine/Host                     kestovar_host
#   engine    KestovarEngine                          + kestovar
#   gamekit   gamekit/                                + kestovar_gamekit
#   game      src/                                    + ondrel_game, ondrel_levelmap
#   services  services/                               + ondrel_services
#   zorrit    zorrit/src/                             gamekit + zorrit_game
#   shell     platforms/desktop (the main game's shell)  game + ondrel_shell
#   zorritshell  zorrit/platforms (the sibling's shells)  zorrit + kestovar_desktop, zorrit_shell, zorrit_demo
set(KESTOVAR_TEST_LAYERS host engine gamekit game services zorrit shell zorritshell)

function(kestovar_layer_libs layer out)
  if(layer STREQUAL "host")
    set(libs kestovar_testsupport_host)
  elseif(layer STREQUAL "engine")
    set(libs kestovar_testsupport_engine)
  elseif(layer STREQUAL "gamekit")
    set(libs kestovar_testsupport_engine kestovar_gamekit)
  elseif(layer STREQUAL "game")
    set(libs kestovar_testsupport_game)
  elseif(layer STREQUAL "services")
    set(libs kestovar_testsupport_game ondrel_services)
  elseif(layer STREQUAL "shell")
    set(libs kestovar_testsupport_game ondrel_shell)
  elseif(layer STREQUAL "zorrit")
    set(libs kestovar_testsupport_engine kestovar_gamekit zorrit_game)
  elseif(layer STREQUAL "zorritshell")
    set(libs kestovar_testsupport_engine kestovar_gamekit zorrit_game kestovar_desktop zorrit_shell zorrit_demo)
  else()
    message(FATAL_ERROR "unknown test layer '${layer}' (one of: ${KESTOVAR_TEST_LAYERS})")
  endif()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

# kestovar_test_code(<target> [GTEST])
# Test code (the test programs, their helpers and the test support) takes
# KESTOVAR_TEST_COMPILE_OPTIONS after the build type's flags, so CI's builds
# compile it at -O0 while the code under test keeps its own optimisation
# (and the sanitizer reports their file and line). With KESTOVAR_TEST_PCH a
# target that includes GoogleTest (GTEST) reuses the one precompiled header
# instead of parsing GoogleTest and GoogleMock in each file, a third of a
# test file's compile time.
function(kestovar_test_code target)
  cmake_parse_arguments(ARG "GTEST" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${KESTOVAR_TEST_COMPILE_OPTIONS})
  if(ARG_GTEST AND KESTOVAR_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM kestovar_test_pch)
  endif()
endfunction()
