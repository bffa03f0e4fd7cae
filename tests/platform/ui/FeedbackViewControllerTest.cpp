// The feedback conversation screen as it stands here: typed messages join the conversation, are
// kept in the sandbox (and come back when the screen opens again), and the screen says that they
// go nowhere.
#include "platform/Vendor.h"
#include "platform/ui/FeedbackViewController.h"
#include "platform/ui/TestSurface.h"
#include "support/Harness.h"
#include "support/ScreenTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Each test gets a fresh navigation stack under the window, and open() pushes feedback screens
// onto it.
class FeedbackScreenTest : public test::ScreenTest {
protected:
    FeedbackScreenTest() : ScreenTest(Pace::Fast) {}
    // Pushes a new screen without animation, then settles so its view is built and shown before
    // the caller looks at bubbles, fields or texts.
    kit::FeedbackViewController *open()
    {
        auto *screen = new kit::FeedbackViewController;
        nav->pushViewController(screen, false);
        kit::TestSurface::settle();
        return screen;
    }
    // A plain view controller sits at the root so a pushed feedback screen can be popped back to;
    // the bar is hidden so only the screen's own views are on show.
    void SetUp() override
    {
        ScreenTest::SetUp();
        nav = new kit::NavigationController(new kit::ViewController);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        kit::TestSurface::settle();
    }
    // Collects the text of each bubble label in the order bubbles() gives them, so whole
    // conversations compare as one list.
    static QStringList bubbleTexts(kit::FeedbackViewController *screen)
    {
        QStringList out;
        for (kit::Label *b : screen->bubbles())
            out << b->text();
        return out;
    }
    kit::NavigationController *nav = nullptr;
};

TEST_F(FeedbackScreenTest, MessagesAreKeptInTheSandboxAndSentNowhere)
{
    auto *screen = open();
    // The notice is on screen, and opening the screen alone has written no conversation file.
    EXPECT_TRUE(kit::TestSurface::visibleTexts(screen->view()).contains(kit::FeedbackViewController::LocalOnlyNotice));
    EXPECT_FALSE(QFile::exists(kit::FeedbackViewController::conversationPath()));

    // Blank input adds nothing.
    kit::TestSurface::typeText(screen->inputField(), QStringLiteral("   "));
    // The tap lands (it returns true), yet a text of spaces only makes no bubble.
    ASSERT_TRUE(kit::TestSurface::tap(screen->sendButton()));
    EXPECT_TRUE(screen->bubbles().isEmpty());

    // The spaces are cleared directly so they do not lead the next message.
    screen->inputField()->setText(QString());
    kit::TestSurface::typeText(screen->inputField(), QStringLiteral("签到地图能否显示上周的轨迹？"));
    ASSERT_TRUE(kit::TestSurface::tap(screen->sendButton()));
    kit::TestSurface::typeText(screen->inputField(), QStringLiteral("谢谢"));
    ASSERT_TRUE(kit::TestSurface::tap(screen->sendButton()));
    kit::TestSurface::settle();
    const QStringList typed{QStringLiteral("签到地图能否显示上周的轨迹？"), QStringLiteral("谢谢")};
    EXPECT_EQ(bubbleTexts(screen), typed);
    EXPECT_TRUE(screen->inputField()->text().isEmpty());
    // Each sent message is recorded once, in the order it was sent.
    EXPECT_EQ(kit::Feedback::submittedTexts(), typed);
    test::saveScreenshot(window.get(), QStringLiteral("feedback_conversation"));

    // Opened again, the conversation is there.
    nav->popViewController(false);
    kit::TestSurface::settle();
    QList<QString> stored;
    for (const auto &e : kit::FeedbackViewController::storedConversation())
        stored << e.text;
    EXPECT_EQ(stored, typed);
    // A second instance rebuilds its bubbles from what was stored.
    auto *again = open();
    EXPECT_EQ(bubbleTexts(again), typed);
}

TEST_F(FeedbackScreenTest, ADamagedConversationFileGivesAnEmptyConversation)
{
    const QString path = kit::FeedbackViewController::conversationPath();
    // The folder is made first, since the file is written before any screen has opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Text that is not JSON stands in for a damaged file.
    file.write("{not json");
    file.close();
    auto *screen = open();
    EXPECT_TRUE(screen->bubbles().isEmpty());
    kit::TestSurface::typeText(screen->inputField(), QStringLiteral("你好"));
    ASSERT_TRUE(kit::TestSurface::tap(screen->sendButton()));
    // After one send the stored conversation holds just the new message: the damaged contents are
    // replaced, not merged.
    ASSERT_EQ(kit::FeedbackViewController::storedConversation().size(), 1);
}

} // namespace
