# Helpers that turn a folder of sources into a target. Sources are found by
# glob so that adding a file needs no edit here; CONFIGURE_DEPENDS makes Ninja
# notice new files.

function(_kestovar_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Every layer declared so far, whether or not its folder holds sources yet.
# Layers are declared lowest first, so a layer can only name those below it.
function(_kestovar_declare name)
  set_property(GLOBAL APPEND PROPERTY KESTOVAR_DECLARED_LAYERS ${name})
endfunction()

# Links each dependency that exists. A declared layer with no source yet is
# skipped; any other name that is not a target is a typing error or a layer
# named before its declaration, and stops the configure rather than leaving a
# link out without a word.
function(_kestovar_link target scope)
  get_property(declared GLOBAL PROPERTY KESTOVAR_DECLARED_LAYERS)
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      target_link_libraries(${target} ${scope} ${dep})
    elseif(NOT dep IN_LIST declared)
      message(FATAL_ERROR
        "${target}: unknown dependency '${dep}' (not a target, nor a layer "
        "declared before it; layers are declared lowest first)")
    endif()
  endforeach()
endfunction()

function(_kestovar_unity target)
  if(KESTOVAR_UNITY_BATCH GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KESTOVAR_UNITY_BATCH})
  endif()
endfunction()

function(kestovar_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;INCLUDE;DEPS" ${ARGN})
  _kestovar_sources(sources ${ARG_DIRS})
  if(NOT sources)
    _kestovar_declare(${name})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_compile_options(${name} PRIVATE ${KESTOVAR_COMPILE_OPTIONS})
  _kestovar_unity(${name})
  foreach(inc ${ARG_INCLUDE})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/${inc})
  endforeach()
  # No absolute path goes on every compile line: the compiler cache keys on
  # the line, and a path of this clone would keep another clone from its hits.
  target_compile_definitions(${name} PUBLIC KESTOVAR_VERSION="${PROJECT_VERSION}")
  _kestovar_link(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  _kestovar_declare(${name})
endfunction()

function(kestovar_program name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  _kestovar_sources(sources ${ARG_DIRS})
  if(NOT sources)
    _kestovar_declare(${name})
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${KESTOVAR_COMPILE_OPTIONS})
  _kestovar_unity(${name})
  _kestovar_link(${name} PRIVATE ${ARG_DEPS})
  _kestovar_declare(${name})
endfunction()
