# The simulated platform is a stack of layers, and the build holds it to that shape.
#
#   tandro_layer(NAME <layer> [DEPS <layer>...] [INTERNALS <layer>...] [LIBS <link items>...])
#
# declares the folder <layer> (below the calling CMakeLists.txt) as the target tandro-<layer>. Its
# sources are <layer>/*.cpp; what it shows the layers above is <layer>/include; what only it, the
# simulator and the tests may use is <layer>/internal.
#
# DEPS are the layers it uses. Each must have been declared before it, so layers are declared lowest
# first, and a reach upward or a cycle stops the configuration here, naming the edge, instead of
# turning up later as a tangle. Since a layer's include folder is only on the path of the layers that
# declare it, an include the graph does not allow fails to compile.
#
# INTERNALS are the layers among its DEPS whose internal headers it may use as well: the boot, which
# sets up what the toolkit hides from an extension.
#
# LIBS go to target_link_libraries as they are, PRIVATE unless a scope keyword says otherwise.
#
# A layer with sources is an OBJECT library: every layer's objects end up in one shared library, so
# that a process has one class table and one clock. A layer of headers only is an INTERFACE library.
function(tandro_layer)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "DEPS;INTERNALS;LIBS")
  set(name ${arg_NAME})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tandro_layer(${name}): unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT name)
    message(FATAL_ERROR "tandro_layer: NAME is required")
  endif()
  if(NOT IS_DIRECTORY ${dir})
    message(FATAL_ERROR "tandro_layer(${name}): there is no folder ${dir}")
  endif()
  get_property(declared GLOBAL PROPERTY TANDRO_LAYERS)
  if(name IN_LIST declared)
    message(FATAL_ERROR "tandro_layer(${name}): the layer is declared twice")
  endif()
  foreach(dep IN LISTS arg_DEPS)
    if(dep STREQUAL name)
      message(FATAL_ERROR "tandro_layer(${name}): a layer cannot depend on itself")
    elseif(NOT dep IN_LIST declared)
      message(FATAL_ERROR "tandro_layer(${name}): depends on '${dep}', which is not a layer declared "
        "before it. Layers are declared lowest first and use only layers below them; a dependency "
        "on a later layer points upward or closes a cycle. Declared so far: ${declared}")
    endif()
  endforeach()
  foreach(dep IN LISTS arg_INTERNALS)
    if(NOT dep IN_LIST arg_DEPS)
      message(FATAL_ERROR "tandro_layer(${name}): uses the internal headers of '${dep}', which is "
        "not among its DEPS")
    endif()
  endforeach()

  set(target tandro-${name})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${target} OBJECT ${sources})
    set(scope PUBLIC)
    if(IS_DIRECTORY ${dir}/internal)
      target_include_directories(${target} PRIVATE ${dir}/internal)
    endif()
    foreach(dep IN LISTS arg_INTERNALS)
      if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dep}/internal)
        message(FATAL_ERROR "tandro_layer(${name}): '${dep}' has no internal headers to use")
      endif()
      target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${dep}/internal)
    endforeach()
  else()
    if(arg_INTERNALS OR arg_LIBS)
      message(FATAL_ERROR "tandro_layer(${name}): a layer of headers only takes no INTERNALS or LIBS")
    endif()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${dir}/include)
  foreach(dep IN LISTS arg_DEPS)
    target_link_libraries(${target} ${scope} tandro-${dep})
  endforeach()
  if(arg_LIBS)
    target_link_libraries(${target} PRIVATE ${arg_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TANDRO_LAYERS ${name})
  set_property(GLOBAL PROPERTY TANDRO_LAYER_DIR_${name} ${dir})
endfunction()

# The include folders a layer shows everyone above it, for targets that see the platform only
# through chosen layers' public headers.
function(tandro_layer_include_dirs out)
  set(dirs)
  foreach(name IN LISTS ARGN)
    get_property(dir GLOBAL PROPERTY TANDRO_LAYER_DIR_${name})
    if(NOT dir)
      message(FATAL_ERROR "tandro_layer_include_dirs: '${name}' is not a declared layer")
    endif()
    list(APPEND dirs ${dir}/include)
  endforeach()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()
