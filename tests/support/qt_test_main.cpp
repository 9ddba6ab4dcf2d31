// main() of the test programs that need a Qt application object: the shared state and the
// catalogue's own application class as the program starts them (so every test speaks the build's
// language, Qt's own texts included), on the offscreen platform, then GoogleTest.
#include "app/app.h"
#include "base/parametry.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InitParametry();
    KvApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
