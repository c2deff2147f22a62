#include "host/settings/StoreOption.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(StoreOptionTest, EngineAndConnectionAreReadAndAnUnknownEngineIsSqlite) {
    struct Case {
        const char* file;
        TStoreOption::TEngine engine;
        const char* connection;
    };
    const Case cases[] = {
        {"", TStoreOption::TEngine::Sqlite, ""},
        {"[Store]\r\nEngine=PostgreSQL\r\nConnection= host=db1 dbname=doorlock \r\n",
         TStoreOption::TEngine::Postgresql, "host=db1 dbname=doorlock"},
        {"[store]\r\nengine= sqlite \r\n", TStoreOption::TEngine::Sqlite, ""},
        {"[Store]\r\nEngine=mysql\r\n", TStoreOption::TEngine::Sqlite, ""},
    };
    for (const Case& c : cases) {
        Sandbox folder;
        folder.WriteFile("Option.ini", c.file);
        TStoreOption option(folder.Path("Option.ini"));
        option.Load();
        EXPECT_EQ(option.Engine, c.engine) << c.file;
        EXPECT_EQ(option.Connection, c.connection) << c.file;
    }
}

// Read as libpq reads a connection string: a key, =, a word or a quoted value.
TEST(StoreOptionTest, PasswordIsFoundInEveryFormLibpqTakes) {
    const std::pair<const char*, bool> cases[] = {
        {"host=db1 dbname=doorlock user=desk1", false},
        {"host=db1 password=secret", true},
        {"host=db1 password = 'se cret'", true},
        {"host=db1 password=", true},
        {"password='x' host=db1", true},
        {"application_name='password=x' host=db1", false},
        {"application_name=pass\\ word=x host=db1", false},
        {"passfile=/etc/doorlock/pgpass host=db1", false},
        {"postgresql://desk1@db1/doorlock", false},
        {"postgresql://desk1:secret@db1/doorlock", true},
        {"postgres://db1/doorlock?user=desk1&password=secret", true},
        {"postgresql://db1/doorlock?passfile=/etc/pgpass", false},
        {"", false},
    };
    for (const auto& [connection, holds] : cases) {
        EXPECT_EQ(ConnectionHasPassword(connection), holds) << connection;
    }
}

}  // namespace
