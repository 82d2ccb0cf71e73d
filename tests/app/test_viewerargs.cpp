// The viewer's command line: its own options, and Qt's standard ones let through for QApplication.

#include <gtest/gtest.h>

#include "app/viewerargs.h"

TEST(ViewerArgs, OwnAndQtOptions) {
    using A = app::ViewerArgs::Action;
    const struct {
        QStringList args;
        A action;
        const char* dir;   // nullptr: no --dir
        const char* text;  // what the help or the error contains
    } cases[] = {
        {{}, A::Run, nullptr, ""},
        {{"--dir", "/srv/x"}, A::Run, "/srv/x", ""},
        {{"--dir=/srv/y"}, A::Run, "/srv/y", ""},
        {{"-dir", "/srv/z"}, A::Run, "/srv/z", ""},
        {{"--version"}, A::Version, nullptr, ""},
        {{"-v"}, A::Version, nullptr, ""},
        {{"--help"}, A::Help, nullptr, "Usage: skorna"},
        {{"-h"}, A::Help, nullptr, "--dir DIR"},
        // Qt's own, in the forms Qt takes them.
        {{"-platform", "offscreen", "--dir", "/d"}, A::Run, "/d", ""},
        {{"--platform", "xcb"}, A::Run, nullptr, ""},
        {{"-style", "fusion", "-reverse"}, A::Run, nullptr, ""},
        {{"-style=fusion", "-stylesheet", "a.qss"}, A::Run, nullptr, ""},
        {{"-qwindowgeometry", "800x600+0+0", "-qwindowtitle", "x", "-session", "s1"}, A::Run, nullptr, ""},
        {{"-display", ":1", "-geometry", "640x480", "-name", "skorna", "-nograb"}, A::Run, nullptr, ""},
        {{"-platformtheme", "gtk3", "-plugin", "evdevtouch", "-widgetcount"}, A::Run, nullptr, ""},
        // Refused.
        {{"--bogus"}, A::Error, nullptr, "bogus"},
        {{"-platform"}, A::Error, nullptr, "platform"},
        {{"--dir"}, A::Error, nullptr, "dir"},
        {{"scheme.shm"}, A::Error, nullptr, "unexpected argument 'scheme.shm'"},
    };
    for (const auto& c : cases) {
        QStringList args{"skorna"};
        args << c.args;
        SCOPED_TRACE(args.join(' ').toStdString());
        const app::ViewerArgs r = app::parseViewerArgs(args);
        EXPECT_EQ(r.action, c.action) << r.text;
        EXPECT_EQ(r.dir.value_or("(none)"), c.dir ? c.dir : "(none)");
        EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
    }
}
