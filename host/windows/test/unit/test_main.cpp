// The unit tests' main. Standard output is put in binary mode, so that CTest, reading the test
// list through Wine, gets lines without carriage returns.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <stdio.h>

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
