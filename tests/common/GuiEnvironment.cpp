#include <QGuiApplication>
#ifdef OSTREL_TEST_WIDGETS
#include <QApplication>
#endif

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every test program runs inside a GUI application: fonts, the font database and images need one.
// The window's tests need a widgets application. The tests run on the offscreen platform.
class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ostrel-test";
        static char* argv[] = {name, nullptr};
#ifdef OSTREL_TEST_WIDGETS
        m_app = std::make_unique<QApplication>(argc, argv);
#else
        m_app = std::make_unique<QGuiApplication>(argc, argv);
#endif
    }
    void TearDown() override
    {
        m_app.reset();
    }

private:
    std::unique_ptr<QGuiApplication> m_app;
};

const ::testing::Environment* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace
