# Writes the Debian changelog of the package from the project's CHANGELOG.md:
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DMAINTAINER="Name <mail>" -P debian_changelog.cmake
# Each "## VERSION (YYYY-MM-DD)" heading becomes an entry, each "- " item a
# "  * " line, its continuation lines kept as they are wrapped.
file(STRINGS "${INPUT}" lines)
set(text "")
set(open_entry "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9.]+) \\(([0-9-]+)\\)$")
    if(open_entry)
      string(APPEND text "\n -- ${MAINTAINER}  ${open_entry}\n\n")
    endif()
    execute_process(COMMAND date -R -u -d "${CMAKE_MATCH_2} 00:00" OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    set(open_entry "${date}")
    string(APPEND text "tessary (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
  elseif(open_entry AND line MATCHES "^- (.*)$")
    string(APPEND text "  * ${CMAKE_MATCH_1}\n")
  elseif(open_entry AND line MATCHES "^  (.*)$")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(NOT open_entry)
  message(FATAL_ERROR "${INPUT} has no entry of the form '## VERSION (YYYY-MM-DD)'")
endif()
string(APPEND text "\n -- ${MAINTAINER}  ${open_entry}\n")
file(WRITE "${OUTPUT}" "${text}")
