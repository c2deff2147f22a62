/*
 * Tests that the base doorlock does nothing: every call returns false and cardNo is not changed.
 */
#include "lock/BaseDoorlock.h"

#include <gtest/gtest.h>

namespace {

TEST(BaseDoorlockTest, DoesNothingAndAnswersFalse) {
    TBaseDoorlock base;
    int64_t cardNo = 5;
    EXPECT_FALSE(base.Open());
    EXPECT_FALSE(base.Close());
    EXPECT_FALSE(base.ReadCard(cardNo));
    EXPECT_FALSE(base.EraseCard());
    EXPECT_FALSE(base.IssueCard("", "", "", "", "", 0, 0, 0, 0, false, cardNo));
    EXPECT_EQ(cardNo, 5);
}

}  // namespace
