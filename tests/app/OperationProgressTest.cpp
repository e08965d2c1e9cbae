// The progress dialog of a long page operation: hidden for the first half second, then showing
// what runs and how far, and Cancel turning the report to false.
#include "app/TOperationProgress.h"

#include <QProgressDialog>
#include <gtest/gtest.h>

TEST(OperationProgressTest, AppearsAfterHalfASecondWithWhatRunsAndStopsOnCancel)
{
    qint64 now = 0;
    TOperationProgress progress(nullptr, QStringLiteral("Saving"));
    progress.OnClock = [&] { return now; };
    TProgressFunc report = progress.Func();
    now = 499;
    EXPECT_TRUE(report(1, 4));
    EXPECT_EQ(progress.Dialog(), nullptr);
    now = 500;
    EXPECT_TRUE(report(3LL << 29, 3LL << 30));
    ASSERT_NE(progress.Dialog(), nullptr);
    EXPECT_EQ(progress.Dialog()->labelText(), QStringLiteral("Saving: 1.5 GiB of 3 GiB"));
    EXPECT_EQ(progress.Dialog()->value(), 500);
    EXPECT_EQ(progress.Dialog()->windowModality(), Qt::ApplicationModal);
    progress.Dialog()->cancel();
    now = 600;
    EXPECT_FALSE(report(4, 4));
    EXPECT_FALSE(report(4, 4));
}
