# The lists that the manual pages and the README give the reader, held to the program's own
# tables as the built ports_tables prints them: the subcommands, the options and the fields of
# dockward-ports, and the keys of dockward's prompt. A page that leaves one out, or names one
# that the program doesn't have, fails here.
#
#   cmake -DTABLES=<ports_tables> -DPORTS_MANUAL=<dockward-ports.1> -DMANUAL=<dockward.1>
#         -DREADME=<README.md> -P <this file>

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${TABLES}" lists OUTPUT_VARIABLE lists RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ports_tables lists ended with ${status}")
endif()
string(REPLACE "\n" ";" lines "${lists}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([a-z_]+) (.*)$")
    string(REPLACE " " ";" table_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
# The one command of the prompt that is no field's.
list(APPEND table_keys Q)

set(failures "")

# Compares a list a page gives with the table's, as sets.
function(compare what listed expected)
  list(SORT listed)
  list(REMOVE_DUPLICATES listed)
  list(SORT expected)
  list(REMOVE_DUPLICATES expected)
  if(NOT listed STREQUAL expected)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${listed})
    set(extra ${listed})
    list(REMOVE_ITEM extra ${expected})
    set(failures "${failures}${what}: leaves out [${missing}], names [${extra}] that isn't\n"
        PARENT_SCOPE)
  endif()
endfunction()

# The text of a manual page's section, up to the next one.
function(manual_section page name out)
  string(FIND "${page}" "\n.SH ${name}\n" start)
  if(start EQUAL -1)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${page}" ${start} -1 rest)
  string(LENGTH "\n.SH ${name}\n" heading)
  string(SUBSTRING "${rest}" ${heading} -1 rest)
  string(FIND "${rest}" "\n.SH " end)
  string(SUBSTRING "${rest}" 0 ${end} section)
  set(${out} "${section}" PARENT_SCOPE)
endfunction()

# The lines that follow each .TP of a section: the terms it describes.
function(manual_terms section out)
  string(REGEX MATCHALL "\\.TP[ 0-9]*\n[^\n]*" items "${section}")
  string(REGEX REPLACE "\\.TP[ 0-9]*\n" "" items "${items}")
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

file(READ "${PORTS_MANUAL}" ports_page)

# Each subcommand is a term of SUBCOMMANDS: its name first.
manual_section("${ports_page}" SUBCOMMANDS section)
manual_terms("${section}" terms)
set(listed "")
foreach(term IN LISTS terms)
  if(term MATCHES "^\\.B[IR]? \"?([a-z]+)")
    list(APPEND listed ${CMAKE_MATCH_1})
  endif()
endforeach()
compare("dockward-ports(1) SUBCOMMANDS" "${listed}" "${table_subcommands}")

# Each subcommand has a line of SYNOPSIS (its part up to the next .br) that names it and
# every option of its own; the lines that name no subcommand are the program's.
manual_section("${ports_page}" SYNOPSIS section)
string(REPLACE ";" "\\;" section "${section}")
string(REPLACE "\n.br\n" ";" synopsis_lines "${section}")
set(listed "")
foreach(synopsis_line IN LISTS synopsis_lines)
  string(REGEX MATCHALL "[^\n]+" macro_lines "${synopsis_line}")
  set(name "")
  set(spellings "")
  foreach(macro_line IN LISTS macro_lines)
    if(NOT name AND macro_line MATCHES "^\\.B ([a-z]+)$" AND CMAKE_MATCH_1 IN_LIST
                                                              table_subcommands)
      set(name ${CMAKE_MATCH_1})
    endif()
    string(REGEX MATCHALL " (\\\\-)+[A-Za-z][-a-z\\\\]*" found "${macro_line}")
    string(REPLACE " " "" found "${found}")
    list(APPEND spellings ${found})
  endforeach()
  if(name)
    list(APPEND listed ${name})
    string(REPLACE "\\-" "-" spellings "${spellings}")
    list(REMOVE_ITEM spellings -C)
    compare("dockward-ports(1) SYNOPSIS of ${name}" "${spellings}" "${table_options_${name}}")
  endif()
endforeach()
compare("dockward-ports(1) SYNOPSIS" "${listed}" "${table_subcommands}")

# Each field, alone or with the two of its kind, is a term of FIELDS.
manual_section("${ports_page}" FIELDS section)
manual_terms("${section}" terms)
string(REGEX MATCHALL "[a-z_]+" listed "${terms}")
list(REMOVE_ITEM listed B BR)
compare("dockward-ports(1) FIELDS" "${listed}" "${table_fields}")

# Each option, with its other spellings, is a term of OPTIONS.
manual_section("${ports_page}" OPTIONS section)
manual_terms("${section}" terms)
set(listed "")
foreach(term IN LISTS terms)
  string(REGEX MATCHALL "(^| )(\\\\-)+[A-Za-z][-a-z\\\\]*" spellings "${term}")
  foreach(spelling IN LISTS spellings)
    string(STRIP "${spelling}" spelling)
    string(REPLACE "\\-" "-" spelling "${spelling}")
    list(APPEND listed "${spelling}")
  endforeach()
endforeach()
compare("dockward-ports(1) OPTIONS" "${listed}" "${table_options}")

# Each key of the prompt, alone or with the two of its kind, is a term of dockward(1)'s
# COMMANDS; the last term is what the keys of no command do.
file(READ "${MANUAL}" editor_page)
manual_section("${editor_page}" COMMANDS section)
manual_terms("${section}" terms)
set(listed "")
foreach(term IN LISTS terms)
  if(term MATCHES "^\\.BR? ")
    string(REGEX MATCHALL "(^| |\")[A-Z0-9]( |\"|$)" keys "${term}")
    string(REGEX REPLACE "[ \"]" "" keys "${keys}")
    list(APPEND listed ${keys})
  endif()
endforeach()
compare("dockward(1) COMMANDS" "${listed}" "${table_keys}")

file(READ "${README}" readme)

# The subcommands are the rows of the table under "| Subcommand | Does |".
string(REGEX MATCH "\n\\| Subcommand \\| Does \\|\n\\|---\\|---\\|\n(\\|[^\n]*\n)+" rows "${readme}")
string(REGEX MATCHALL "\n\\| `[a-z]+" listed "${rows}")
string(REGEX REPLACE "\n\\| `" "" listed "${listed}")
compare("README subcommands" "${listed}" "${table_subcommands}")

# The fields are the names in the sentence "The fields are ...".
string(REGEX MATCH "The fields are [^.]*\\." sentence "${readme}")
string(REGEX MATCHALL "`[a-z_]+`" listed "${sentence}")
string(REPLACE "`" "" listed "${listed}")
compare("README fields" "${listed}" "${table_fields}")

# The keys are the first column of the table under "| Key | Changes |", but for the row of the
# keys that run nothing.
string(REGEX MATCH "\n\\| Key \\| Changes \\|[^\n]*\n\\|[-|]*\n(\\|[^\n]*\n)+" rows "${readme}")
string(REGEX MATCHALL "\n\\| [^|]*" cells "${rows}")
set(listed "")
foreach(cell IN LISTS cells)
  if(NOT cell MATCHES "anything else")
    string(REGEX MATCHALL "`[A-Z0-9]`" keys "${cell}")
    string(REPLACE "`" "" keys "${keys}")
    list(APPEND listed ${keys})
  endif()
endforeach()
compare("README keys" "${listed}" "${table_keys}")

if(failures)
  message(FATAL_ERROR "The documented lists differ from the program's tables:\n${failures}")
endif()
