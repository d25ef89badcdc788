#include <gtest/gtest.h>
TEST(hostileInput, placeholder) {}
