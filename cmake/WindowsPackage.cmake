# The Windows zip, made by the windows-package workflow preset (cpack -G ZIP
# from the windows preset's build): struvu-<version>-win64.zip holding one
# folder of that name with struvu.exe (as linked, with the built-in
# colours), README.txt and LICENSE.txt, the text files with Windows line
# ends so that any editor of Windows shows them. struvu.exe needs nothing
# beside it.
foreach(text README.md LICENSE)
  get_filename_component(base ${text} NAME_WE)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${text})
    file(READ ${PROJECT_SOURCE_DIR}/${text} contents)
    string(REPLACE "\r\n" "\n" contents "${contents}")
    string(REPLACE "\n" "\r\n" contents "${contents}")
    file(WRITE ${CMAKE_BINARY_DIR}/package-files/${base}.txt "${contents}")
    install(FILES ${CMAKE_BINARY_DIR}/package-files/${base}.txt DESTINATION .)
  else()
    message(WARNING "${text} is missing: the Windows zip goes without it")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE)
install(PROGRAMS $<TARGET_FILE_DIR:struvu>/as-built/$<TARGET_FILE_NAME:struvu> DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME struvu)
set(CPACK_PACKAGE_VENDOR "The STRUVU developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME struvu-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
