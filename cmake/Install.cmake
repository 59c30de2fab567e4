# The installation in the desktop's layout under any prefix (cmake --install build --prefix P):
#   P/bin/vantrel, P/bin/mirovel-thumbnailer   links to the programs
#   P/lib/mirovel/                             the programs, their libraries, the control and
#                                              resource modules (found beside the program, RPATH $ORIGIN)
#   P/share/mirovel/                           samples, picture libraries, shapes, help pages
#   P/share/applications, icons, mime, metainfo, thumbnailers   the desktop's files
# The program finds its data from its own place (platform/base/Folders), so the tree may be moved.
set(MIROVEL_INSTALL_LIB lib/mirovel)
set(MIROVEL_INSTALL_DATA share/mirovel)
set(MIROVEL_APP_ID org.mirovel.Mirovel)
set(desktop_dir ${CMAKE_SOURCE_DIR}/data/desktop)

# The icon the staged program shows, where it looks for it.
file(GLOB_RECURSE icon_pngs CONFIGURE_DEPENDS RELATIVE ${desktop_dir}/icons ${desktop_dir}/icons/*.png)
set(staged_icons)
foreach(png IN LISTS icon_pngs)
  add_custom_command(OUTPUT ${MIROVEL_STAGE}/icons/hicolor/${png}
    COMMAND ${CMAKE_COMMAND} -E copy ${desktop_dir}/icons/${png} ${MIROVEL_STAGE}/icons/hicolor/${png}
    DEPENDS ${desktop_dir}/icons/${png} VERBATIM)
  list(APPEND staged_icons ${MIROVEL_STAGE}/icons/hicolor/${png})
endforeach()
add_custom_target(mirovel-icons ALL DEPENDS ${staged_icons})

set(programs)
foreach(t IN ITEMS vantrel mirovel-thumbnailer)
  if(TARGET ${t})
    list(APPEND programs ${t})
  endif()
endforeach()
set(modules)
foreach(t IN ITEMS mirovel-platform dibcore image textctl res-vantrel res-image)
  if(TARGET ${t})
    list(APPEND modules ${t})
  endif()
endforeach()
# Everything the installation holds, built by one target (scripts/package).
add_custom_target(mirovel-installable)
add_dependencies(mirovel-installable ${programs} ${modules} mirovel-data mirovel-icons)
if(TARGET vantrel-help)
  add_dependencies(mirovel-installable vantrel-help)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${MIROVEL_INSTALL_LIB})
install(TARGETS ${modules} LIBRARY DESTINATION ${MIROVEL_INSTALL_LIB} RUNTIME DESTINATION ${MIROVEL_INSTALL_LIB})

install(DIRECTORY ${MIROVEL_STAGE}/samples ${MIROVEL_STAGE}/frames ${MIROVEL_STAGE}/blend
                  ${MIROVEL_STAGE}/Background ${MIROVEL_STAGE}/shape ${MIROVEL_BIN}/vantrel.chm
        DESTINATION ${MIROVEL_INSTALL_DATA})
install(FILES ${MIROVEL_BIN}/transparent.bmp DESTINATION ${MIROVEL_INSTALL_DATA})

install(FILES ${desktop_dir}/${MIROVEL_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${desktop_dir}/${MIROVEL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${desktop_dir}/${MIROVEL_APP_ID}.xml DESTINATION share/mime/packages)
install(FILES ${desktop_dir}/${MIROVEL_APP_ID}.thumbnailer DESTINATION share/thumbnailers)
install(FILES ${desktop_dir}/${MIROVEL_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(DIRECTORY ${desktop_dir}/icons/ DESTINATION share/icons/hicolor)

# Links: the programs on the PATH, and the help pages and the pattern picture where the program
# looks for them beside itself. Relative, so that the tree may be moved.
set(links
  "bin/vantrel|../${MIROVEL_INSTALL_LIB}/vantrel"
  "bin/mirovel-thumbnailer|../${MIROVEL_INSTALL_LIB}/mirovel-thumbnailer"
  "${MIROVEL_INSTALL_LIB}/vantrel.chm|../../${MIROVEL_INSTALL_DATA}/vantrel.chm"
  "${MIROVEL_INSTALL_LIB}/transparent.bmp|../../${MIROVEL_INSTALL_DATA}/transparent.bmp")
foreach(link IN LISTS links)
  string(REPLACE "|" ";" parts "${link}")
  list(GET parts 0 name)
  list(GET parts 1 target)
  install(CODE "
    set(at \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${name}\")
    get_filename_component(dir \"\${at}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${dir}\")
    file(REMOVE_RECURSE \"\${at}\")
    message(STATUS \"Linking: \${at} -> ${target}\")
    file(CREATE_LINK \"${target}\" \"\${at}\" SYMBOLIC)")
endforeach()
