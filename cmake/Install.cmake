# What `cmake --install` lays down. The programs and the encoder library share one private
# folder, because the programs find the library beside themselves (RUNPATH $ORIGIN) and a vendor's
# library replaces the simulated one by being put there.
include(GNUInstallDirs)

set(DOORLOCK_INSTALL_DIR lib/doorlock CACHE STRING
    "Folder of the programs and the encoder library, under the prefix")
set(DOORLOCK_DATA_DIR /var/lib/doorlock CACHE PATH "Data directory the system unit runs with")
set(DOORLOCK_UNIT_DIR lib/systemd/system CACHE STRING "Folder of the systemd unit, under the prefix")

set(doorlock_programs doorlockd doorlock-client doorlock-journal locksim)
set_target_properties(${doorlock_programs} lockdll PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${doorlock_programs} lockdll
        RUNTIME DESTINATION ${DOORLOCK_INSTALL_DIR} COMPONENT server
        LIBRARY DESTINATION ${DOORLOCK_INSTALL_DIR} COMPONENT server)

# The empty record store an installation starts from; the one in the build tree may hold cards.
set(doorlock_empty_store ${CMAKE_BINARY_DIR}/packaging/Client.db)
add_custom_command(OUTPUT ${doorlock_empty_store}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${doorlock_empty_store}
  COMMAND ${CMAKE_COMMAND} -DSCHEMA=${CMAKE_SOURCE_DIR}/sql/Client.sql
          -DDATABASE=${doorlock_empty_store} -P ${CMAKE_SOURCE_DIR}/cmake/MakeEmptyDatabase.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/sql/Client.sql ${CMAKE_SOURCE_DIR}/cmake/MakeEmptyDatabase.cmake
  COMMENT "Empty Client.db for installations")
add_custom_target(empty_client_db ALL DEPENDS ${doorlock_empty_store})
install(FILES sql/Client.sql sql/Client.postgresql.sql ${doorlock_empty_store}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doorlock COMPONENT server)

# The unit names the programs where this installation puts them: CPack installs under its own
# prefix, so the path is settled at install time.
set(doorlock_unit ${CMAKE_BINARY_DIR}/packaging/doorlockd.service)
install(CODE "
  set(DOORLOCK_PROGRAM_DIR \"\${CMAKE_INSTALL_PREFIX}/${DOORLOCK_INSTALL_DIR}\")
  set(DOORLOCK_DATA_DIR \"${DOORLOCK_DATA_DIR}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/doorlockd.service.in\" \"${doorlock_unit}\" @ONLY)
  " COMPONENT server)
install(FILES ${doorlock_unit} DESTINATION ${DOORLOCK_UNIT_DIR} COMPONENT server)

# The programs an administrator types also answer from the command path.
function(doorlock_install_command_link program destination component)
  file(RELATIVE_PATH target /${destination} /${DOORLOCK_INSTALL_DIR}/${program})
  set(link ${CMAKE_BINARY_DIR}/packaging/links/${destination}/${program})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/links/${destination})
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${destination} COMPONENT ${component})
endfunction()
doorlock_install_command_link(doorlockd ${CMAKE_INSTALL_SBINDIR} server)
doorlock_install_command_link(doorlock-client ${CMAKE_INSTALL_BINDIR} server)
doorlock_install_command_link(doorlock-journal ${CMAKE_INSTALL_BINDIR} server)
doorlock_install_command_link(locksim ${CMAKE_INSTALL_BINDIR} server)

if(DOORLOCK_GUI)
  set_target_properties(doorlock-gui PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS doorlock-gui RUNTIME DESTINATION ${DOORLOCK_INSTALL_DIR} COMPONENT desktop)
  doorlock_install_command_link(doorlock-gui ${CMAKE_INSTALL_BINDIR} desktop)
endif()
