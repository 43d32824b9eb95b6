// The test main: binds the main run loop to the test thread, then runs the tests.
#include <gtest/gtest.h>

#include "Platform/Dispatch/RunLoop.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Worker threads exist from the first queue use on, so death tests re-run the binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::RunLoop::main().bindToCurrentThread();
    return RUN_ALL_TESTS();
}
