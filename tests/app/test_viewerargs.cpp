// The viewer's command line: its own options, and Qt's standard ones let through for QApplication.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include "app/viewerargs.h"
#include "support/helplanguage.h"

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

TEST(ViewerArgs, SchemeFilesAmongTheOptions) {
    const app::ViewerArgs r = app::parseViewerArgs(
        {"skorna", "a.shm", "-platform", "offscreen", "/x/b c.shm", "--dir", "/d", "--", "-odd.shm"});
    EXPECT_EQ(r.action, app::ViewerArgs::Action::Run) << r.text;
    EXPECT_EQ(r.files, (std::vector<std::string>{"a.shm", "/x/b c.shm", "-odd.shm"}));
    EXPECT_EQ(r.dir.value_or(""), "/d");
    EXPECT_TRUE(r.platformGiven);
    EXPECT_FALSE(app::parseViewerArgs({"skorna", "a.shm"}).platformGiven);
}

// The desktop's type of scheme files, as shared-mime-info reads data/org.skorna.Skorna.xml: by
// the name, and by the content whatever the name; a fragment library (an object stream without
// the scheme header) is not one.
TEST(Desktop, SchemeFilesAreKnownByNameAndByContent) {
    const QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(QDir(data.path()).mkpath("mime/packages"));
    ASSERT_TRUE(QFile::copy(SKORNA_SOURCE_DIR "/data/org.skorna.Skorna.xml",
                            data.filePath("mime/packages/org.skorna.Skorna.xml")));
    qputenv("XDG_DATA_DIRS", (data.path() + ":/usr/share").toLocal8Bit());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(data.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QByteArray scheme =
        QByteArray("ACSTREAM") + QByteArray(8, '\0') + QByteArray("\x91\x01\x00\x00\x0eMainShem 06/97", 19);
    scheme += QByteArray(64, '\0');
    QByteArray library = QByteArray("ACSTREAM") + QByteArray(80, '\x01');
    const struct {
        QString file;
        bool scheme;
    } cases[] = {
        {write("ss101.shm", scheme), true},
        {write("renamed.bin", scheme), true},
        {write("frag.bin", library), false},
        {write("empty.shm", {}), true},  // by its name
    };
    const QMimeDatabase db;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(db.mimeTypeForFile(c.file).name() == "application/x-skorna-scheme", c.scheme)
            << db.mimeTypeForFile(c.file).name().toStdString();
    }
    EXPECT_EQ(db.mimeTypeForName("application/x-skorna-scheme").iconName(), "application-x-skorna-scheme");

    // The desktop entry offers the viewer for them and hands it the files.
    QFile entry(SKORNA_SOURCE_DIR "/data/org.skorna.Skorna.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains("\nExec=skorna %F\n"));
    EXPECT_TRUE(text.contains("\nMimeType=application/x-skorna-scheme;\n"));
}

// The viewer's and the web server's help, and a wrong command line's message, follow the locale
// as skorna-cli's do (the windows speak Ukrainian whatever it is): one language per text, the
// usage's lines aligned under each other.
TEST(ViewerArgs, HelpAndUsageErrorsSpeakTheLocalesLanguage) {
    const struct {
        const char* program;
        QStringList args;
        int status;
        const char *first, *second;  // what starts at one column on the first two lines, if anything
    } cases[] = {
        {SKORNA_VIEWER_PATH, {"--help"}, 0, nullptr, nullptr},
        {SKORNA_VIEWER_PATH, {"--bogus"}, 2, nullptr, nullptr},
        {SKORNA_VIEWER_PATH, {"--dir"}, 2, nullptr, nullptr},
        {SKORNA_WEB_PATH, {"--help"}, 0, "--dir", "[--insecure]"},
        {SKORNA_WEB_PATH, {}, 2, nullptr, nullptr},
        {SKORNA_WEB_PATH, {"--dir", "/d", "--listen", "nowhere"}, 2, nullptr, nullptr},
        {SKORNA_WEB_PATH, {"--dir", "/no/such/installation"}, 1, nullptr, nullptr},
    };
    for (const char* locale : helplanguage::kLocales) {
        const bool ukrainian = helplanguage::ukrainianLocale(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2 %3").arg(locale, c.program, c.args.join(' ')).toStdString());
            const auto r = helplanguage::run(c.program, c.args, locale);
            EXPECT_EQ(r.status, c.status) << r.err.toStdString();
            const QString text = c.status == 0 ? r.out : r.err;
            EXPECT_FALSE(text.isEmpty());
            EXPECT_EQ(helplanguage::problem(text, ukrainian).toStdString(), "") << text.toStdString();
            if (c.first) {
                const QStringList lines = text.split('\n');
                EXPECT_GT(lines.value(0).indexOf(c.first), 0) << text.toStdString();
                EXPECT_EQ(lines.value(0).indexOf(c.first), lines.value(1).indexOf(c.second))
                    << text.toStdString();
            }
        }
    }
}
