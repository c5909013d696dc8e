#include "tests/support/PrivateHome.h"

#include <gtest/gtest.h>

// The main of every test program without a window.
int main(int argc, char** argv)
{
    const testsupport::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
