# The workbench's icon theme under "ide_icons:": PNGs of the oxygen icon theme
# (Debian package oxygen-icon-theme) compiled into the program, laid out as
# <size>/<name>.png for the sizes 16, 22, 32, 48 and 64. Names the theme
# lacks are left out and give empty icons. An entry "name=File" takes the
# theme's File.png under our name (the theme spells some application icons
# with capitals). Icons of our own are the SVG drawings of icons/scalable-custom/, under
# the same path: "draw-triangle3", the Delta-L+ tools' icon, where the theme has a plain
# grey triangle.
# The same resource holds the application icon under "app_icons:", laid out as
# <size>/app_icon.png: the theme's generic engineering icon, in the sizes the
# theme has (16 to 256; it has no 24, which Qt scales from the nearest).
set(ORIM_IDE_ICON_NAMES
  application-exit application-pdf archive-insert archive-remove arrow-down arrow-left arrow-right
  arrow-up
  configure dialog-ok-apply document-close document-export
  document-import document-new document-open document-open-folder document-print
  document-properties document-rename document-revert document-save document-save-all
  document-save-as edit-clear edit-copy edit-delete edit-select edit-select-all go-next
  go-previous hamburger help-about help-contents image-svg+xml image-x-generic inode-directory kmag
  list-remove office-chart-line office-chart-line-percentage page-simple process-stop run-build
  system-run view-fullscreen
  view-list-details view-refresh zoom-in zoom-original zoom-out
  charm=Charm)
set(ORIM_IDE_ICON_THEME_DIR "/usr/share/icons/oxygen/base" CACHE PATH
  "Folder of the icon theme the workbench icons come from")
set(ORIM_APP_ICON_NAME applications-engineering CACHE STRING
  "Name of the icon theme's icon that is the application icon")

function(orim_ide_icon_resource out_var)
  set(entries "")
  foreach(entry IN LISTS ORIM_IDE_ICON_NAMES)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts -1 theme_name)
    foreach(size 16 22 32 48 64)
      file(GLOB found "${ORIM_IDE_ICON_THEME_DIR}/${size}x${size}/*/${theme_name}.png")
      list(SORT found)
      if(found)
        list(GET found 0 file)
        string(APPEND entries "    <file alias=\"${size}/${name}.png\">${file}</file>\n")
      endif()
    endforeach()
  endforeach()
  file(GLOB custom "${CMAKE_CURRENT_SOURCE_DIR}/icons/scalable-custom/*.svg")
  list(SORT custom)
  foreach(file IN LISTS custom)
    get_filename_component(name "${file}" NAME)
    string(APPEND entries "    <file alias=\"scalable-custom/${name}\">${file}</file>\n")
  endforeach()
  set(app_entries "")
  foreach(size 16 22 24 32 48 64 128 256)
    file(GLOB found "${ORIM_IDE_ICON_THEME_DIR}/${size}x${size}/*/${ORIM_APP_ICON_NAME}.png")
    list(SORT found)
    if(found)
      list(GET found 0 file)
      string(APPEND app_entries "    <file alias=\"${size}/app_icon.png\">${file}</file>\n")
    endif()
  endforeach()
  if(entries STREQUAL "" OR app_entries STREQUAL "")
    message(WARNING "No workbench icons found under ${ORIM_IDE_ICON_THEME_DIR}; "
                    "install oxygen-icon-theme.")
  endif()
  set(qrc "${CMAKE_CURRENT_BINARY_DIR}/ide_icons.qrc")
  file(WRITE "${qrc}.in"
    "<!DOCTYPE RCC><RCC version=\"1.0\">\n  <qresource prefix=\"/ide_icons\">\n${entries}  </qresource>\n"
    "  <qresource prefix=\"/app_icons\">\n${app_entries}  </qresource>\n</RCC>\n")
  configure_file("${qrc}.in" "${qrc}" COPYONLY)
  set(${out_var} "${qrc}" PARENT_SCOPE)
endfunction()
