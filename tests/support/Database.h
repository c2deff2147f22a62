#pragma once

#include <string>
#include <vector>

// Reads a SQLite file the way an outside tool would: every value as text, NULL as "NULL".
std::vector<std::vector<std::string>> QueryDatabase(const std::string& path,
                                                    const std::string& sql);
