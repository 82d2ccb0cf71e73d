/*
 * Holds the fixed operator texts of the directory windows as UTF-8 constants, plus one helper that
 * names a failed write. Most constants are fragments rather than whole sentences: a prefix ending
 * in a space takes a name, number or path after it, and a piece starting with punctuation
 * continues text already built. Each reads right only when joined in order with what goes between
 * them. The helper adds no wording of its own.
 */
#pragma once
// Operator messages of the directory windows, word for word (UTF-8).

#include <string>

#include "platform/safefile.h"

namespace site::messages {

inline constexpr const char* kCannotUpdate = "Не могу обновить данные! Перезагрузите программу.";
// Ends in a space so that whatever is appended after it stays a separate word; the same holds for
// the other prefixes below.
inline constexpr const char* kCannotOpenStationsPrefix = "Не могу открыть перечень станций (PST) круга ";
inline constexpr const char* kCannotOpenPointsPrefix = "Не могу открыть перечень КП (OBOZN) круга ";
inline constexpr const char* kCannotOpenSwitchgearsPrefix =
    "Не могу открыть перечень распред.устройств (RU) круга ";
inline constexpr const char* kCannotOpenPointsForSubstationsPrefix =
    "Не могу открыть перечень КП(Obozn) круга ";
inline constexpr const char* kMessageEnd = ".";
// Starts with a space and an opening parenthesis, so it follows a finished phrase directly; the
// closing parenthesis is not part of it.
inline constexpr const char* kLastEditPrefix = " (остання дата корегування ";
inline constexpr const char* kSchemeOpenError = "Ошибка при открытии схемы секционирования";
inline constexpr const char* kExportFailed = "Не вдалося зберегти зображення схеми";
inline constexpr const char* kConfirmStationRebuild =
    "Ця функція використовується при появі нового кола або при зміні переліку станцій на існуючому колі. "
    "Виконати оновлення?";
inline constexpr const char* kConfirmSubstationRebuild =
    "Ця функція використовується при появі нового кола або при зміні переліку підстацій на існуючому колі. "
    "Виконати оновлення?";
inline constexpr const char* kMainCaptionPrefix = "Просмотр схем дистанции (версия: ";
inline constexpr const char* kConfirmDelete = "Удалить запись?";
inline constexpr const char* kReadOnlyInstallation =
    "Папка програми доступна лише для читання: зміни не збережено, нічого не змінено.";
inline constexpr const char* kAlreadyRunning = "Просмотрщик схем к/сети уже запущен!";

// Each piece down to kSettingsNothingChanged begins with a colon, space or full stop, or ends in a
// space or equals sign, so a path or number fits directly between two of them.
inline constexpr const char* kSettingsFilePrefix = "Файл налаштувань ";
inline constexpr const char* kSettingsNoKeys = ": немає розділу [main] з ключами NDor і NDist";
inline constexpr const char* kSettingsNoRailway = ": залізниці з номером NDor=";
inline constexpr const char* kSettingsNoDistrict = ": дистанції з номером NDist=";
inline constexpr const char* kSettingsNotInRailways = " немає в таблиці Pdor.DB";
inline constexpr const char* kSettingsNotInDistricts = " немає в таблиці Pdist.DB";
inline constexpr const char* kSettingsNothingChanged =
    ". Перелік не оновлено. Виберіть залізницю і дистанцію у вікні «Адаптація» (кнопка «Зафіксувати»).";
inline constexpr const char* kListsWrittenStations = "Перелік станцій оновлено: записано рядків: ";
inline constexpr const char* kListsWrittenSubstations = "Перелік підстанцій оновлено: записано рядків: ";
inline constexpr const char* kListsWrittenSwitchgears = ", розподільчих пристроїв: ";
// Begins with a newline, so the question sits on its own line below the text it is appended to.
inline constexpr const char* kOutsideQuestion =
    "\nДозволити програмі змінювати таблиці в тій папці під час цього запуску? Якщо ні, зміни списків буде "
    "відхилено.";
// Ends with a space, leaving room for the name of the file that holds the table.
inline constexpr const char* kTableBusy =
    "Таблицю зараз записує або використовує інший користувач чи вікно: нічого не змінено, спробуйте пізніше. "
    "Її тримає файл ";
inline constexpr const char* kOutsideRefused =
    "Таблиця лежить за межами папки встановлення, а зміни там не дозволено: нічого не змінено. ";

inline constexpr const char* kFieldMissingPrefix = "Не заповнено поле «";
inline constexpr const char* kFieldMissingSuffix = "»: запис не збережено. Заповніть його або натисніть Esc.";

/// A file that could not be written, named with the cause, for the windows (the file layer's text).
inline std::string writeFailure(platform::WriteCause cause, const std::string& path) {
    // Returns the file layer's text unchanged, so every caller gets the same wording for a given
    // cause and path.
    return platform::writeFailureText(cause, path);
}

}  // namespace site::messages
