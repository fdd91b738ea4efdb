# Run by CPack on the staged files before it builds the package: Debian keeps manual pages
# compressed, as gzip -9n makes them (no name or time inside, so the same page gives the same bytes).
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man[1-9]/*.[1-9]")
foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9n "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
