# Writes the demo scenario into a C++ source as a raw string literal.
file(READ "${INPUT}" text)
string(FIND "${text}" ")SCN\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter )SCN\"")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from scenarios/demo.scn; do not edit.\n#include \"Commands.h\"\nnamespace sim {\nconst char* const kDemoScenario = R\"SCN(${text})SCN\";\n}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
