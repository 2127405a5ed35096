# hidapi's Windows backend (windows/hid.c) built from hidapi's source tree into a static library,
# for the Windows programs: SERVOPROG_HIDAPI_SOURCE names the tree (scripts/cross-windows takes it
# from Debian's hidapi source package; a release of hidapi 0.13 or later has the same layout).
# The backend loads hid.dll and cfgmgr32.dll at run time; nothing else needs linking.
if(NOT EXISTS ${SERVOPROG_HIDAPI_SOURCE}/windows/hid.c OR NOT EXISTS ${SERVOPROG_HIDAPI_SOURCE}/hidapi/hidapi.h)
  message(FATAL_ERROR "SERVOPROG_HIDAPI_SOURCE=${SERVOPROG_HIDAPI_SOURCE} is not a hidapi source tree "
                      "(windows/hid.c and hidapi/hidapi.h are missing)")
endif()
if(NOT WIN32)
  message(FATAL_ERROR "SERVOPROG_HIDAPI_SOURCE builds hidapi's Windows backend: for Windows only")
endif()
enable_language(C)
add_library(servoprog_hidapi_backend STATIC ${SERVOPROG_HIDAPI_SOURCE}/windows/hid.c)
target_include_directories(servoprog_hidapi_backend SYSTEM PUBLIC ${SERVOPROG_HIDAPI_SOURCE}/hidapi
                           PRIVATE ${SERVOPROG_HIDAPI_SOURCE}/windows)
# Not the project's code: its warnings are hidapi's to mend.
if(MSVC)
  target_compile_options(servoprog_hidapi_backend PRIVATE /W0)
else()
  target_compile_options(servoprog_hidapi_backend PRIVATE -w)
endif()
