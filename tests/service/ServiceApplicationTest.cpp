/*
 * Installing a police provider after StartServer throws std::logic_error. The test uses a
 * temporary program folder whose PolicePortNo is 0, named through ENCODERSIM_DIR for the
 * application's lifetime.
 */
#include "service/ServiceApplication.h"

#include "../modes/FakeProviders.h"
#include "support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

TEST(ServiceApplicationTest, PoliceProviderIsInstalledOnlyBeforeTheServerStarts) {
    ProgramFolder folder{"Install.ini"};
    folder.WriteFile("Option.ini", "[SysOption]\r\nPolicePortNo=0\r\n");
    setenv("ENCODERSIM_DIR", folder.Dir().c_str(), 1);
    {
        TServiceApplication app(folder.Dir(), smPolice);
        app.InstallPoliceProvider(std::make_unique<FakePolice>());
        app.StartServer([](const std::string&) {});
        EXPECT_THROW(app.InstallPoliceProvider(std::make_unique<FakePolice>()), std::logic_error);
    }
    unsetenv("ENCODERSIM_DIR");
}

}  // namespace
