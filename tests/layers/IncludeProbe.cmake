# Compiles one line, `#include "HEADER"`, with the include folders and definitions a target's own
# sources get, and checks whether the header is within the target's reach.
#
#   cmake -DCXX=... -DSTD_FLAG=... -DWORK=<dir> -DINCLUDES=<a|b|...> -DDEFINES=<a|b|...>
#         -DHEADER=<layer/File.h> -DEXPECT=found|missing [-DFORBIDDEN_MACRO=<name>] -P IncludeProbe.cmake
#
# "missing" passes only when the compiler refuses for that very header, so a probe that fails for
# another reason (a bad flag, a broken header further down) does not pass by accident.
foreach(var CXX WORK HEADER EXPECT)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "IncludeProbe: ${var} is required")
  endif()
endforeach()

string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" defines "${DEFINES}")
set(flags ${STD_FLAG} -fsyntax-only)
foreach(dir IN LISTS includes)
  list(APPEND flags "-I${dir}")
endforeach()
foreach(def IN LISTS defines)
  list(APPEND flags "-D${def}")
endforeach()

string(MAKE_C_IDENTIFIER "${HEADER}" stem)
set(source ${WORK}/${stem}.cpp)
set(text "#include \"${HEADER}\"\n")
if(FORBIDDEN_MACRO)
  string(APPEND text "#ifdef ${FORBIDDEN_MACRO}\n#error ${FORBIDDEN_MACRO} reaches this compile\n#endif\n")
endif()
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${source} "${text}")
execute_process(COMMAND ${CXX} ${flags} ${source} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)

if(EXPECT STREQUAL "found")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "\"${HEADER}\" should be within reach and compile, but:\n${err}${out}")
  endif()
elseif(EXPECT STREQUAL "missing")
  # GCC and clang word it differently.
  string(FIND "${err}" "${HEADER}: No such file" gcc_says)
  string(FIND "${err}" "'${HEADER}' file not found" clang_says)
  if(rc EQUAL 0)
    message(FATAL_ERROR "\"${HEADER}\" should be out of reach, but it compiled")
  elseif(gcc_says EQUAL -1 AND clang_says EQUAL -1)
    message(FATAL_ERROR "\"${HEADER}\" should be refused as not found, but the compile failed otherwise:\n${err}${out}")
  endif()
else()
  message(FATAL_ERROR "IncludeProbe: EXPECT must be found or missing, not '${EXPECT}'")
endif()
