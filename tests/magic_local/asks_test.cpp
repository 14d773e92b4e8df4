// An ask's amount applied to what the edit holds: a length asked as "30
// seconds", "5 seconds longer", "3 seconds shorter" or "twice as long".

#include <gtest/gtest.h>

#include "magic/local/asks.h"

namespace qf {
namespace {

TEST(Asks, AnAmountIsAppliedToWhatIsThereAsItWasAsked) {
    struct Row {
        AskAmount amount;
        double current;
        std::optional<double> result;
    };
    const std::vector<Row> rows{
        {AskAmount::absolute(30), 10, 30},  {AskAmount::relative(5), 10, 15}, {AskAmount::relative(-3), 10, 7},
        {AskAmount::factor(2), 10, 20},     {AskAmount::factor(0.5), 10, 5},  {AskAmount{}, 10, std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(r.amount.applied(r.current), r.result) << r.amount.value;
    EXPECT_FALSE(AskAmount{}.given());
    EXPECT_TRUE(AskAmount::relative(-6).given());
}

}  // namespace
}  // namespace qf
