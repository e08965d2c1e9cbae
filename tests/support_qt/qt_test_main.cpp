// Entry point of the Qt test binaries: one QApplication for the whole run, offscreen unless told otherwise.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/TestCacheDir.h"
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TestCacheDir cache;
    QApplication app(argc, argv);
    // As the program names its settings, in the temporary config folder above.
    QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
