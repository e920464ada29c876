# Read by cpack once for each generator.

# The installer's file name ends in -setup.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "velmor-${CPACK_PACKAGE_VERSION}-windows-x64-setup")
else()
  set(CPACK_PACKAGE_FILE_NAME "velmor-${CPACK_PACKAGE_VERSION}-windows-x64")
endif()

# Stripping a Windows program stamps it with the current time, so the zip's velmor.exe and the
# installer's would differ by a second. The strip tools take the time from SOURCE_DATE_EPOCH:
# unless the caller fixed one, it is the program's own link time, and both get the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  include(${CPACK_VELMOR_PROGRAM_FILE}) # sets velmor_program
  # little_endian_u32(OUT FILE OFFSET)
  function(little_endian_u32 out file offset)
    file(READ "${file}" hex OFFSET ${offset} LIMIT 4 HEX)
    string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" hex "${hex}")
    math(EXPR value "0x${hex}")
    set(${out} ${value} PARENT_SCOPE)
  endfunction()
  little_endian_u32(pe_header "${velmor_program}" 60)
  math(EXPR stamp_at "${pe_header} + 8")
  little_endian_u32(link_time "${velmor_program}" ${stamp_at})
  set(ENV{SOURCE_DATE_EPOCH} ${link_time})
endif()
