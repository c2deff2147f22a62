/*
 * Test fixture that runs the simulated encoder inside a fresh sandbox folder, with helpers to read
 * its call journal and its state file.
 */
#pragma once

#include "host/settings/ProfileFile.h"
#include "host/text/CodePage.h"
#include "lock/LockDll.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The simulated encoder with its state in a fresh folder and no session open.
class EncoderSimFixture : public testing::Test {
protected:
    // The environment variable must be set before any encoder call so that the simulator uses this
    // sandbox. Any open session is ended, then the journal is emptied so the fixture's own
    // EndSession does not show up in Journal().
    EncoderSimFixture() {
        setenv("ENCODERSIM_DIR", sandbox.Dir().c_str(), 1);
        EndSession();
        sandbox.WriteFile("EncoderSim.log", "");
    }
    // Removes the variable so later code doesn't reach a deleted folder.
    ~EncoderSimFixture() override { unsetenv("ENCODERSIM_DIR"); }

    std::vector<std::string> Journal() const { return sandbox.ReadLines("EncoderSim.log"); }

    // Opens the state file fresh on each call, so reads see what the simulator or locksim wrote
    // last.
    ProfileFile State() const { return ProfileFile(sandbox.Path("EncoderSim.ini")); }

    Sandbox sandbox;
};
