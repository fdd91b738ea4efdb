# What the Debian package's own files say once, for the install rules that repeat it: the day of
# the last release from debian/changelog (VANTOLI_RELEASE_DATE, as YYYY-MM-DD), and the package's
# long description from debian/control as XML paragraphs (VANTOLI_DESCRIPTION_XML).
set(debian ${PROJECT_SOURCE_DIR}/debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian}/changelog ${debian}/control)

# The first entry's trailer line ends in its date, as date --rfc-email writes it.
file(STRINGS ${debian}/changelog trailer REGEX "^ -- .+  [A-Z][a-z][a-z], " LIMIT_COUNT 1)
if(NOT trailer MATCHES "  ([^ ].+)$")
    message(FATAL_ERROR "debian/changelog has no dated entry")
endif()
execute_process(COMMAND date --utc "--date=${CMAKE_MATCH_1}" +%F
    OUTPUT_VARIABLE VANTOLI_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The lines below the Description field, each one space in, " ." between paragraphs.
file(READ ${debian}/control control)
if(NOT control MATCHES "\nDescription:[^\n]*((\n [^\n]*)+)")
    message(FATAL_ERROR "debian/control has no long description")
endif()
set(description "${CMAKE_MATCH_1}")
string(REPLACE "&" "&amp;" description "${description}")
string(REPLACE "<" "&lt;" description "${description}")
# Lines joined with a blank, paragraphs (marked with a tab meanwhile) with the metadata's indentation.
string(REPLACE "\n .\n " "\t" description "${description}")
string(REPLACE "\n " " " description "${description}")
string(STRIP "${description}" description)
string(REPLACE "\t" "</p>\n    <p>" description "${description}")
set(VANTOLI_DESCRIPTION_XML "<p>${description}</p>")
