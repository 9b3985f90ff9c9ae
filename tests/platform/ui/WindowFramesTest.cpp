// Window places on a real X display with a window manager, where each window has a frame and a
// title bar: the offscreen platform has no frames, and hides every mistake between the inside
// of a window and its frame. The program starts its own Xvfb and openbox on a free display.

#include "platform/ini/IniFile.h"
#include "platform/ui/FormPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

/// A private X display (Xvfb, on a number it chose itself) with openbox managing its windows.
/// Started with fork and exec, before any application object exists: Qt opens the display when
/// its application object is made.
class PrivateDesktop {
public:
    bool start()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return false;
        // Xvfb writes the display number it took to the descriptor given.
        const std::string fd = std::to_string(pipeEnds[1]);
        m_server = launch({"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, pipeEnds[1]);
        close(pipeEnds[1]);
        std::string number;
        char c = 0;
        while (m_server > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeEnds[0]);
        if (number.empty())
            return false;
        m_display = ":" + number;
        setenv("DISPLAY", m_display.c_str(), 1);
        m_manager = launch({"openbox"}, -1);
        // Windows mapped before the manager runs would never be framed: wait until it says it
        // manages the screen.
        for (int tries = 0; m_manager > 0 && tries < 100; ++tries) {
            if (std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0)
                return true;
            usleep(100 * 1000);
        }
        return false;
    }
    ~PrivateDesktop()
    {
        for (pid_t p : {m_manager, m_server})
            if (p > 0) {
                kill(p, SIGTERM);
                waitpid(p, nullptr, 0);
            }
    }

private:
    static pid_t launch(std::vector<const char*> arguments, int keptDescriptor)
    {
        arguments.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            if (keptDescriptor < 0) {
                // openbox speaks on its standard output; the test's output stays readable.
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, STDOUT_FILENO);
            }
            execvp(arguments[0], const_cast<char* const*>(arguments.data()));
            _exit(127);
        }
        return pid;
    }

    pid_t m_server = -1;
    pid_t m_manager = -1;
    std::string m_display;
};

class WindowFramesTest : public ::testing::Test {
protected:
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Korvane.ini")); }

    /// Opens a window kept under one section, lets the window manager frame it, and closes it;
    /// `before` runs before it is shown. Returns the frame's and the inside's place while open.
    std::pair<QRect, QRect> openAndClose(ui::FormPlacement::Keep keep, const std::function<void(QDialog&)>& before = {})
    {
        QDialog window;
        window.resize(300, 200);
        auto* placement = new ui::FormPlacement(&window, iniPath(), QStringLiteral("TFrmAP001_010"), keep);
        placement->follow();
        if (before)
            before(window);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The manager frames and places the window after mapping it: wait until the frame is
        // known and the place has stopped changing for a few samples (on a busy machine the
        // manager may pause between framing and placing).
        std::pair<QRect, QRect> place{window.frameGeometry(), window.geometry()};
        int unchanged = 0;
        QTest::qWaitFor(
            [&] {
                QTest::qWait(100);
                const std::pair<QRect, QRect> now{window.frameGeometry(), window.geometry()};
                // Qt learns the frame from the manager a moment after the window is placed.
                const bool framed = now.first.width() > now.second.width() && now.first.height() > now.second.height();
                unchanged = now == place && framed ? unchanged + 1 : 0;
                place = now;
                return unchanged >= 3;
            },
            10000);
        window.close();
        return place;
    }

    QTemporaryDir m_dir;
};

// Opened and closed again and again, a framed window stays exactly where it was: the manager
// puts the same frame around the same inside.
TEST_F(WindowFramesTest, AFramedWindowReopensWhereItWasClosed)
{
    for (const auto keep : {ui::FormPlacement::Keep::Position, ui::FormPlacement::Keep::PositionAndSize}) {
        QFile::remove(iniPath());
        const auto [frame, inside] = openAndClose(keep, [](QDialog& w) { w.move(160, 151); });
        ASSERT_GT(inside.top(), frame.top()) << "the window manager gave the window no title bar";
        EXPECT_EQ(frame.topLeft(), QPoint(160, 151));
        for (int opening = 1; opening < 4; ++opening)
            EXPECT_EQ(openAndClose(keep).second, inside) << "opening " << opening;
    }
}

// A window kept partly off the screen (the screen was larger, or a second one is gone) comes
// back wholly on it; one kept wholly off every screen opens where the desktop puts it.
TEST_F(WindowFramesTest, AKeptPlaceOffTheScreenComesBackOnIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ini::IniFile ini(iniPath());
    const QString section = QStringLiteral("TFrmAP001_010");
    const struct {
        int left, top;
    } places[] = {{screen.right() - 100, 300}, {-200, screen.bottom() - 50}, {400, -150}};
    for (const auto& kept : places) {
        ini.writeInteger(section, QStringLiteral("Left"), kept.left);
        ini.writeInteger(section, QStringLiteral("Top"), kept.top);
        ini.writeInteger(section, QStringLiteral("Width"), 300);
        ini.writeInteger(section, QStringLiteral("Height"), 200);
        const auto [frame, inside] = openAndClose(ui::FormPlacement::Keep::PositionAndSize);
        EXPECT_TRUE(screen.contains(inside)) << kept.left << "," << kept.top;
        EXPECT_EQ(inside.size(), QSize(300, 200));
    }
    ini.writeInteger(section, QStringLiteral("Left"), screen.right() + 500);
    const auto [frame, inside] = openAndClose(ui::FormPlacement::Keep::PositionAndSize);
    EXPECT_TRUE(screen.intersects(inside));
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    PrivateDesktop desktop;
    if (!desktop.start()) {
        fprintf(stderr, "Xvfb and openbox could not be started (install-deps.sh test installs them)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
