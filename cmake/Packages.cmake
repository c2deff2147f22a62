# Debian packages: `cpack -G DEB` in a tree configured with -DCMAKE_INSTALL_PREFIX=/usr
# (scripts/packages.sh does both) gives doorlock-server and, with the desktop program,
# doorlock-desktop.
set(CPACK_PACKAGE_NAME doorlock)
set(CPACK_PACKAGE_VENDOR "${DOORLOCK_COMPANY}")
set(CPACK_PACKAGE_CONTACT "CorvaneHalvex Hotel Systems <support@corvanehalvex.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The encoder library is the programs' own, not a system library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${DOORLOCK_BIN_DIR})

set(CPACK_COMPONENTS_ALL server)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME doorlock-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, init-system-helpers (>= 1.54~)")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS sqlite3)
# The first line is the synopsis.
set(CPACK_DEBIAN_SERVER_DESCRIPTION
    "door-lock interface server for hotels
doorlockd takes a hotel PMS's key-card requests (XML over TCP) and carries
them out on the front desk's key-card encoder through the lock vendor's
library: new and duplicate guest cards, reading and erasing a card. It keeps
per-room check-in times and a journal of issued cards, and a daily log.

This package holds the service with its systemd unit, the command-line client
doorlock-client, doorlock-journal to export the card journal as CSV, and a
simulated encoder library with its tool locksim for machines without the
vendor's encoder.")
set(doorlock_server_scripts postinst prerm postrm)
list(TRANSFORM doorlock_server_scripts PREPEND ${CMAKE_SOURCE_DIR}/packaging/server/)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${doorlock_server_scripts})

if(DOORLOCK_GUI)
  list(APPEND CPACK_COMPONENTS_ALL desktop)
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME doorlock-desktop)
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "doorlock-server (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_DESKTOP_DESCRIPTION
      "door-lock interface server for hotels - desktop program
doorlock-gui runs the door-lock interface server with an administrator
window: the log of the running server, the encoder's options, a test dialog
for the encoder and the administrator password.")
endif()

# Each package carries its copyright and changelog, as Debian's policy asks.
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
foreach(component server desktop)
  set(doc_dir ${CMAKE_BINARY_DIR}/packaging/doc/${component})
  file(MAKE_DIRECTORY ${doc_dir})
  file(COPY_FILE ${CMAKE_SOURCE_DIR}/packaging/copyright ${doc_dir}/copyright)
  execute_process(COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog
                  OUTPUT_FILE ${doc_dir}/changelog.gz)
  if(component STREQUAL server OR DOORLOCK_GUI)
    install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/doorlock-${component} COMPONENT ${component})
  endif()
endforeach()
install(FILES README.md docs/protocol.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/doorlock-server
        COMPONENT server)
install(DIRECTORY docs/examples DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/doorlock-server
        COMPONENT server)

include(CPack)
