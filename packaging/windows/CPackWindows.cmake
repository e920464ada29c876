# Read by cpack once for each generator: the installer's file name ends in -setup.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "velmor-${CPACK_PACKAGE_VERSION}-windows-x64-setup")
else()
  set(CPACK_PACKAGE_FILE_NAME "velmor-${CPACK_PACKAGE_VERSION}-windows-x64")
endif()
