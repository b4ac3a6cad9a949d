# Writes the Debian changelog of the package from the project's CHANGELOG.md:
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DMAINTAINER="Name <mail>" -P debian_changelog.cmake
# Each "## VERSION (YYYY-MM-DD)" heading becomes an entry, each "- " item a
# "  * " line, its continuation lines kept as they are wrapped. Debian wants
# each entry later than the one below it, so versions of one day stand an
# hour apart, the oldest at midnight.
file(STRINGS "${INPUT}" lines)

# How many entries below each one share its day.
set(days "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9.]+) \\(([0-9-]+)\\)$")
    list(APPEND days "${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT days)
  message(FATAL_ERROR "${INPUT} has no entry of the form '## VERSION (YYYY-MM-DD)'")
endif()

set(text "")
set(open_entry "")
set(entry 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9.]+) \\(([0-9-]+)\\)$")
    if(open_entry)
      string(APPEND text "\n -- ${MAINTAINER}  ${open_entry}\n\n")
    endif()
    set(day "${CMAKE_MATCH_2}")
    set(version "${CMAKE_MATCH_1}")
    list(SUBLIST days ${entry} -1 below)
    list(FILTER below INCLUDE REGEX "^${day}$")
    list(LENGTH below later)
    math(EXPR hour "${later} - 1")
    math(EXPR entry "${entry} + 1")
    execute_process(COMMAND date -R -u -d "${day} ${hour}:00" OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    set(open_entry "${date}")
    string(APPEND text "tessary (${version}) unstable; urgency=medium\n\n")
  elseif(open_entry AND line MATCHES "^- (.*)$")
    string(APPEND text "  * ${CMAKE_MATCH_1}\n")
  elseif(open_entry AND line MATCHES "^  (.*)$")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(APPEND text "\n -- ${MAINTAINER}  ${open_entry}\n")
file(WRITE "${OUTPUT}" "${text}")
