#pragma once

#include <string>
#include <vector>

// Reads a SQLite file the way an outside tool would: every value as text, NULL as "NULL".
std::vector<std::vector<std::string>> QueryDatabase(const std::string& path,
                                                    const std::string& sql);

// Makes a new SQLite file at the path with the statements; throws when the file exists.
void CreateDatabase(const std::string& path, const std::string& sql);
// Makes a new, empty record store at the path from sql/Client.sql, as an installation does.
void CreateRecordStore(const std::string& path);
