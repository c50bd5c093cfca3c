# Configures a tiny project that declares layers with tandro_layer() and checks that the
# configuration succeeds, or fails with the expected message.
#
#   cmake -DMODULE=<TandroLayer.cmake> -DWORK=<dir> -DDECLARATIONS=<decl|decl|...>
#         [-DEXPECT_ERROR=<text>] -P LayerGraph.cmake
#
# Each declaration is what goes between the parentheses of tandro_layer() after NAME, e.g.
# "uikit DEPS foundation". Every layer gets an include and an internal folder and no sources, so
# the project needs no compiler and configures in a blink.
foreach(var MODULE WORK DECLARATIONS)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "LayerGraph: ${var} is required")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
string(REPLACE "|" ";" declarations "${DECLARATIONS}")
set(text "cmake_minimum_required(VERSION 3.22)\nproject(LayerFixture NONE)\ninclude(\"${MODULE}\")\n")
foreach(decl IN LISTS declarations)
  string(REGEX MATCH "^[^ ]+" name "${decl}")
  file(MAKE_DIRECTORY ${WORK}/source/${name}/include ${WORK}/source/${name}/internal)
  string(APPEND text "tandro_layer(NAME ${decl})\n")
endforeach()
file(WRITE ${WORK}/source/CMakeLists.txt "${text}")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/source -B ${WORK}/build
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
# CMake wraps long messages; compare the words, not the line breaks.
string(REGEX REPLACE "[ \n]+" " " said "${err}")

if(NOT DEFINED EXPECT_ERROR OR EXPECT_ERROR STREQUAL "")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The layers should configure, but:\n${err}")
  endif()
else()
  string(FIND "${said}" "${EXPECT_ERROR}" at)
  if(rc EQUAL 0)
    message(FATAL_ERROR "The layers should fail to configure with \"${EXPECT_ERROR}\", but they configured")
  elseif(at EQUAL -1)
    message(FATAL_ERROR "The layers failed to configure, but not with \"${EXPECT_ERROR}\":\n${err}")
  endif()
endif()
