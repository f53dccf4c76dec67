# Compiles picture files into a library: a source made at build time in the build folder, holding
# each file's bytes under the number that ends its name ("toolbar-128.bmp" is picture 128). The
# files stay the one copy in the tree; editing one rebuilds the source.
#
#   tovrik_embed_pictures(<target> OUTPUT <name.cpp> HEADER <header> NAMESPACE <namespace>
#                         TYPE <picture type> FILES <file>...)
#
# The source defines, in the namespace, `const <TYPE> kPictures[]` ({number, bytes} each, in the
# order of the numbers) and `const int kPictureCount`, which the header declares.
function(tovrik_embed_pictures target)
  cmake_parse_arguments(E "" "OUTPUT;HEADER;NAMESPACE;TYPE" "FILES" ${ARGN})
  set(output ${CMAKE_BINARY_DIR}/generated/${E_OUTPUT})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DHEADER=${E_HEADER} -DNAMESPACE=${E_NAMESPACE}
            -DTYPE=${E_TYPE} "-DFILES=${E_FILES}" -P ${CMAKE_SOURCE_DIR}/cmake/EmbedPictures.cmake
    DEPENDS ${E_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedPictures.cmake
    COMMENT "Embedding ${E_OUTPUT}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

# Run as a script (cmake -P): writes the source.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED OUTPUT)
  cmake_minimum_required(VERSION 3.25)
  set(numbered "")
  foreach(file IN LISTS FILES)
    get_filename_component(name ${file} NAME_WE)
    if(NOT name MATCHES "([0-9]+)$")
      message(FATAL_ERROR "${file}: a picture's name ends in its number")
    endif()
    # Padded, so that the pictures sort by number.
    string(REPEAT "0" 10 zeros)
    string(LENGTH "${zeros}${CMAKE_MATCH_1}" length)
    math(EXPR start "${length} - 10")
    string(SUBSTRING "${zeros}${CMAKE_MATCH_1}" ${start} -1 key)
    list(APPEND numbered "${key}|${CMAKE_MATCH_1}|${file}")
  endforeach()
  list(SORT numbered)

  set(text "// Made at build time from the picture files by cmake/EmbedPictures.cmake.\n")
  string(APPEND text "#include \"${HEADER}\"\n\n#include <cstdint>\n\nnamespace ${NAMESPACE} {\n\nnamespace {\n\n")
  set(table "")
  set(count 0)
  set(seen "")
  # 24 bytes a line.
  string(REPEAT "0x..," 24 row)
  foreach(entry IN LISTS numbered)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 1 number)
    list(GET parts 2 file)
    if(number IN_LIST seen)
      message(FATAL_ERROR "${file}: picture ${number} is there twice")
    endif()
    list(APPEND seen ${number})
    file(READ ${file} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
    string(REGEX REPLACE "\n    $" "" bytes "${bytes}")
    string(APPEND text "const uint8_t k${number}[] = {\n    ${bytes}\n};\n")
    string(APPEND table "    {${number}, k${number}},\n")
    math(EXPR count "${count} + 1")
  endforeach()
  string(APPEND text "\n} // namespace\n\nconst ${TYPE} kPictures[] = {\n${table}};\nconst int kPictureCount = ${count};\n\n} // namespace ${NAMESPACE}\n")

  file(WRITE ${OUTPUT} "${text}")
endif()
