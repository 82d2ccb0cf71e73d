/*
 * Decides at start which folder is the installation and turns what stops a start into messages for
 * the operator. A folder counts as an installation when it holds option.ini in any letter case.
 * findInstallation tries --dir, then SKORNA_DIR, then the remembered folder, then the program's
 * folder, and returns the first that holds one, made absolute where possible and ending in '/'.
 * installationOf climbs from a scheme file to the nearest such folder. The message functions look
 * at the exception's type or at the session's alias "skorna" to name the file at fault and what to
 * do.
 */
#include "site/startup.h"

#include <unistd.h>

#include <QSettings>
#include <filesystem>

#include "db/error.h"
#include "db/paths.h"
#include "db/session.h"
#include "site/settings.h"

namespace site {

namespace fs = std::filesystem;

namespace {

// An empty string becomes "/", "inst" becomes "inst/", and "inst/" is returned unchanged.
std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// When fs::absolute fails, the path is normalized as given. For example, "inst/./x/.." run from
// /home/u becomes "/home/u/inst/".
std::string absoluteDir(const std::string& dir) {
    std::error_code ec;
    const fs::path p = fs::absolute(dir, ec);
    return withSlash((ec ? fs::path(dir) : p).lexically_normal().string());
}

}  // namespace

bool holdsInstallation(const std::string& dir) {
    std::error_code ec;
    // Errors from the filesystem go into ec, so a folder that cannot be examined counts as no
    // installation instead of throwing.
    if (dir.empty() || !fs::is_directory(dir, ec)) return false;
    return fs::exists(settingsPath(withSlash(dir)), ec);
}

InstallationChoice findInstallation(const InstallationCandidates& c) {
    InstallationChoice choice;
    // --dir decides alone. When it holds no installation, the choice carries the error and the
    // later candidates are never tried.
    if (c.dirOption) {
        if (holdsInstallation(*c.dirOption)) {
            choice.dir = absoluteDir(*c.dirOption);
            choice.source = "--dir";
        } else {
            choice.error = notAnInstallation(*c.dirOption);
        }
        return choice;
    }
    const struct {
        const std::optional<std::string>* dir;
        const char* source;
    } tries[] = {{&c.environment, "SKORNA_DIR"}, {&c.remembered, "remembered"}};
    for (const auto& t : tries) {
        // An unset or empty candidate is skipped without a note. Only one that names a folder
        // without option.ini leaves a note.
        if (!*t.dir || t.dir->value().empty()) continue;
        if (holdsInstallation(**t.dir)) {
            choice.dir = absoluteDir(**t.dir);
            choice.source = t.source;
            return choice;
        }
        choice.notes.push_back(
            std::string(t.source == std::string("SKORNA_DIR") ? "SKORNA_DIR=" : "остання папка ") + **t.dir +
            ": немає option.ini, пропущено");
    }
    // The program's own folder is the last resort and leaves no note. When it fails too, dir and
    // source stay empty.
    if (holdsInstallation(c.programDir)) {
        choice.dir = absoluteDir(c.programDir);
        choice.source = "program";
    }
    return choice;
}

std::string installationOf(const std::string& file) {
    std::error_code ec;
    // The climb starts at the file's folder. For example, /inst/vesk12/ss12.shm checks
    // /inst/vesk12 first and then /inst.
    fs::path dir = fs::absolute(file, ec).lexically_normal().parent_path();
    if (ec) return {};
    for (;;) {
        if (holdsInstallation(dir.string())) return withSlash(dir.string());
        // The root is its own parent, so the climb ends there with an empty result.
        if (!dir.has_parent_path() || dir.parent_path() == dir) return {};
        dir = dir.parent_path();
    }
}

namespace {
// Where the viewer keeps what it remembers for this user: ~/.config/Skorna/Skorna.conf.
QSettings userSettings() {
    // Each call builds a new QSettings object with organization and application "Skorna", so reads
    // and writes need no shared object.
    return QSettings(QStringLiteral("Skorna"), QStringLiteral("Skorna"));
}
}  // namespace

std::string rememberedInstallation() {
    // A key that was never written reads as an empty string.
    return userSettings().value(QStringLiteral("installation")).toString().toStdString();
}

void rememberInstallation(const std::string& dir) {
    userSettings().setValue(QStringLiteral("installation"), QString::fromStdString(dir));
}

std::string chooserCaption() {
    return "Оберіть папку встановлення Skorna (у ній лежать option.ini і session.ini)";
}

std::string notAnInstallation(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return "Папки " + dir +
               " немає. Вкажіть папку встановлення (з option.ini і session.ini) у --dir або SKORNA_DIR.";
    return "У папці " + dir +
           " немає файлу налаштувань option.ini. Вкажіть папку встановлення (з option.ini і session.ini) у "
           "--dir "
           "або SKORNA_DIR.";
}

std::string startupFailureText(const std::exception& e) {
    // The text of a SettingsError is already worded for the operator, so it passes unchanged.
    if (dynamic_cast<const SettingsError*>(&e)) return e.what();
    if (const auto* db = dynamic_cast<const db::DbError*>(&e)) {
        const std::string what = db->what();
        // rfind with position 0 is a prefix test: it matches only when the text starts with
        // "Session configuration ".
        if (what.rfind("Session configuration ", 0) == 0)
            return "Не можу прочитати конфігурацію псевдонімів: " + what +
                   ". Виправте файл session.ini або дозвольте його читання цьому користувачу.";
        // Both spellings of the alias are looked for, because the database text may start a
        // sentence with it.
        if (what.find("Alias skorna") != std::string::npos || what.find("alias skorna") != std::string::npos)
            return "Не можу відкрити таблиці довідників: " + what +
                   ". Перевірте, що у session.ini псевдонім [skorna] має Path= до папки таблиць, а файли "
                   "таблиць "
                   "є й доступні для читання цьому користувачу.";
        return "Не можу відкрити таблиці: " + what +
               ". Перевірте, що файли таблиць є й доступні для читання цьому користувачу.";
    }
    return std::string("Програма не може запуститися: ") + e.what();
}

std::string tablesProblemText(const db::Session& session) {
    // The checks run in order (the alias, its folder, then each table), and the first one that
    // fails gives the message.
    if (!session.hasAlias("skorna"))
        return "У " + session.configPath() +
               " немає псевдоніма [skorna]. Додайте розділ [skorna] з рядком Path= (папка таблиць, можна "
               "відносно "
               "цього файлу).";
    const std::string dir = session.aliasPath("skorna");
    if (!db::isDirectoryCaseInsensitive(dir))
        return "Папки таблиць " + dir + " (псевдонім skorna у " + session.configPath() +
               ") немає. Виправте Path=.";
    // The tables the main window and the data module open as they are created.
    for (const char* name : {"Pdor.DB", "Pdist.DB", "PKr.DB", "PstAllDist.DB"}) {
        // The table name is matched whatever its letter case on disk, so PDOR.DB counts as
        // Pdor.DB.
        const std::string path = db::resolveCaseInsensitive(db::tablePath(dir, name));
        std::error_code ec;
        if (!fs::is_regular_file(path, ec))
            return "Немає таблиці " + path + ". Скопіюйте її в папку таблиць або виправте Path= у " +
                   session.configPath() + ".";
        if (::access(path.c_str(), R_OK) != 0)
            return "Таблиця " + path +
                   " недоступна для читання цьому користувачу. Дозвольте її читання (chmod a+r).";
    }
    return {};
}

std::vector<std::string> aliasesOutside(const db::Session& session, const std::string& installDir) {
    std::vector<std::string> out;
    if (!session.hasAlias("skorna")) return out;
    const std::string path = session.aliasPath("skorna");
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(installDir, ec), ec);
    const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    const fs::path rel = target.lexically_relative(base);
    // Worked cases: base /inst with target /inst/data gives "data", which is inside. Target
    // /other/data gives "../other/data", which is outside. A target equal to the base gives ".",
    // which is inside. An empty result means no relative path could be formed, and it counts as
    // outside. weakly_canonical resolves links in the existing part of each path first.
    if (rel.empty() || *rel.begin() == "..") out.push_back("skorna → " + path);
    return out;
}

std::string aliasesOutsideText(const db::Session& session, const std::string& installDir) {
    const auto outside = aliasesOutside(session, installDir);
    // No alias, or an alias inside the installation, gives no message.
    if (outside.empty()) return {};
    std::string text =
        "Псевдонім у " + session.configPath() + " вказує за межі папки встановлення " + installDir + ":";
    for (const auto& o : outside) text += "\n  " + o;
    text +=
        "\nЯкщо це копія встановлення, її таблиці та зміни списків будуть у тій папці. Виправте Path= у "
        "session.ini (можна відносним шляхом, наприклад Path=data).";
    return text;
}

}  // namespace site
