# Fails when a program imports a DLL that Windows does not bring itself, which
# a user would have to find and put beside it.
#   cmake -DOBJDUMP=... -DPROGRAMS="a.exe;b.exe" -P system-dlls-only.cmake
cmake_minimum_required(VERSION 3.20)
set(system_dlls KERNEL32.dll msvcrt.dll SHELL32.dll USER32.dll ADVAPI32.dll)
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
  if(NOT imports)
    message(FATAL_ERROR "${program}: no imports found; is it a Windows program?")
  endif()
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    if(NOT dll IN_LIST system_dlls)
      message(FATAL_ERROR "${program} needs ${dll}, which Windows does not bring")
    endif()
  endforeach()
  message(STATUS "${program}: ${imports}")
endforeach()
