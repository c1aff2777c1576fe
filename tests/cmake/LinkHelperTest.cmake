# The layer link helper (_kestovar_link in cmake/Targets.cmake) must stop the
# configure on a dependency name it does not know, rather than leave the link
# out without a word; declared layers with no sources yet and real targets
# must still pass. Each case configures a small project that includes the
# helpers and links one interface library.
#
#   cmake -DTARGETS_CMAKE=... -DWORK_DIR=... -DGENERATOR=... [-DMAKE_PROGRAM=...]
#         -P LinkHelperTest.cmake

# case name | project body | expected outcome (ok or the message it must print)
set(cases
  "known_target|add_library(lower INTERFACE)\nadd_library(upper INTERFACE)\n_kestovar_link(upper INTERFACE lower)|ok"
  "declared_empty_layer|kestovar_library(empty_layer DIRS no_such_folder)\nadd_library(upper INTERFACE)\n_kestovar_link(upper INTERFACE empty_layer)|ok"
  "unknown_name|add_library(upper INTERFACE)\n_kestovar_link(upper INTERFACE kestovar_engnie)|upper: unknown dependency 'kestovar_engnie'"
  "layer_named_before_declared|add_library(upper INTERFACE)\n_kestovar_link(upper INTERFACE later_layer)\nkestovar_library(later_layer DIRS no_such_folder)|upper: unknown dependency 'later_layer'"
  "unknown_among_known|add_library(lower INTERFACE)\nkestovar_program(tool DIRS no_such_folder)\nadd_library(upper INTERFACE)\n_kestovar_link(upper INTERFACE lower tool Deps::nothing)|upper: unknown dependency 'Deps::nothing'")

set(generator_args -G "${GENERATOR}")
if(MAKE_PROGRAM)
  list(APPEND generator_args -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()

set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 body)
  list(GET fields 2 expected)
  string(REPLACE "\\n" "\n" body "${body}")

  set(src ${WORK_DIR}/${name}/src)
  set(bin ${WORK_DIR}/${name}/bin)
  file(REMOVE_RECURSE ${WORK_DIR}/${name})
  file(WRITE ${src}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\n"
    "project(link_helper_${name} LANGUAGES NONE)\n"
    "include(${TARGETS_CMAKE})\n"
    "${body}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} ${generator_args} -S ${src} -B ${bin}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  set(log "${out}${err}")
  # The message wraps at the terminal's width in some versions; compare with
  # line breaks and runs of spaces folded to one space.
  string(REGEX REPLACE "[ \n]+" " " flat "${log}")

  if(expected STREQUAL "ok")
    if(NOT result EQUAL 0)
      message(SEND_ERROR "${name}: configure failed, expected it to pass:\n${log}")
      math(EXPR failures "${failures} + 1")
    endif()
  else()
    string(FIND "${flat}" "${expected}" at)
    if(result EQUAL 0)
      message(SEND_ERROR "${name}: configure passed, expected it to stop with \"${expected}\"")
      math(EXPR failures "${failures} + 1")
    elseif(at EQUAL -1)
      message(SEND_ERROR "${name}: configure failed without \"${expected}\":\n${log}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} link helper case(s) failed")
endif()
list(LENGTH cases count)
message(STATUS "${count} link helper cases passed")
