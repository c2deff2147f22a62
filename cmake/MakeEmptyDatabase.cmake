# Lays down an empty record store from the schema, unless one is already there.
# cmake -DSCHEMA=... -DDATABASE=... -P MakeEmptyDatabase.cmake
if(EXISTS "${DATABASE}")
  return()
endif()
find_program(SQLITE3 sqlite3 REQUIRED)
execute_process(COMMAND "${SQLITE3}" "${DATABASE}.new" INPUT_FILE "${SCHEMA}"
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${DATABASE}.new")
  message(FATAL_ERROR "cannot create ${DATABASE} from ${SCHEMA}")
endif()
file(RENAME "${DATABASE}.new" "${DATABASE}")
