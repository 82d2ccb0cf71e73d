#pragma once
// Operator messages of the directory windows, word for word (UTF-8).

namespace site::messages {

inline constexpr const char* kCannotUpdate = "Не могу обновить данные! Перезагрузите программу.";
inline constexpr const char* kCannotOpenStationsPrefix = "Не могу открыть перечень станций (PST) круга ";
inline constexpr const char* kCannotOpenPointsPrefix = "Не могу открыть перечень КП (OBOZN) круга ";
inline constexpr const char* kCannotOpenSwitchgearsPrefix =
    "Не могу открыть перечень распред.устройств (RU) круга ";
inline constexpr const char* kCannotOpenPointsForSubstationsPrefix =
    "Не могу открыть перечень КП(Obozn) круга ";
inline constexpr const char* kMessageEnd = ".";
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

}  // namespace site::messages
