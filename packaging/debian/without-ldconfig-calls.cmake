# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS).
#
# CPack's DEB generator gives every package with a shared library under
# /usr/lib a postinst and a postrm that call ldconfig, and has no setting to
# leave them out. The package activates the ldconfig trigger instead
# (debian/triggers), so the two scripts go: without them the package keeps to
# Debian's way, and `dpkg -r` leaves nothing of it behind.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  if(EXISTS ${tree}/DEBIAN/postinst OR EXISTS ${tree}/DEBIAN/postrm)
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build ${tree} ${deb}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
