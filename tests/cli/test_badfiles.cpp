// The catalogue of bad files in tests/data/bad: each file gives, through skorna-cli, the message
// listed for it in expected.tsv, and the catalogue is exactly what its generator writes.

#include <gtest/gtest.h>

#include "blocks/fragment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "blocks/fragment.h"
#include "support/fixtures.h"

namespace {

struct Expected {
    std::string file, command;
    int status = 0;
    std::string message;
};

const std::filesystem::path kDir = SKORNA_BAD_FILES_DIR;

std::vector<Expected> readExpected() {
    std::vector<Expected> out;
    std::ifstream f(kDir / "expected.tsv");
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        Expected e;
        std::string status;
        std::getline(in, e.file, '\t');
        std::getline(in, e.command, '\t');
        std::getline(in, status, '\t');
        std::getline(in, e.message);
        e.status = std::stoi(status);
        out.push_back(e);
    }
    return out;
}

std::string trimmed(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

std::string replaceDir(std::string s, const std::filesystem::path& dir = kDir) {
    const std::string key = "{dir}";
    if (const size_t p = s.find(key); p != std::string::npos) s.replace(p, key.size(), dir.string());
    return s;
}

}  // namespace

TEST(BadFiles, EachGivesItsMessage) {
    const auto expected = readExpected();
    ASSERT_GE(expected.size(), 40u);
    fixtures::TempDir programDir;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        ASSERT_TRUE(std::filesystem::exists(kDir / e.file));
        QProcess p;
        // Opening a table leaves its lock file beside it: tables are read from a copy in scratch.
        const bool table = e.command == "table";
        const std::filesystem::path dir = table ? programDir.path() : kDir;
        if (table) std::filesystem::copy_file(kDir / e.file, dir / e.file, std::filesystem::copy_options::overwrite_existing);
        QStringList args{QString::fromStdString(e.command), QString::fromStdString((dir / e.file).string())};
        if (e.command == "dump") args << "--dir" << QString::fromStdString(programDir.path().string());
        // The messages as written (the catalogue of bad files keeps them so).
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SKORNA_TEXTS"), QStringLiteral("original"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SKORNA_CLI_PATH), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);  // no crash, whatever the file holds
        const QByteArray out = p.readAllStandardOutput();
        const std::string err = QString::fromUtf8(p.readAllStandardError()).trimmed().toStdString();
        EXPECT_EQ(p.exitCode(), e.status) << err;
        if (e.status != 0) {
            EXPECT_TRUE(out.isEmpty());
            // The message; for a scheme, which file and why on a line of its own; for a scheme
            // whose library cannot be had, what to do on the line after.
            const bool library = e.message.rfind(blocks::msg::kLibraryNotFoundCaption, 0) == 0 ||
                                 e.message.rfind(blocks::msg::kCannotLoadLibrary, 0) == 0;
            const size_t lineEnd = err.find('\n');
            EXPECT_EQ(err.substr(0, lineEnd), trimmed("skorna-cli: " + replaceDir(e.message, dir)));
            const bool scheme = e.command == "dump";
            if (scheme) {
                const std::string file = "skorna-cli: " + (dir / e.file).string() + ": ";
                EXPECT_TRUE(lineEnd != std::string::npos &&
                            (library || err.compare(lineEnd + 1, file.size(), file) == 0))
                    << err;
            }
            if (library) {
                EXPECT_TRUE(lineEnd != std::string::npos &&
                            err.find("--fragments", lineEnd) != std::string::npos)
                    << err;
            } else if (!scheme) {
                EXPECT_EQ(lineEnd, std::string::npos) << err;
            }
            continue;
        }
        EXPECT_TRUE(err.empty()) << err;
        // Each warning is the catalogue's message, followed by the file and the cause where the
        // load names them (the catalogue leaves those out).
        std::string warnings;
        const std::string expectedWarnings = replaceDir(e.message);
        for (const auto& w : QJsonDocument::fromJson(out).object()["warnings"].toArray()) {
            const std::string text = w.toString().toStdString();
            const size_t from = warnings.empty() ? 0 : warnings.size() + 3;
            const size_t end = std::min(expectedWarnings.find(" | ", from), expectedWarnings.size());
            const std::string start =
                from <= expectedWarnings.size() ? expectedWarnings.substr(from, end - from) : "";
            warnings += (warnings.empty() ? "" : " | ") +
                        (!start.empty() && text.rfind(start, 0) == 0 ? start : text);
        }
        EXPECT_EQ(warnings, expectedWarnings);
    }
}

TEST(BadFiles, CatalogueIsWhatTheGeneratorWrites) {
    fixtures::TempDir dir;
    QProcess p;
    p.start(QStringLiteral(SKORNA_MAKE_BAD_FILES_PATH), {QString::fromStdString(dir.path().string())});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    size_t generated = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
        const auto name = f.path().filename();
        SCOPED_TRACE(name.string());
        ++generated;
        ASSERT_TRUE(std::filesystem::exists(kDir / name)) << "regenerate tests/data/bad with make_bad_files";
        // Tables too come out byte for byte the same: nothing of the writer's memory gets into them.
        const auto generatedBytes = fixtures::readBytes(f.path().string());
        const auto checkedInBytes = fixtures::readBytes((kDir / name).string());
        EXPECT_EQ(generatedBytes, checkedInBytes) << "regenerate tests/data/bad with make_bad_files";
    }
    size_t checkedIn = 0;
    for (const auto& f : std::filesystem::directory_iterator(kDir)) checkedIn += f.path().filename() != "README.md";
    EXPECT_EQ(generated, checkedIn);
}
